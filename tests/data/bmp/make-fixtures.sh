#!/bin/sh
# Makes the small BMP fixtures of the bitmap tests with ImageMagick, a writer
# independent of ours, and beside each one the pixels ImageMagick reads back
# from it as 8-bit RGBA (<name>.rgba, rows from the top), which the tests
# compare our decoder with. Run it from anywhere; it writes into its own
# folder. `identify -verbose <file>` shows what each file really is.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A 13 x 7 picture (odd width, so that rows need padding): a red-to-blue
# gradient crossed by a green line, and the same with alpha rising from left
# to right.
convert -size 13x7 gradient:red-blue -fill lime -draw 'line 0,0 12,6' "$tmp/opaque.png"
convert "$tmp/opaque.png" -alpha set -channel A -fx 'i/w' +channel "$tmp/alpha.png"

# make FORMAT:NAME INPUT [OPTION...]
make() {
    target=$1
    input=$2
    shift 2
    convert "$input" "$@" "$target"
    name=${target#*:}
    convert "$name" -depth 8 "RGBA:${name%.bmp}.rgba"
}

o="$tmp/opaque.png"
a="$tmp/alpha.png"
make BMP3:rgb24.bmp         "$o"
make BMP:rgb24-v5.bmp       "$o" -type truecolor
make BMP2:rgb24-core.bmp    "$o"
make BMP3:pal8.bmp          "$o" -type palette -compress none
make BMP:pal8-v5.bmp        "$o" -type palette -compress none
make BMP2:pal8-core.bmp     "$o" -type palette
make BMP3:pal4.bmp          "$o" -colors 16 -compress none
make BMP2:pal4-core.bmp     "$o" -colors 16
make BMP3:pal1.bmp          "$o" -monochrome
make BMP2:pal1-core.bmp     "$o" -monochrome
make BMP3:rle8.bmp          "$o" -type palette -compress RLE
make BMP:rle8-v5.bmp        "$o" -type palette -compress RLE
make BMP:rgb555.bmp         "$o" -define bmp:subtype=RGB555
make BMP:rgb565.bmp         "$o" -define bmp:subtype=RGB565
make BMP:argb1555.bmp       "$a" -define bmp:subtype=ARGB1555
make BMP:argb4444.bmp       "$a" -define bmp:subtype=ARGB4444
make BMP:argb8888.bmp       "$a" -define bmp:subtype=ARGB8888
make BMP3:rgb32-alpha.bmp   "$a" -define bmp3:alpha=true

# ImageMagick marks this one as bit-field compressed but writes no masks:
# the pixel data starts where the masks should be. A real file that lies.
convert "$o" -define bmp:subtype=RGB565 -compress none BMP3:bad-missing-masks.bmp
