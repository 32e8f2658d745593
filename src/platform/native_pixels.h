#pragma once

#include <QHash>
#include <QImage>

#include <cstdint>
#include <vector>

// Reads and writes the pixels of a picture in its own storage format: a
// palette index for 1- and 8-bit pictures, the packed 16-, 24- or 32-bit value
// otherwise. Drawing goes through this so that a picture never changes its
// format, and a colour drawn on a palette picture becomes the nearest colour
// of that picture's palette.
class NativePixels final {
public:
    // `palette` is what a colour may map to on a palette picture (the colours
    // the file defined; empty means the image's whole colour table); it is
    // not used for the other formats.
    NativePixels(QImage& image, const std::vector<QRgb>& palette);

    // The stored value that shows `color` (its alpha is ignored; drawn pixels
    // are opaque).
    std::uint32_t encode(QRgb color);

    std::uint32_t get(int x, int y) const { return read(rowToRead(y), x, depth_); }
    void put(int x, int y, std::uint32_t value) { write(rowToWrite(y), x, depth_, value); }
    // Sets every pixel of `area` (inside the picture) to `value`.
    void fill(const QRect& area, std::uint32_t value);

    // The raw value of pixel `x` in a row of the given bit depth (1, 8, 16, 24, 32).
    static std::uint32_t read(const uchar* row, int x, int depth);
    static void write(uchar* row, int x, int depth, std::uint32_t value);

    // The entry of `palette` nearest to `color` in RGB space; the lowest index
    // wins a tie, so a colour that is in the palette maps to its first entry.
    static int nearestIndex(const std::vector<QRgb>& palette, QRgb color);

    // Whether QImage pixels of this format are palette indices. Pictures hold
    // 1-bit pixels as Format_Mono (most significant bit first, as in a BMP
    // row), never as Format_MonoLSB.
    static bool isIndexed(QImage::Format format) {
        return format == QImage::Format_Indexed8 || format == QImage::Format_Mono;
    }

    // Whether pixels of this format hold an opaque colour's 24 bits as they
    // are (24-bit RGB, or 32-bit with or without alpha): a colour drawn is
    // the colour read back.
    static bool isTrueColour(QImage::Format format) {
        return format == QImage::Format_BGR888 || format == QImage::Format_RGB888 ||
               format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
               format == QImage::Format_ARGB32_Premultiplied;
    }

private:
    // The packed value of an opaque colour in a format without a palette.
    std::uint32_t packed(QRgb color) const;

    // Rows found from the picture's memory, taken for writing (which makes
    // a shared picture its own) at the first write, not at every pixel.
    const uchar* rowToRead(int y) const {
        return (bits_ != nullptr ? bits_ : image_.constBits()) + stride_ * y;
    }
    uchar* rowToWrite(int y) {
        if (bits_ == nullptr) {
            bits_ = image_.bits();
        }
        return bits_ + stride_ * y;
    }

    QImage& image_;
    uchar* bits_ = nullptr;
    qsizetype stride_;
    std::vector<QRgb> palette_;
    int depth_;
    bool indexed_;
    QHash<QRgb, std::uint32_t> cache_;  // palette pictures' colours
};
