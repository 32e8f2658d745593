#!/bin/sh
# Makes the small JPEG fixtures of the bitmap tests with libjpeg-turbo's cjpeg
# and ImageMagick. The tests decode each with djpeg at run time and compare.
# Run it from anywhere; it writes into its own folder.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A 37 x 23 picture, a size that fills neither 8- nor 16-pixel blocks: a
# colour gradient with a few sharp shapes, so that chroma upsampling matters.
convert -size 37x23 gradient:yellow-navy -fill red -draw 'rectangle 3,3 12,9' \
    -fill white -draw 'line 0,22 36,0' -fill black -draw 'circle 27,14 31,14' "$tmp/source.ppm"

s="$tmp/source.ppm"
cjpeg -quality 85 -outfile color420.jpg "$s"
cjpeg -quality 85 -sample 2x1 -outfile color422.jpg "$s"
cjpeg -quality 85 -sample 1x1 -outfile color444.jpg "$s"
cjpeg -quality 85 -grayscale -outfile gray.jpg "$s"
cjpeg -quality 85 -progressive -outfile progressive.jpg "$s"
cjpeg -quality 85 -restart 1 -outfile restart.jpg "$s"
cjpeg -quality 85 -arithmetic -outfile arithmetic.jpg "$s"
convert "$s" -quality 92 imagemagick.jpg
convert "$s" -colorspace CMYK -quality 85 cmyk.jpg
