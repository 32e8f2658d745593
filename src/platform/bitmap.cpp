#include "platform/bitmap.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

#include "platform/bmp_codec.h"
#include "platform/byte_sink.h"
#include "platform/byte_source.h"
#include "platform/errors.h"
#include "platform/jpeg_codec.h"
#include "platform/large_image.h"

namespace {

// Opens a picture file for reading. Only regular files are read: a device or
// a pipe could block the program or never end.
void openForReading(QFile& file, const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        throw GrafeltoError(
            QStringLiteral("Cannot open file \"%1\". It is not a regular file.").arg(path));
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw GrafeltoError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    }
}

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    openForReading(file, path);
    const qint64 size = file.size();
    QByteArray bytes = file.read(size);
    if (bytes.size() != size) {
        throw GrafeltoError(
            QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    }
    return bytes;
}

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
    canvas_.owner_ = this;
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this != &other) {
        const QRect old = image_.rect();
        image_ = other.image_;
        layout_ = other.layout_;
        canvas_ = other.canvas_;
        canvas_.owner_ = this;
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
    b.image_ = image.convertToFormat(QImage::Format_BGR888);
    return b;
}

void Bitmap::SetSize(int width, int height) {
    const QRect old = image_.rect();
    if (width <= 0 || height <= 0) {
        image_ = QImage();
    } else {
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
    changed(old.united(image_.rect()));
}

void Bitmap::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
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
    b.image_ = std::move(decoded.image);
    b.layout_ = std::move(decoded.layout);
    *this = std::move(b);
}

void Bitmap::LoadFromJpeg(const QString& path) {
    *this = decodeJpeg(readWholeFile(path), path);
}

void Bitmap::SaveToFile(const QString& path) const {
    refuseEmpty(*this, path);
    SaveFileSink sink(path);
    bmp::encode(image_, layout_, sink);
    sink.commit();
}

void Bitmap::SaveToJpeg(const QString& path, int quality) const {
    refuseEmpty(*this, path);
    // Encoded first, so that a failing encoder leaves no file behind.
    const QByteArray bytes = jpeg::encode(image_, quality);
    SaveFileSink sink(path);
    sink.write(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    sink.commit();
}

Bitmap Bitmap::decodeBmp(const QByteArray& bytes, const QString& nameForErrors) {
    MemoryByteSource source(bytes);
    bmp::Decoded decoded = bmp::decode(source, nameForErrors);
    Bitmap b;
    b.image_ = std::move(decoded.image);
    b.layout_ = std::move(decoded.layout);
    return b;
}

QByteArray Bitmap::encodeBmp() const {
    QByteArray bytes;
    ByteArraySink sink(bytes);
    bmp::encode(image_, layout_, sink);
    return bytes;
}

void Bitmap::writeBmp(QIODevice& device, const QString& nameForErrors) const {
    DeviceSink sink(device, nameForErrors);
    bmp::encode(image_, layout_, sink);
}

Bitmap Bitmap::decodeJpeg(const QByteArray& bytes, const QString& nameForErrors) {
    Bitmap b;
    b.image_ = jpeg::decode(bytes, nameForErrors);
    return b;
}

QByteArray Bitmap::encodeJpeg(int quality) const {
    return jpeg::encode(image_, quality);
}

TColor Bitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return 0;
    }
    return fromQColor(QColor::fromRgb(image_.pixel(x, y)));
}

QImage Bitmap::copyRegion(const TRect& rect) const {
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
    if (!inside.isEmpty()) {
        const QImage part = image_.copy(inside).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < part.height(); ++y) {
            std::memcpy(out.scanLine(y + inside.top() - rect.Top) + 4 * (inside.left() - rect.Left),
                        part.constScanLine(y), size_t(part.width()) * 4);
        }
    }
    return out;
}
