#include "workspace/magnifier.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/bitmap.h"

namespace Magnifier {

namespace {

// Truncates toward zero into the 32-bit range. Casting a double that does not
// fit (or a NaN) to int is undefined, and a huge client area or a stray
// magnification must not get that far.
std::int32_t truncated(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return std::int32_t(std::clamp(std::trunc(v), lo, hi));
}

std::int32_t rounded(double v) {
    return truncated(std::floor(v + 0.5));
}

}  // namespace

Step plan(double x, double y, int pictureWidth, int pictureHeight, int clientWidth,
          int clientHeight, double magnification) {
    Step step;
    const double X = x + 1.0;
    const double Y = y + 1.0;
    // The client size is halved in whole pixels first, then divided.
    const int halfClientWidth = clientWidth / 2;
    const int halfClientHeight = clientHeight / 2;
    step.halfWidth = halfClientWidth / magnification;
    step.halfHeight = halfClientHeight / magnification;
    if (X < pictureWidth && Y < pictureHeight) {
        step.copies = true;
        step.clearFirst = X - step.halfWidth < 0 || Y - step.halfHeight < 0 ||
                          X + step.halfWidth > pictureWidth || Y + step.halfHeight > pictureHeight;
        step.source = TRect{truncated(X - step.halfWidth), truncated(Y - step.halfHeight),
                            truncated(X + step.halfWidth), truncated(Y + step.halfHeight)};
        step.dest = TRect{0, 0, clientWidth, clientHeight};
    }
    return step;
}

bool pictureAt(const TRect& source, const TRect& dest, int mx, int my, double& x, double& y) {
    if (source.isEmpty() || dest.isEmpty()) {
        return false;
    }
    // Picture pixel k spans k .. k + 1 in the stretch, so its centre is at
    // k + 0.5: the copy maps the magnifier pixel's centre back there.
    const double scaleX = (double(source.Right) - source.Left) / (double(dest.Right) - dest.Left);
    const double scaleY = (double(source.Bottom) - source.Top) / (double(dest.Bottom) - dest.Top);
    x = source.Left + (double(mx) + 0.5 - dest.Left) * scaleX - 0.5;
    y = source.Top + (double(my) + 0.5 - dest.Top) * scaleY - 0.5;
    return true;
}

void copyStretched(Bitmap& surface, const TRect& dest, const Bitmap& picture, const TRect& source) {
    if (surface.Empty() || picture.Empty() || dest.isEmpty() || source.isEmpty()) {
        return;
    }
    // The part of the source square inside the picture, in 64 bits so that
    // no sum of two edges can overflow.
    const std::int64_t left = std::max<std::int64_t>(source.Left, 0);
    const std::int64_t top = std::max<std::int64_t>(source.Top, 0);
    const std::int64_t right = std::min<std::int64_t>(source.Right, picture.Width());
    const std::int64_t bottom = std::min<std::int64_t>(source.Bottom, picture.Height());
    if (right <= left || bottom <= top) {
        return;
    }
    // Where that part lands in the stretch of the whole square. The canvas
    // is told exactly which part to copy where, so nothing depends on how it
    // treats a source rectangle reaching beyond its picture.
    const double scaleX = (double(dest.Right) - dest.Left) / (double(source.Right) - source.Left);
    const double scaleY = (double(dest.Bottom) - dest.Top) / (double(source.Bottom) - source.Top);
    const TRect part{std::int32_t(left), std::int32_t(top), std::int32_t(right),
                     std::int32_t(bottom)};
    const TRect onto{rounded(dest.Left + double(left - source.Left) * scaleX),
                     rounded(dest.Top + double(top - source.Top) * scaleY),
                     rounded(dest.Left + double(right - source.Left) * scaleX),
                     rounded(dest.Top + double(bottom - source.Top) * scaleY)};
    if (onto.isEmpty()) {
        return;
    }
    surface.canvas().CopyRect(onto, picture, part);
}

void drawCrosshair(Bitmap& surface, int clientWidth, int clientHeight, TColor color, int width) {
    // Both arms are axis-aligned, so each is a filled bar: exact to the
    // pixel, end points left out by the excluded right and bottom edges, and
    // a wide pen centred on the arm as a line would be.
    const int cx = clientWidth / 2;
    const int cy = clientHeight / 2;
    const int w = std::max(width, 1);
    const int before = w / 2;
    Canvas& canvas = surface.canvas();
    canvas.FillRect(TRect{cx - kCrosshairArm, cy - before, cx + kCrosshairArm, cy - before + w},
                    color);
    canvas.FillRect(TRect{cx - before, cy - kCrosshairArm, cx - before + w, cy + kCrosshairArm},
                    color);
}

}  // namespace Magnifier
