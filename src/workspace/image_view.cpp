#include "workspace/image_view.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/direct_paint.h"
#include "platform/native_pixels.h"

namespace {

// The ring around a selected row's marker, on screen.
constexpr double kMarkRadius = 11.0;
const QColor kRingColour(255, 140, 0);
constexpr double kRingWidth = 2.0;

// At 1:1 a part of the view up to this size is painted row by row.
constexpr qint64 kRowsPatchPixels = 128 * 128;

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
    setAttribute(Qt::WA_OpaquePaintEvent, true);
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

void ImageView::showChangedPixels(const QRegion& pixels) {
    // At 1:1 and below a marker's area is a few screen pixels at most, and
    // painting it as one rectangle costs least.
    if (mapping_.zoom() <= 1.0 || pixels.rectCount() <= 1) {
        showChanged(pixels.boundingRect());
        return;
    }
    QRegion screen;
    for (const QRect& r : pixels) {
        screen += mapping_.screenRectOf(r).toAlignedRect();
    }
    pendingUnion_ |= screen.boundingRect();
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
    // everything between them. Zoomed out, a rectangle over much of the
    // picture looks at every marker, and the whole view costs little more
    // than a part of it: many rectangles are painted as one.
    const QRegion& area =
        mapping_.zoom() < 1.0 && event->region().rectCount() > kSeparateZoomedOut
            ? QRegion(event->region().boundingRect())
            : event->region();
    QRect shown;
    if (!image.isNull()) {
        shown = mapping_.zoom() == 1.0 ? image.rect()
                                       : mapping_.screenRectOf(image.rect()).toAlignedRect();
        for (const QRect& r : area) {
            // The picture pixels under the exposed rectangle, and where they go
            // on the screen: at 1:1 the same rectangle, zoomed the picture
            // pixels under it scaled, nearest neighbour (no smoothing).
            const bool actual = mapping_.zoom() == 1.0;
            // Zoomed, and at 1:1 for a patch (a marker drawn or taken back),
            // the rows are written here: Qt's drawImage hands them to its
            // thread pool, which costs a patch more than its pixels, and
            // zoomed out only the pixels shown are read, of the picture and
            // of the markers (composing every marker whole would cost the
            // picture's size). A large part at 1:1 is worth the threads.
            const bool byRows =
                !actual || qint64(r.width()) * r.height() <= kRowsPatchPixels;
            if (byRows) {
                painter.setClipRect(r);
                paintByRows(painter, r & shown);
                if (highlight_.isNull()) {
                    continue;
                }
            }
            const QRect source =
                actual ? r.intersected(image.rect()) : mapping_.sourceFor(r, image.size());
            if (source.isEmpty()) {
                continue;
            }
            // The picture with its markers, piece by piece: tiles that hold
            // markers from their composed copies, the rest straight from the
            // picture.
            if (!byRows) {
                shown_.forEachPiece(source, [&](const QRect& part, const QImage& from, QPoint at) {
                    painter.drawImage(part.topLeft(), from, QRect(at, part.size()));
                });
            }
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
        // At a pixel ratio of 1 each ring is a copy of its picture; on a
        // screen of finer pixels it is stroked there, at their resolution.
        const bool copied = painter.device()->devicePixelRatio() == 1.0;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(kRingColour, kRingWidth));
        painter.setBrush(Qt::NoBrush);
        for (const QPoint& p : marks_) {
            const QRectF ring = markRect(p);
            if (!area.intersects(ring.toAlignedRect())) {
                continue;
            }
            if (copied) {
                const QPointF centre = ring.center();
                const QPointF whole(std::floor(centre.x()), std::floor(centre.y()));
                painter.drawImage(whole - QPointF(kMarkRadius + 1, kMarkRadius + 1), ringImage(centre - whole));
            } else {
                painter.drawEllipse(ring.adjusted(2, 2, -2, -2));
            }
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    // What lies beyond the picture shows the window's background. Zoomed out
    // by a factor that puts the picture's edge inside a screen pixel, that
    // pixel is drawn only when the picture reaches its centre: the rest is
    // counted from the pixels the picture covers, as nothing is painted
    // under the view first.
    QRect covered = shown;
    if (!image.isNull() && mapping_.zoom() < 1.0) {
        const QRectF edge = mapping_.screenRectOf(image.rect());
        covered = QRect(QPoint(int(std::ceil(edge.left() - 0.5)), int(std::ceil(edge.top() - 0.5))),
                        QPoint(int(std::ceil(edge.right() - 0.5)) - 1, int(std::ceil(edge.bottom() - 0.5)) - 1));
    }
    const QRegion rest = area - QRegion(covered);
    for (const QRect& r : rest) {
        painter.fillRect(r, palette().window());
    }
}

void ImageView::paintByRows(QPainter& painter, const QRect& exposed) {
    if (exposed.isEmpty()) {
        return;
    }
    // A scaled QPainter::drawImage of a small patch costs far more than the
    // pixels it writes (it hands the rows to Qt's thread pool), so the
    // pixels are scaled here, nearest neighbour: each picture row is
    // converted once and copied to the screen rows that show it. Where the
    // painter draws straight into a 32-bit image (the window's backing
    // store) with no more than a shift, and the area it may paint is one
    // rectangle, the rows go straight there; otherwise into a buffer kept
    // between paints, drawn unscaled.
    QRect target = exposed;
    uchar* first = nullptr;
    qsizetype stride = 0;
    if (const std::optional<DirectPixels> direct = directPixels(painter, exposed)) {
        if (direct->target.isEmpty()) {
            return;
        }
        target = direct->target;
        first = direct->first;
        stride = direct->stride;
    }
    const QSize size = picture_.image().size();
    const int width = target.width();
    const int height = target.height();
    if (first == nullptr) {
        if (zoomed_.width() < width || zoomed_.height() < height) {
            zoomed_ = QImage(std::max(width, zoomed_.width()), std::max(height, zoomed_.height()),
                             QImage::Format_RGB32);
        }
        stride = zoomed_.bytesPerLine();
        first = zoomed_.bits();
    }
    columnsOf_.resize(std::size_t(width));
    rowsOf_.resize(std::size_t(height));
    for (int i = 0; i < width; ++i) {
        columnsOf_[std::size_t(i)] =
            std::clamp(holdingPixel(mapping_.toPicture(target.left() + i)), 0, size.width() - 1);
    }
    for (int j = 0; j < height; ++j) {
        rowsOf_[std::size_t(j)] =
            std::clamp(holdingPixel(mapping_.toPicture(target.top() + j)), 0, size.height() - 1);
    }
    const QRect source(QPoint(columnsOf_.front(), rowsOf_.front()),
                       QPoint(columnsOf_.back(), rowsOf_.back()));
    const auto copy = [&](const QRect& part, const QImage& piece, QPoint at) {
        // The screen columns and rows that show this piece: the mapping is
        // monotonic, so they are one span each.
        const auto x0 = std::size_t(
            std::lower_bound(columnsOf_.begin(), columnsOf_.end(), part.left()) - columnsOf_.begin());
        const auto x1 = std::size_t(
            std::upper_bound(columnsOf_.begin(), columnsOf_.end(), part.right()) - columnsOf_.begin());
        const auto y0 = std::size_t(
            std::lower_bound(rowsOf_.begin(), rowsOf_.end(), part.top()) - rowsOf_.begin());
        const auto y1 = std::size_t(
            std::upper_bound(rowsOf_.begin(), rowsOf_.end(), part.bottom()) - rowsOf_.begin());
        if (x0 >= x1 || y0 >= y1) {
            return;
        }
        // Pieces come as the picture's 24-bit pixels or 32-bit composed
        // tiles; any other format is converted, the part alone.
        QImage converted;
        const QImage* from = &piece;
        QPoint origin = at - part.topLeft();
        if (!NativePixels::isTrueColour(piece.format())) {
            converted = piece.copy(QRect(at, part.size())).convertToFormat(QImage::Format_RGB32);
            from = &converted;
            origin = -part.topLeft();
        }
        const bool bgr = from->format() == QImage::Format_BGR888;
        const bool narrow = bgr || from->format() == QImage::Format_RGB888;
        const std::size_t span = (x1 - x0) * sizeof(QRgb);
        int shownRow = -1;
        for (std::size_t j = y0; j < y1; ++j) {
            uchar* row = first + qsizetype(j) * stride;
            auto* out = reinterpret_cast<QRgb*>(row) + x0;
            if (rowsOf_[j] == shownRow) {
                std::memcpy(out, row - stride + x0 * sizeof(QRgb), span);
                continue;
            }
            shownRow = rowsOf_[j];
            const uchar* in = from->constScanLine(shownRow + origin.y());
            for (std::size_t i = x0; i < x1; ++i) {
                const int x = columnsOf_[i] + origin.x();
                if (narrow) {
                    const uchar* p = in + 3 * qsizetype(x);
                    out[i - x0] = bgr ? qRgb(p[2], p[1], p[0]) : qRgb(p[0], p[1], p[2]);
                } else {
                    out[i - x0] = reinterpret_cast<const QRgb*>(in)[x] | 0xFF000000U;
                }
            }
        }
    };
    // Zoomed out, the picture's own pixels and the markers' pixels among
    // them; otherwise the composed tiles, which hold few more pixels than
    // are shown.
    if (mapping_.zoom() < 1.0) {
        copy(source, picture_.image(), source.topLeft());
        if (!shown_.drawSampled(columnsOf_, rowsOf_, first, stride)) {
            shown_.forEachPiece(source, copy);
        }
    } else {
        shown_.forEachPiece(source, copy);
    }
    if (first == zoomed_.bits()) {
        // Drawn as an image of its own at a point, which Qt copies straight
        // in; with a source rectangle it would go through the thread pool.
        painter.drawImage(target.topLeft(),
                          QImage(zoomed_.constBits(), width, height, zoomed_.bytesPerLine(), zoomed_.format()));
    }
}

QRectF ImageView::markRect(QPoint pixel) const {
    const QPointF centre = mapping_.screenRectOf(QRect(pixel, QSize(1, 1))).center();
    return QRectF(centre - QPointF(kMarkRadius, kMarkRadius), QSizeF(2 * kMarkRadius, 2 * kMarkRadius));
}

const QImage& ImageView::ringImage(QPointF fraction) {
    // An antialiased stroke costs far more than a copy of its pixels, and
    // a ring looks the same wherever its centre falls within a pixel: one
    // picture per fraction (at 1:1 and whole zooms, one or two in all).
    for (const Ring& r : rings_) {
        if (r.fraction == fraction) {
            return r.image;
        }
    }
    if (rings_.size() >= kMaxRings) {
        rings_.clear();
    }
    const int side = 2 * int(kMarkRadius) + 2;
    QImage ring(side, side, QImage::Format_ARGB32_Premultiplied);
    ring.fill(Qt::transparent);
    QPainter painter(&ring);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kRingColour, kRingWidth));
    painter.setBrush(Qt::NoBrush);
    const QPointF centre = QPointF(kMarkRadius + 1, kMarkRadius + 1) + fraction;
    painter.drawEllipse(centre, kMarkRadius - 2, kMarkRadius - 2);
    painter.end();
    rings_.push_back({fraction, std::move(ring)});
    return rings_.back().image;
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
