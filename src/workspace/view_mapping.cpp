/*
 * Converts between screen pixels and picture positions at the current zoom and writes positions as
 * text. Both directions work from pixel centres, and results that become whole pixels pass through
 * one clamp, so extreme values end at the limits of 32 bits. setZoom() keeps the zoom finite and
 * in range, which lets the other methods divide by it unchecked.
 */
#include "workspace/view_mapping.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/number_text.h"

namespace {

int clampedInt(double v) {
    // std::clamp would pass NaN through, and converting that to int is undefined.
    if (std::isnan(v)) {
        return 0;
    }
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return int(std::clamp(v, lo, hi));
}

// The decimal separator in force in place of the point.
QString localised(QString text) {
    const QChar separator = decimalSeparator();
    if (separator != u'.') {
        text.replace(u'.', separator);
    }
    return text;
}

}  // namespace

int holdingPixel(double p) {
    // Gives 2 for 2.5 but 3 for 2.6, so ties go to the lower pixel, below zero too: -0.5 gives -1.
    return clampedInt(std::ceil(p - 0.5));
}

int PicturePoint::pixelX() const {
    return holdingPixel(x);
}

int PicturePoint::pixelY() const {
    return holdingPixel(y);
}

QString pixelPanelText(double position, bool subPixel) {
    if (!subPixel) {
        return intToText(holdingPixel(position));
    }
    // Halves go away from zero, as in every other number the program shows
    // (1.875 is "1.88"); a position is a whole number of 1/64ths or close to
    // it, so the hundredfold value is exact enough for the rounding.
    const double hundredths = std::round(position * 100.0) / 100.0;
    // A position such as -0.001 rounds to minus zero, which would be shown as "-0.00".
    return localised(QString::number(hundredths == 0.0 ? 0.0 : hundredths, 'f', 2));
}

QString pixelCellText(double position) {
    // The size test keeps the conversion within 32 bits and also sends infinity, which equals its
    // own floor, to the other branch.
    if (position == std::floor(position) && std::abs(position) < 2147483647.0) {
        return intToText(std::int32_t(position));
    }
    return localised(QString::number(position, 'g', QLocale::FloatingPointShortest));
}

double ViewMapping::setZoom(double zoom) {
    if (!std::isfinite(zoom)) {
        return zoom_;
    }
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // Halving and doubling after some wheel notches must find 1:1 again.
    const double power = std::exp2(std::round(std::log2(zoom)));
    // pointAt() compares the zoom with exactly 1.0, so a leftover such as 1.0000000000000002 must
    // not remain.
    if (std::abs(zoom - power) <= 1e-9 * power) {
        zoom = power;
    }
    zoom_ = zoom;
    return zoom_;
}

double ViewMapping::toPicture(int s) const {
    // At zoom 2 screen pixels 0 and 1 give -0.25 and 0.25, both within picture pixel 0.
    return (double(s) + 0.5) / zoom_ - 0.5;
}

int ViewMapping::toScreen(double p) const {
    return clampedInt(std::floor((p + 0.5) * zoom_));
}

PicturePoint ViewMapping::pointAt(int sx, int sy) const {
    if (zoom_ == 1.0) {
        return PicturePoint{double(sx), double(sy), false};
    }
    const double x = toPicture(sx);
    const double y = toPicture(sy);
    if (zoomedIn()) {
        return PicturePoint{x, y, true};
    }
    // At zoom 0.5 screen pixel 3 is position 6.5, a tie that goes to pixel 6.
    return PicturePoint{double(holdingPixel(x)), double(holdingPixel(y)), false};
}

QSize ViewMapping::screenSize(QSize pictureSize) const {
    return QSize(clampedInt(std::ceil(pictureSize.width() * zoom_)),
                 clampedInt(std::ceil(pictureSize.height() * zoom_)));
}

QRect ViewMapping::sourceFor(const QRect& exposed, QSize pictureSize) const {
    // Screen pixels exposed.left() .. exposed.right() cover picture
    // coordinates left / z .. (right + 1) / z, pixel k spanning k .. k + 1.
    const int left = clampedInt(std::floor(exposed.left() / zoom_));
    const int top = clampedInt(std::floor(exposed.top() / zoom_));
    // QRect's right() is the last pixel inside, hence the one added here and taken off below. At
    // zoom 2, screen pixels 3 to 6 give left 1 and right 4, which is picture pixels 1 to 3.
    const int right = clampedInt(std::ceil((double(exposed.right()) + 1.0) / zoom_));
    const int bottom = clampedInt(std::ceil((double(exposed.bottom()) + 1.0) / zoom_));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))
        .intersected(QRect(QPoint(0, 0), pictureSize));
}

QRectF ViewMapping::screenRectOf(const QRect& source) const {
    return QRectF(source.x() * zoom_, source.y() * zoom_, source.width() * zoom_,
                  source.height() * zoom_);
}

double ViewMapping::wheelZoomed(double zoom, double notches) {
    return zoom * std::pow(kWheelStep, notches);
}

// The result is not held to the zoom limits; setZoom() does that. An empty size gives 1.0 and
// avoids dividing by zero.
double ViewMapping::fitZoom(QSize viewport, QSize pictureSize) {
    if (pictureSize.isEmpty() || viewport.isEmpty()) {
        return 1.0;
    }
    return std::min(double(viewport.width()) / pictureSize.width(),
                    double(viewport.height()) / pictureSize.height());
}

double ViewMapping::anchoredScroll(double scroll, double anchor, double oldZoom, double newZoom) {
    // With scroll 100, anchor 50 and a zoom going from 1 to 2, the point at 150 moves to 300, so
    // the scroll becomes 250.
    return (scroll + anchor) * newZoom / oldZoom - anchor;
}
