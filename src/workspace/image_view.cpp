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
    const QRect area = event->rect();
    if (!image.isNull()) {
        const QRect part = area.intersected(image.rect());
        if (!part.isEmpty()) {
            painter.drawImage(part.topLeft(), image, part);
        }
    }
    // What lies beyond the picture shows the window's background.
    const QRegion rest = QRegion(area) - QRegion(image.rect());
    for (const QRect& r : rest) {
        painter.fillRect(r, palette().window());
    }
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
