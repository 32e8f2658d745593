#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

#include "platform/bmp_codec.h"
#include "platform/bmp_layout.h"
#include "platform/canvas.h"
#include "platform/types.h"

class DurableFile;

// A raster picture: empty, or a bitmap of some size with a pixel layout of
// its own. The pixels are held once, in the QImage format nearest to the file
// they came from (see bmp_codec.h; JPEG pictures and new ones are
// Format_BGR888), and views paint straight from image(). Copies share the
// pixels until one of them is drawn on.
class Bitmap final {
public:
    // Bounds checked before anything is allocated for a picture read from a file.
    static constexpr int kMaxSide = 65535;
    static constexpr std::int64_t kMaxPixels = std::int64_t(400) * 1000 * 1000;
    // What Qt's image readers may allocate for a picture of kMaxPixels in 32
    // bits, in MiB: their own default of 128 MiB refuses far smaller ones.
    static constexpr int kMaxDecodeMiB = int((kMaxPixels * 4 + (1 << 20) - 1) >> 20) + 1;
    // The largest JPEG file read: more than the largest picture takes at
    // any quality.
    static constexpr std::int64_t kMaxJpegFileSize = std::int64_t(2) << 30;

    Bitmap();
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    ~Bitmap();

    // A copy of an image as a 24-bit picture (tests, the magnifier's surface).
    static Bitmap fromImage(const QImage& image);
    // A picture from elsewhere (the clipboard, Qt's image plugins) as the
    // user sees it: 24-bit, with any transparency composed over white.
    static Bitmap fromPicture(const QImage& image);

    bool Empty() const { return image_.isNull(); }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }

    // A picture of that size in the other picture's pixel format, colour
    // table and layout, every stored value 0. Copies between the two are
    // exact byte copies (a marker's saved patch). Throws GrafeltoError when
    // there is not enough memory for it.
    static Bitmap blankLike(const Bitmap& model, int width, int height);

    // A new picture of that size, white, 24-bit layout. 0 x 0 makes it empty.
    // Throws GrafeltoError when there is not enough memory for it.
    void SetSize(int width, int height);
    // A new picture of that size, white, in the 32-bit format windows are
    // painted in (no alpha): a surface that is only shown, never saved, which
    // a window paints with no conversion. 0 x 0 makes it empty.
    void SetScreenSize(int width, int height);
    // An independent copy of the other picture's pixels and layout.
    void Assign(const Bitmap& other) { *this = other; }

    // Reads a picture file: JPEG when the name ends in .jpg or .jpeg (any
    // case), BMP otherwise. Throws GrafeltoError naming the file when it
    // cannot be read or decoded; the picture is then unchanged.
    void LoadFromFile(const QString& path);
    void LoadFromBmp(const QString& path);
    void LoadFromJpeg(const QString& path);
    // A PNG of any colour type, decoded to 24-bit colour over white.
    void LoadFromPng(const QString& path);
    // TIFF, GIF (its first frame) and WebP, read only, through Qt's image
    // plugins where they are installed; composed over white like a PNG.
    void LoadWithImagePlugins(const QString& path);
    // Writes the picture as a BMP in its own layout, whole or not at all
    // (an RLE picture is written uncompressed at its bit count). Throws
    // GrafeltoError naming the file when it cannot be written, or when the
    // picture is empty; an existing file is then left as it was.
    // With `overlays`, their pixels are written in place of the picture's.
    void SaveToFile(const QString& path, std::span<const bmp::Overlay> overlays = {}) const;
    // Writes the picture as a baseline colour JPEG, whole or not at all.
    void SaveToJpeg(const QString& path, int quality = 90) const;
    // Writes the picture as an 8-bit RGB PNG, whole or not at all.
    void SaveToPng(const QString& path) const;

    // In-memory forms of the same, for tests and fuzzing. The decoders throw
    // GrafeltoError naming `nameForErrors`.
    static Bitmap decodeBmp(const QByteArray& bytes, const QString& nameForErrors);
    // With `overlays`, their pixels are written in place of the picture's.
    QByteArray encodeBmp(std::span<const bmp::Overlay> overlays = {}) const;
    // The size a BMP's headers claim, before any pixel is decoded.
    static QSize bmpSize(const QByteArray& bytes, const QString& nameForErrors);
    // Writes the BMP straight into a file being written, with no copy in memory.
    void writeBmp(DurableFile& file, std::span<const bmp::Overlay> overlays = {}) const;
    static Bitmap decodeJpeg(const QByteArray& bytes, const QString& nameForErrors);
    QByteArray encodeJpeg(int quality = 90) const;
    static Bitmap decodePng(const QByteArray& bytes, const QString& nameForErrors);
    QByteArray encodePng() const;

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
