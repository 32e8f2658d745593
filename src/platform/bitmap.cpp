/*
 * Keeps a picture's pixels together with the BMP layout they are written in, and moves them
 * between files, memory and the screen. The loaders decode into a separate Bitmap and assign it to
 * this one last, so an error on the way leaves the present picture alone. The file writers turn
 * away an empty picture, then write through a DurableFile and commit it at the end. Whatever
 * replaces the pixels reports the old and new areas together through changed(), and the canvas's
 * owner pointer has to follow the object it sits in.
 */
#include "platform/bitmap.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <cstring>

#include "platform/bmp_codec.h"
#include "platform/byte_sink.h"
#include "platform/byte_source.h"
#include "platform/durable_file.h"
#include "platform/errors.h"
#include "platform/jpeg_codec.h"
#include "platform/whole_file.h"
#include "platform/png_codec.h"
#include "platform/large_image.h"

namespace {

// Opens a picture file for reading. Only regular files are read: a device or
// a pipe could block the program or never end.
void openForReading(QFile& file, const QString& path,
                    QIODevice::OpenMode mode = QIODevice::ReadOnly | QIODevice::Unbuffered) {
    const QFileInfo info(path);
    // A path that does not exist passes this test, so that open() fails below and its own error
    // text gives the reason.
    if (info.exists() && !info.isFile()) {
        throw GrafeltoError(
            QStringLiteral("Cannot open file \"%1\". It is not a regular file.").arg(path));
    }
    if (!file.open(mode)) {
        throw GrafeltoError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    }
}

// Called before a DurableFile is made, so an empty picture never gets as far as the target file.
void refuseEmpty(const Bitmap& bitmap, const QString& path) {
    if (bitmap.Empty()) {
        throw GrafeltoError(
            QStringLiteral("Cannot write file \"%1\". There is no picture to save.").arg(path));
    }
}

}  // namespace

Bitmap::Bitmap() : canvas_(this) {}

Bitmap::Bitmap(const Bitmap& other)
    : image_(other.image_), layout_(other.layout_), canvas_(other.canvas_) {
    // The copied canvas still points at the other picture; without this, drawing on the copy would
    // go to that one.
    canvas_.owner_ = this;
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this != &other) {
        // Taken before image_ is replaced, because the area to repaint also covers what the old
        // picture leaves bare: 100 x 50 replaced by 60 x 80 reports 100 x 80.
        const QRect old = image_.rect();
        image_ = other.image_;
        layout_ = other.layout_;
        canvas_ = other.canvas_;
        canvas_.owner_ = this;
        // Comes last, so that a view called from here finds pixels, layout and canvas already in
        // step. The onChanged used is this object's own; assignment does not bring the other's
        // along.
        changed(old.united(image_.rect()));
    }
    return *this;
}

Bitmap::Bitmap(Bitmap&& other) noexcept
    : image_(std::move(other.image_)), layout_(std::move(other.layout_)),
      canvas_(std::move(other.canvas_)) {
    canvas_.owner_ = this;
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    if (this != &other) {
        // Must be read before the move for the same reason as in the copying assignment.
        const QRect old = image_.rect();
        image_ = std::move(other.image_);
        layout_ = std::move(other.layout_);
        canvas_ = other.canvas_;
        canvas_.owner_ = this;
        changed(old.united(image_.rect()));
    }
    return *this;
}

Bitmap::~Bitmap() = default;

Bitmap Bitmap::fromImage(const QImage& image) {
    Bitmap b;
    // Only the pixels are converted; the layout stays the default one of a new Bitmap, whatever
    // the image was before.
    b.image_ = image.convertToFormat(QImage::Format_BGR888);
    return b;
}

Bitmap Bitmap::blankLike(const Bitmap& model, int width, int height) {
    Bitmap b;
    // An empty model or a size without area gives an empty picture, not an error.
    if (model.Empty() || width <= 0 || height <= 0) {
        return b;
    }
    QImage image(width, height, model.image_.format());
    // QImage reports a failed allocation by being null, so this has to be tested before the image
    // is filled.
    if (image.isNull()) {
        throw GrafeltoError(
            QStringLiteral("There is not enough memory for a picture of %1 x %2 pixels.")
                .arg(width)
                .arg(height));
    }
    // In an indexed format the pixels are indices, so they mean the same colours in both pictures
    // only with the same table.
    image.setColorTable(model.image_.colorTable());
    // Sets the raw stored value, not a colour: in an indexed picture this is entry 0 of the table,
    // whatever colour that is.
    image.fill(0);
    b.image_ = std::move(image);
    b.layout_ = model.layout_;
    return b;
}

Bitmap Bitmap::fromPicture(const QImage& image) {
    // Without an alpha channel there is nothing to blend, which saves the intermediate image.
    if (!image.hasAlphaChannel()) {
        return fromImage(image);
    }
    QImage base(image.size(), QImage::Format_RGB32);
    if (base.isNull()) {
        throw GrafeltoError(
            QStringLiteral("There is not enough memory for a picture of %1 x %2 pixels.")
                .arg(image.width())
                .arg(image.height()));
    }
    base.fill(Qt::white);
    {
        // The block ends the painter before base is read and converted below. Black at alpha 128
        // comes out as a grey of about 127 here.
        QPainter painter(&base);
        painter.drawImage(0, 0, image);
    }
    return fromImage(base);
}

void Bitmap::SetSize(int width, int height) {
    const QRect old = image_.rect();
    if (width <= 0 || height <= 0) {
        image_ = QImage();
    } else {
        // Built aside and moved in only when complete, so running out of memory leaves the old
        // picture in place.
        QImage image = newPictureImage(width, height, QImage::Format_BGR888);
        if (image.isNull()) {
            throw GrafeltoError(
                QStringLiteral("There is not enough memory for a picture of %1 x %2 pixels.")
                    .arg(width)
                    .arg(height));
        }
        image.fill(Qt::white);
        image_ = std::move(image);
    }
    layout_ = BmpLayout{};
    // When the picture was made empty, the new rectangle is null and the union is just the old
    // area, which a view then clears.
    changed(old.united(image_.rect()));
}

void Bitmap::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        // Leaves the emptying and its notification to SetSize.
        SetSize(0, 0);
        return;
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        throw GrafeltoError(
            QStringLiteral("There is not enough memory for a picture of %1 x %2 pixels.")
                .arg(width)
                .arg(height));
    }
    image.fill(Qt::white);
    const QRect old = image_.rect();
    image_ = std::move(image);
    layout_ = BmpLayout{};
    changed(old.united(image_.rect()));
}

void Bitmap::LoadFromFile(const QString& path) {
    // Only the part after the last dot counts, so "scan.v2.JPG" is read as a JPEG; the file's
    // content is not looked at.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"jpg" || suffix == u"jpeg") {
        LoadFromJpeg(path);
    } else {
        LoadFromBmp(path);
    }
}

void Bitmap::LoadFromBmp(const QString& path) {
    QFile file(path);
    openForReading(file, path);
    // The rows are read from the file straight into the new picture; this
    // one is replaced only when the whole file was read.
    FileByteSource source(file, path);
    bmp::Decoded decoded = bmp::decode(source, path);
    Bitmap b;
    // Image and layout come from the same decoding and must travel together, as the BMP writer is
    // later given both.
    b.image_ = std::move(decoded.image);
    b.layout_ = std::move(decoded.layout);
    *this = std::move(b);
}

// The decoded picture has a default layout, which replaces the one this picture had.
void Bitmap::LoadFromJpeg(const QString& path) {
    *this = decodeJpeg(readWholeFile(path, kMaxJpegFileSize), path);
}

void Bitmap::LoadFromPng(const QString& path) {
    QFile file(path);
    // Buffered: libpng asks for its chunks a few bytes at a time.
    openForReading(file, path, QIODevice::ReadOnly);
    Bitmap b;
    b.image_ = png::decode(file, path);
    *this = std::move(b);
}

void Bitmap::LoadWithImagePlugins(const QString& path) {
    QFile file(path);
    openForReading(file, path);
    QImageReader reader(&file);
    // In Qt 6 this limit is static: it applies to the other QImageReaders of the process too, not
    // just to this one.
    reader.setAllocationLimit(kMaxDecodeMiB);
    const auto failed = [&path](const QString& reason) {
        return GrafeltoError(
            QStringLiteral("Cannot read the picture \"%1\": %2.").arg(path, reason));
    };
    const QSize size = reader.size();
    // The product is taken in 64 bits, as 65535 x 65535 does not fit an int. Both tests are
    // needed: 30000 x 20000 passes the side limit but has 600 million pixels. A format that does
    // not tell its size beforehand skips this, leaving the allocation limit as the bound.
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide ||
                           qint64(size.width()) * size.height() > kMaxPixels)) {
        throw failed(
            QStringLiteral("its size of %1 x %2 pixels is larger than this program can hold")
                .arg(size.width())
                .arg(size.height()));
    }
    // A GIF's first frame is the one read first.
    const QImage image = reader.read();
    if (image.isNull()) {
        throw failed(reader.errorString());
    }
    *this = fromPicture(image);
}

void Bitmap::SaveToFile(const QString& path, std::span<const bmp::Overlay> overlays) const {
    refuseEmpty(*this, path);
    DurableFile file(path);
    writeBmp(file, overlays);
    // Reached only if writeBmp did not throw.
    file.commit();
}

void Bitmap::SaveToJpeg(const QString& path, int quality) const {
    refuseEmpty(*this, path);
    // Encoded first, so that a failing encoder leaves no file behind.
    const QByteArray bytes = jpeg::encode(image_, quality);
    DurableFile file(path);
    file.write(bytes);
    file.commit();
}

void Bitmap::SaveToPng(const QString& path) const {
    refuseEmpty(*this, path);
    // Encoded first, so that a failing encoder leaves no file behind.
    const QByteArray bytes = png::encode(image_);
    DurableFile file(path);
    file.write(bytes);
    file.commit();
}

Bitmap Bitmap::decodeBmp(const QByteArray& bytes, const QString& nameForErrors) {
    MemoryByteSource source(bytes);
    bmp::Decoded decoded = bmp::decode(source, nameForErrors);
    Bitmap b;
    b.image_ = std::move(decoded.image);
    b.layout_ = std::move(decoded.layout);
    return b;
}

// Lets a caller judge the dimensions without paying for the pixels.
QSize Bitmap::bmpSize(const QByteArray& bytes, const QString& nameForErrors) {
    MemoryByteSource source(bytes);
    return bmp::size(source, nameForErrors);
}

QByteArray Bitmap::encodeBmp(std::span<const bmp::Overlay> overlays) const {
    QByteArray bytes;
    ByteArraySink sink(bytes);
    bmp::encode(image_, layout_, sink, overlays);
    return bytes;
}

// Neither refuses an empty picture nor commits: both are left to the caller, as SaveToFile does.
void Bitmap::writeBmp(DurableFile& file, std::span<const bmp::Overlay> overlays) const {
    DurableFileSink sink(file);
    bmp::encode(image_, layout_, sink, overlays);
}

Bitmap Bitmap::decodeJpeg(const QByteArray& bytes, const QString& nameForErrors) {
    Bitmap b;
    // JPEG data brings no BMP layout, so the default one is kept.
    b.image_ = jpeg::decode(bytes, nameForErrors);
    return b;
}

QByteArray Bitmap::encodeJpeg(int quality) const {
    return jpeg::encode(image_, quality);
}

Bitmap Bitmap::decodePng(const QByteArray& bytes, const QString& nameForErrors) {
    Bitmap b;
    b.image_ = png::decode(bytes, nameForErrors);
    return b;
}

QByteArray Bitmap::encodePng() const {
    return png::encode(image_);
}

TColor Bitmap::Pixel(int x, int y) const {
    // Checked here because QImage::pixel() has no valid result for a position outside the image.
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return 0;
    }
    return fromQColor(QColor::fromRgb(image_.pixel(x, y)));
}

QImage Bitmap::copyRegion(const TRect& rect) const {
    // Right and Bottom are exclusive, so Left 2 and Right 5 make a width of 3. The subtraction is
    // done in 64 bits because far-apart int edges would overflow, and the result is narrowed only
    // after the range test.
    const qint64 width = qint64(rect.Right) - rect.Left;
    const qint64 height = qint64(rect.Bottom) - rect.Top;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return QImage();
    }
    // What lies outside the picture is black.
    QImage out(int(width), int(height), QImage::Format_RGB32);
    out.fill(qRgb(0, 0, 0));
    const QRect inside =
        QRect(rect.Left, rect.Top, int(width), int(height)).intersected(image_.rect());
    // A rectangle wholly outside the picture stays black at its full size.
    if (!inside.isEmpty()) {
        const QImage part = image_.copy(inside).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < part.height(); ++y) {
            // Shifts each row from picture to rectangle coordinates, at 4 bytes a pixel in both
            // images. For a rectangle from (-2, -1) to (3, 2) on a 10 x 10 picture, the overlap is
            // 3 x 2 at (0, 0): its row 0 goes to output row 1, starting at byte 8, and 12 bytes
            // are copied.
            std::memcpy(out.scanLine(y + inside.top() - rect.Top) + 4 * (inside.left() - rect.Left),
                        part.constScanLine(y), size_t(part.width()) * 4);
        }
    }
    return out;
}
