#include "workspace/image_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

ImageView::ImageView(Bitmap& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
    setObjectName(QStringLiteral("Image1"));
    setAccessibleName(QStringLiteral("Image1"));
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    picture_.onChanged = [this](const QRect& r) { update(r); };
}

ImageView::~ImageView() {
    picture_.onChanged = nullptr;
}

void ImageView::setControlSize(int width, int height) {
    setFixedSize(width, height);
}

void ImageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QImage& image = picture_.image();
    // Each changed rectangle on its own: markers changed far apart (a
    // delete redraws the markers after the point) would otherwise repaint
    // everything between them.
    const QRegion& area = event->region();
    if (!image.isNull()) {
        for (const QRect& r : area) {
            const QRect part = r.intersected(image.rect());
            if (part.isEmpty()) {
                continue;
            }
            painter.drawImage(part.topLeft(), image, part);
            if (!highlight_.isNull()) {
                // Only the part shown, converted for blending on its own.
                const QImage over = highlight_.copy(part.intersected(highlight_.rect()))
                                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
                painter.drawImage(part.topLeft(), over);
            }
        }
    }
    // What lies beyond the picture shows the window's background.
    const QRegion rest = area - QRegion(image.rect());
    for (const QRect& r : rest) {
        painter.fillRect(r, palette().window());
    }
}

void ImageView::setHighlight(const QImage& highlight) {
    if (highlight.isNull() && highlight_.isNull()) {
        return;
    }
    highlight_ = highlight;
    update();
}

namespace {
int pixelOf(double coordinate) {
    return int(std::floor(coordinate));
}
}  // namespace

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved(pixelOf(event->position().x()), pixelOf(event->position().y()));
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    emit mousePressed(event->button(), pixelOf(event->position().x()),
                      pixelOf(event->position().y()));
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseReleased(event->button(), pixelOf(event->position().x()),
                       pixelOf(event->position().y()));
}
