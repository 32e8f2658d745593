#include "platform/bitmap.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include "platform/errors.h"

// FIXME: a first implementation on Qt's own image readers and writers, so the
// rest of the program can be built against this interface. It keeps every
// picture in 32-bit RGB and writes 24-bit BMPs.

QFont Canvas::defaultFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

namespace {

QRect clipped(const TRect& r, const QImage& image, const std::optional<TRect>& clip) {
    QRect q = r.toQRect().intersected(image.rect());
    if (clip) {
        q = q.intersected(clip->toQRect());
    }
    return q;
}

}  // namespace

void Canvas::MoveTo(int x, int y) { penPos_ = TPoint{x, y}; }

void Canvas::LineTo(int x, int y) {
    QImage& image = owner_->image_;
    const TPoint from = penPos_;
    penPos_ = TPoint{x, y};
    if (image.isNull()) {
        return;
    }
    QPainter painter(&image);
    if (clip_) {
        painter.setClipRect(clip_->toQRect());
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(toQColor(PenColor));
    pen.setWidth(PenWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // Qt draws both end points; stop one pixel short along the major axis.
    const int dx = x - from.X;
    const int dy = y - from.Y;
    if (dx == 0 && dy == 0) {
        return;
    }
    QPointF end(x, y);
    if (std::abs(dx) >= std::abs(dy)) {
        end.setX(x - (dx > 0 ? 1 : -1));
        end.setY(from.Y + double(dy) * (std::abs(dx) - 1) / std::abs(dx));
    } else {
        end.setY(y - (dy > 0 ? 1 : -1));
        end.setX(from.X + double(dx) * (std::abs(dy) - 1) / std::abs(dy));
    }
    painter.drawLine(QPointF(from.X, from.Y), end);
    const int w = PenWidth;
    owner_->changed(QRect(QPoint(std::min(from.X, x) - w, std::min(from.Y, y) - w),
                          QPoint(std::max(from.X, x) + w, std::max(from.Y, y) + w)));
}

void Canvas::TextOut(int x, int y, const QString& text) {
    QImage& image = owner_->image_;
    if (image.isNull()) {
        return;
    }
    QPainter painter(&image);
    if (clip_) {
        painter.setClipRect(clip_->toQRect());
    }
    painter.setFont(Font);
    const QFontMetrics fm(Font);
    const QRect box(x, y, fm.horizontalAdvance(text), fm.height());
    painter.fillRect(box, toQColor(BrushColor));
    painter.setPen(toQColor(FontColor));
    painter.drawText(QPoint(x, y + fm.ascent()), text);
    owner_->changed(box);
}

void Canvas::CopyRect(const TRect& dest, const Bitmap& source, const TRect& sourceRect) {
    QImage& image = owner_->image_;
    if (image.isNull() || source.Empty() || dest.isEmpty() || sourceRect.isEmpty()) {
        return;
    }
    QPainter painter(&image);
    if (clip_) {
        painter.setClipRect(clip_->toQRect());
    }
    painter.setClipRect(image.rect(), Qt::IntersectClip);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(dest.toQRect(), source.image_, sourceRect.toQRect());
    owner_->changed(dest.toQRect());
}

void Canvas::FillRect(const TRect& rect, TColor color) {
    QImage& image = owner_->image_;
    const QRect r = clipped(rect, image, clip_);
    if (image.isNull() || r.isEmpty()) {
        return;
    }
    QPainter painter(&image);
    painter.fillRect(r, toQColor(color));
    owner_->changed(r);
}

Bitmap::Bitmap() : canvas_(this) {}

Bitmap::Bitmap(const Bitmap& other)
    : image_(other.image_), layout_(other.layout_), canvas_(other.canvas_) {
    canvas_.owner_ = this;
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this != &other) {
        image_ = other.image_;
        layout_ = other.layout_;
        canvas_ = other.canvas_;
        canvas_.owner_ = this;
        changed(image_.rect());
    }
    return *this;
}

Bitmap::Bitmap(Bitmap&& other) noexcept
    : image_(std::move(other.image_)), layout_(std::move(other.layout_)), canvas_(other.canvas_) {
    canvas_.owner_ = this;
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    if (this != &other) {
        image_ = std::move(other.image_);
        layout_ = std::move(other.layout_);
        canvas_ = other.canvas_;
        canvas_.owner_ = this;
        changed(image_.rect());
    }
    return *this;
}

Bitmap::~Bitmap() = default;

Bitmap Bitmap::fromImage(const QImage& image) {
    Bitmap b;
    b.image_ = image.convertToFormat(QImage::Format_RGB32);
    return b;
}

void Bitmap::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        image_ = QImage();
    } else {
        image_ = QImage(width, height, QImage::Format_RGB32);
        image_.fill(Qt::white);
    }
    layout_ = BmpLayout{};
    changed(image_.rect());
}

void Bitmap::LoadFromFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"jpg" || suffix == u"jpeg") {
        LoadFromJpeg(path);
    } else {
        LoadFromBmp(path);
    }
}

namespace {

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw GrafeltoError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    }
    return file.readAll();
}

void writeWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw GrafeltoError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        throw GrafeltoError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
    }
}

Bitmap decodeWithQt(const QByteArray& bytes, const char* format, const QString& name) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    QImage image = reader.read();
    if (image.isNull()) {
        throw GrafeltoError(QStringLiteral("\"%1\" is not a valid %2 picture.")
                                .arg(name, QString::fromLatin1(format).toUpper()));
    }
    return Bitmap::fromImage(image);
}

}  // namespace

void Bitmap::LoadFromBmp(const QString& path) { *this = decodeBmp(readWholeFile(path), path); }
void Bitmap::LoadFromJpeg(const QString& path) { *this = decodeJpeg(readWholeFile(path), path); }
void Bitmap::SaveToFile(const QString& path) const { writeWholeFile(path, encodeBmp()); }
void Bitmap::SaveToJpeg(const QString& path, int quality) const {
    writeWholeFile(path, encodeJpeg(quality));
}

Bitmap Bitmap::decodeBmp(const QByteArray& bytes, const QString& nameForErrors) {
    return decodeWithQt(bytes, "bmp", nameForErrors);
}

Bitmap Bitmap::decodeJpeg(const QByteArray& bytes, const QString& nameForErrors) {
    return decodeWithQt(bytes, "jpeg", nameForErrors);
}

QByteArray Bitmap::encodeBmp() const {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image_.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return out;
}

QByteArray Bitmap::encodeJpeg(int quality) const {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image_.save(&buffer, "JPEG", quality);
    return out;
}

TColor Bitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return 0;
    }
    return fromQColor(QColor::fromRgb(image_.pixel(x, y)));
}

QImage Bitmap::copyRegion(const TRect& rect) const {
    return image_.copy(rect.toQRect()).convertToFormat(QImage::Format_RGB32);
}
