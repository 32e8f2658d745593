#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/types.h"

class Bitmap;

// The drawing surface of a Bitmap. Drawing changes the bitmap's own pixels.
// Lines leave out their end point; text has its top-left corner at the given
// point and sits on an opaque box of the brush colour (white).
class Canvas {
public:
    TColor PenColor = clBlack;
    int PenWidth = 1;
    TColor FontColor = clBlack;
    TColor BrushColor = clWhite;
    QFont Font;  // the surface's default font, about 11 pixels high

    void MoveTo(int x, int y);
    // A line from the current point up to, not including, (x, y); (x, y)
    // becomes the current point.
    void LineTo(int x, int y);
    void TextOut(int x, int y, const QString& text);
    // Copies `sourceRect` of `source` onto `dest`: equal sizes give an exact
    // copy, unequal sizes stretch (nearest neighbour). Both rectangles are
    // clipped to their pictures; nothing is blended.
    void CopyRect(const TRect& dest, const Bitmap& source, const TRect& sourceRect);
    // Fills a rectangle with a colour (clipped to the picture).
    void FillRect(const TRect& rect, TColor color);

    // While set, everything drawn is clipped to this rectangle as well.
    void setClipRect(std::optional<TRect> rect) { clip_ = rect; }
    std::optional<TRect> clipRect() const { return clip_; }

    TPoint PenPos() const { return penPos_; }

    static QFont defaultFont();

private:
    friend class Bitmap;
    explicit Canvas(Bitmap* owner) : Font(defaultFont()), owner_(owner) {}

    Bitmap* owner_;
    TPoint penPos_{};
    std::optional<TRect> clip_;
};

// How a BMP file stored its pixels, kept so that saving writes the same
// layout back. A picture decoded from a JPEG or made by SetSize is 24-bit.
struct BmpLayout {
    int bitCount = 24;            // 1, 4, 8, 16, 24 or 32
    std::vector<QRgb> palette;    // for 1, 4 and 8 bits
    std::uint32_t redMask = 0;    // for 16 and 32 bits; 0 when the file gave none
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint32_t alphaMask = 0;
    friend bool operator==(const BmpLayout&, const BmpLayout&) = default;
};

// A raster picture: empty, or a bitmap of some size with a pixel layout of
// its own. The pixels are held once; views paint straight from image().
class Bitmap {
public:
    // Bounds checked before anything is allocated for a picture read from a file.
    static constexpr int kMaxSide = 65535;
    static constexpr std::int64_t kMaxPixels = std::int64_t(400) * 1000 * 1000;

    Bitmap();
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    ~Bitmap();

    // Wraps an image (tests, the magnifier's surface). 24-bit layout.
    static Bitmap fromImage(const QImage& image);

    bool Empty() const { return image_.isNull(); }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }

    // A new picture of that size, white, 24-bit layout. 0 x 0 makes it empty.
    void SetSize(int width, int height);
    // An independent copy of the other picture's pixels and layout.
    void Assign(const Bitmap& other) { *this = other; }

    // Reads a picture file: JPEG when the name ends in .jpg or .jpeg (any
    // case), BMP otherwise. Throws GrafeltoError naming the file when it
    // cannot be read or decoded; the picture is then unchanged.
    void LoadFromFile(const QString& path);
    void LoadFromBmp(const QString& path);
    void LoadFromJpeg(const QString& path);
    // Writes the picture as a BMP in its own layout, whole or not at all.
    void SaveToFile(const QString& path) const;
    // Writes the picture as a baseline colour JPEG.
    void SaveToJpeg(const QString& path, int quality = 90) const;

    // In-memory forms of the same, for tests and fuzzing.
    static Bitmap decodeBmp(const QByteArray& bytes, const QString& nameForErrors);
    QByteArray encodeBmp() const;
    static Bitmap decodeJpeg(const QByteArray& bytes, const QString& nameForErrors);
    QByteArray encodeJpeg(int quality = 90) const;

    const BmpLayout& layout() const { return layout_; }

    // The pixels. The format follows the layout where Qt has one.
    const QImage& image() const { return image_; }
    // One pixel as a colour (0 outside the picture).
    TColor Pixel(int x, int y) const;
    // A copy of a rectangle's pixels as 32-bit RGB, for comparisons.
    QImage copyRegion(const TRect& rect) const;

    Canvas& canvas() { return canvas_; }

    // Called with the changed area after every drawing operation, so a view
    // can repaint it. Not copied with the picture.
    std::function<void(const QRect&)> onChanged;

private:
    friend class Canvas;
    void changed(const QRect& rect) const {
        if (onChanged) {
            onChanged(rect);
        }
    }

    QImage image_;
    BmpLayout layout_;
    Canvas canvas_;
};
