#pragma once

#include <QRect>

#include <optional>

class QPainter;

// The pixels a painter would write, when it writes straight into a 32-bit
// image (a window's backing store) with no more than a whole-pixel shift,
// may paint at most one rectangle there and has the image's pixel ratio
// of 1. A paint that fills its part itself, row by row, then costs what it
// writes: QPainter::drawImage hands all but the smallest copies to Qt's
// thread pool, which costs far more than a patch's pixels.
struct DirectPixels {
    QRect target;             // the part of the exposed rectangle it may paint
    unsigned char* first = nullptr;  // that part's top left pixel
    qsizetype stride = 0;     // bytes from one row to the next
};

// The direct pixels for `exposed` (in the painter's own coordinates), or
// nothing when the painter does not allow it. A result with an empty target
// means there is nothing to paint.
std::optional<DirectPixels> directPixels(QPainter& painter, const QRect& exposed);
