#include "workspace/image_view.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

int pixelOf(double coordinate) {
    return int(std::floor(coordinate));
}

QPoint pixelOf(const QPointF& position) {
    return QPoint(pixelOf(position.x()), pixelOf(position.y()));
}

}  // namespace

ImageView::ImageView(Bitmap& picture, MarkedPicture& shown, QWidget* parent)
    : QWidget(parent), picture_(picture), shown_(shown) {
    setObjectName(QStringLiteral("Image1"));
    setAccessibleName(QStringLiteral("Image1"));
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    // A click or Tab gives the picture the keyboard for the pointer keys.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

ImageView::~ImageView() = default;

void ImageView::showChanged(const QRect& r) {
    // The changed pixels cover whole screen pixels around them.
    const QRect screen = mapping_.zoom() == 1.0 ? r : mapping_.screenRectOf(r).toAlignedRect();
    // Thousands of changes before the next paint (an extraction's markers)
    // would make a region of thousands of rectangles, each added at a cost
    // that grows with them: past a few dozen, one rectangle covers them all.
    pendingUnion_ |= screen;
    if (++pendingChanges_ <= kSeparateChanges) {
        update(screen);
    } else {
        update(pendingUnion_);
    }
}

void ImageView::setControlSize(int width, int height) {
    pictureSize_ = QSize(width, height);
    const QSize shown = mapping_.screenSize(pictureSize_);
    setFixedSize(shown);
}

double ImageView::setZoom(double zoom) {
    // The keyboard's pointer keeps its place on the picture.
    const double px = mapping_.toPicture(pointer_.x());
    const double py = mapping_.toPicture(pointer_.y());
    const double set = mapping_.setZoom(zoom);
    pointer_ = QPoint(mapping_.toScreen(px), mapping_.toScreen(py));
    setFixedSize(mapping_.screenSize(pictureSize_));
    update();
    return set;
}

void ImageView::paintEvent(QPaintEvent* event) {
    pendingChanges_ = 0;
    pendingUnion_ = QRect();
    QPainter painter(this);
    const QImage& image = picture_.image();
    // Each changed rectangle on its own: markers changed far apart (a
    // delete redraws the markers after the point) would otherwise repaint
    // everything between them.
    const QRegion& area = event->region();
    QRect shown;
    if (!image.isNull()) {
        shown = mapping_.zoom() == 1.0 ? image.rect()
                                       : mapping_.screenRectOf(image.rect()).toAlignedRect();
        for (const QRect& r : area) {
            // The picture pixels under the exposed rectangle, and where they go
            // on the screen: at 1:1 the same rectangle, zoomed the picture
            // pixels under it scaled, nearest neighbour (no smoothing).
            const bool actual = mapping_.zoom() == 1.0;
            const QRect source =
                actual ? r.intersected(image.rect()) : mapping_.sourceFor(r, image.size());
            if (source.isEmpty()) {
                continue;
            }
            if (!actual) {
                painter.setClipRect(r);
            }
            // The picture with its markers, piece by piece: tiles that hold
            // markers from their composed copies, the rest straight from the
            // picture.
            shown_.forEachPiece(source, [&](const QRect& part, const QImage& from, QPoint at) {
                if (actual) {
                    painter.drawImage(part.topLeft(), from, QRect(at, part.size()));
                } else {
                    painter.drawImage(mapping_.screenRectOf(part), from, QRect(at, part.size()));
                }
            });
            if (!highlight_.isNull()) {
                // Only the part shown, converted for blending on its own.
                const QRect lit = source.intersected(highlight_.rect());
                const QImage over =
                    highlight_.copy(lit).convertToFormat(QImage::Format_ARGB32_Premultiplied);
                painter.drawImage(actual ? QRectF(lit) : mapping_.screenRectOf(lit), over);
            }
        }
    }
    // The selected rows' markers, ringed over the picture.
    painter.setClipping(false);
    if (!marks_.empty()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(255, 140, 0), 2.0));
        painter.setBrush(Qt::NoBrush);
        for (const QPoint& p : marks_) {
            const QRectF ring = markRect(p);
            if (area.intersects(ring.toAlignedRect())) {
                painter.drawEllipse(ring.adjusted(2, 2, -2, -2));
            }
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    // What lies beyond the picture shows the window's background.
    const QRegion rest = area - QRegion(shown);
    for (const QRect& r : rest) {
        painter.fillRect(r, palette().window());
    }
}

QRectF ImageView::markRect(QPoint pixel) const {
    const QPointF centre = mapping_.screenRectOf(QRect(pixel, QSize(1, 1))).center();
    constexpr double kRadius = 11.0;
    return QRectF(centre - QPointF(kRadius, kRadius), QSizeF(2 * kRadius, 2 * kRadius));
}

void ImageView::setMarks(std::vector<QPoint> pixels) {
    if (pixels == marks_) {
        return;
    }
    for (const QPoint& p : marks_) {
        update(markRect(p).toAlignedRect());
    }
    marks_ = std::move(pixels);
    for (const QPoint& p : marks_) {
        update(markRect(p).toAlignedRect());
    }
}

void ImageView::setHighlight(const QImage& highlight) {
    if (highlight.isNull() && highlight_.isNull()) {
        return;
    }
    highlight_ = highlight;
    update();
}

void ImageView::reportMove(QPoint pixel) {
    pointer_ = pixel;
    const PicturePoint p = mapping_.pointAt(pixel.x(), pixel.y());
    emit mouseMoved(p.x, p.y, p.subPixel);
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    reportMove(pixelOf(event->position()));
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    const QPoint pixel = pixelOf(event->position());
    pointer_ = pixel;
    const PicturePoint p = mapping_.pointAt(pixel.x(), pixel.y());
    emit mousePressed(event->button(), p.x, p.y);
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pixel = pixelOf(event->position());
    const PicturePoint p = mapping_.pointAt(pixel.x(), pixel.y());
    emit mouseReleased(event->button(), p.x, p.y);
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Not a second press: what a double click means is the window's to say.
    const QPoint pixel = pixelOf(event->position());
    pointer_ = pixel;
    const PicturePoint p = mapping_.pointAt(pixel.x(), pixel.y());
    emit mouseDoubleClicked(event->button(), p.x, p.y);
}

void ImageView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() == Qt::ShiftModifier) {
        const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y()
                                                       : event->angleDelta().x();
        emit sidewaysWheel(delta / 120.0);
        event->accept();
        return;
    }
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        // The plain wheel scrolls the view.
        event->ignore();
        return;
    }
    // 120 is one notch of an ordinary wheel.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0.0) {
        emit zoomWheel(notches, event->position());
    }
    event->accept();
}

void ImageView::movePointerTo(QPoint pixel) {
    pixel.setX(std::clamp(pixel.x(), 0, std::max(width() - 1, 0)));
    pixel.setY(std::clamp(pixel.y(), 0, std::max(height() - 1, 0)));
    emit pointerNudged(pixel);
    // The screen's pointer goes there too, so that the user sees where the
    // next key press acts.
    if (isVisible()) {
        QCursor::setPos(mapToGlobal(pixel));
    }
    reportMove(pixel);
}

void ImageView::keyPressEvent(QKeyEvent* event) {
    const int step = event->modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
    QPoint delta;
    switch (event->key()) {
    case Qt::Key_Left:
        delta = QPoint(-step, 0);
        break;
    case Qt::Key_Right:
        delta = QPoint(step, 0);
        break;
    case Qt::Key_Up:
        delta = QPoint(0, -step);
        break;
    case Qt::Key_Down:
        delta = QPoint(0, step);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace: {
        const PicturePoint p = mapping_.pointAt(pointer_.x(), pointer_.y());
        const Qt::MouseButton button =
            event->key() == Qt::Key_Backspace ? Qt::RightButton : Qt::LeftButton;
        // A key acts as a whole click: press and release.
        emit mousePressed(button, p.x, p.y);
        emit mouseReleased(button, p.x, p.y);
        event->accept();
        return;
    }
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    movePointerTo(pointer_ + delta);
    event->accept();
}
