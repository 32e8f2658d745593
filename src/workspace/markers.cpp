#include "workspace/markers.h"

#include <QString>

#include <algorithm>
#include <optional>

#include "workspace/working_state.h"

using namespace markers;

PatchCopy markerPatchCopy(std::int64_t x, std::int64_t y, std::int64_t s, QSize picture,
                          QSize strip) {
    const std::int64_t left = x - kCentreInset;
    const std::int64_t top = y - kCentreInset;
    // The columns u and rows v of the patch (0..25, end excluded) that lie
    // inside the picture at (left + u, top + v) and inside the strip at
    // (s + u, v).
    const std::int64_t u0 = std::max({std::int64_t(0), -left, -s});
    const std::int64_t u1 =
        std::min({std::int64_t(kPatchSize), picture.width() - left, strip.width() - s});
    const std::int64_t v0 = std::max(std::int64_t(0), -top);
    const std::int64_t v1 =
        std::min({std::int64_t(kPatchSize), picture.height() - top, std::int64_t(strip.height())});
    if (u0 >= u1 || v0 >= v1) {
        return {};
    }
    // Every corner now lies inside one of the pictures, so it fits 32 bits.
    return PatchCopy{
        TRect{std::int32_t(left + u0), std::int32_t(top + v0), std::int32_t(left + u1),
              std::int32_t(top + v1)},
        TRect{std::int32_t(s + u0), std::int32_t(v0), std::int32_t(s + u1), std::int32_t(v1)},
    };
}

namespace {

// Clips a canvas for as long as it lives, and lifts the clip afterwards even
// when drawing throws.
class ScopedClip final {
public:
    ScopedClip(Canvas& canvas, const TRect& rect) : canvas_(canvas) { canvas_.setClipRect(rect); }
    ~ScopedClip() { canvas_.setClipRect(std::nullopt); }
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

private:
    Canvas& canvas_;
};

}  // namespace

MarkerPainter::MarkerPainter(Bitmap& picture, Bitmap& pointStrip, Bitmap& calStrip,
                             WorkingState& state, bool pointMarkersShown, bool calMarkersShown)
    : picture_(picture), pointStrip_(pointStrip), calStrip_(calStrip), state_(state),
      pointMarkersShown_(pointMarkersShown), calMarkersShown_(calMarkersShown) {}

PatchCopy MarkerPainter::save(Bitmap& strip, QSize fullStripSize, int x, int y, int s) {
    const QSize stripSize = strip.Empty() ? fullStripSize : QSize(strip.Width(), strip.Height());
    const PatchCopy copy =
        markerPatchCopy(x, y, s, QSize(picture_.Width(), picture_.Height()), stripSize);
    if (copy.isEmpty()) {
        return copy;
    }
    // A strip holds no picture until the first patch is saved into it.
    if (strip.Empty()) {
        strip.SetSize(fullStripSize.width(), fullStripSize.height());
    }
    strip.canvas().CopyRect(copy.slot, picture_, copy.patch);
    return copy;
}

PatchCopy MarkerPainter::restore(const Bitmap& strip, int x, int y, int s) {
    const PatchCopy copy = markerPatchCopy(x, y, s, QSize(picture_.Width(), picture_.Height()),
                                           QSize(strip.Width(), strip.Height()));
    if (!copy.isEmpty()) {
        picture_.canvas().CopyRect(copy.patch, strip, copy.slot);
    }
    return copy;
}

void MarkerPainter::drawMarker(const TRect& clip, int x, int y, const QString& label) {
    // Only the saved part of the patch can be put back, so nothing may be
    // drawn outside it: the font's glyphs reach past the patch for labels
    // such as "100".
    Canvas& canvas = picture_.canvas();
    const ScopedClip clipped(canvas, clip);
    canvas.TextOut(x + kLabelOffset, y + kLabelOffset, label);
    canvas.PenWidth = 1;
    // Lines leave out their end point: each stroke covers centre - 5 to
    // centre + 4.
    canvas.MoveTo(x - kCrossArm, y);
    canvas.LineTo(x + kCrossArm, y);
    canvas.MoveTo(x, y - kCrossArm);
    canvas.LineTo(x, y + kCrossArm);
}

void MarkerPainter::drawPointMarker(int x, int y, int n, int s) {
    const PatchCopy copy = save(pointStrip_, QSize(kPointStripWidth, kStripHeight), x, y, s);
    state_.pointPatchRect = copy.patch;
    state_.pointSlotRect = copy.slot;
    if (pointMarkersShown_ && !copy.isEmpty()) {
        drawMarker(copy.patch, x, y, QString::number(n));
    }
}

void MarkerPainter::erasePointMarker(int x, int y, int s) {
    const PatchCopy copy = restore(pointStrip_, x, y, s);
    state_.pointPatchRect = copy.patch;
    state_.pointSlotRect = copy.slot;
}

void MarkerPainter::drawCalMarker(int x, int y, int n, int s) {
    const PatchCopy copy = save(calStrip_, QSize(kCalStripWidth, kStripHeight), x, y, s);
    state_.calPatchRect = copy.patch;
    state_.calSlotRect = copy.slot;
    if (calMarkersShown_ && !copy.isEmpty()) {
        Canvas& canvas = picture_.canvas();
        canvas.PenColor = state_.calMarkerColor;
        canvas.FontColor = state_.calMarkerColor;
        drawMarker(copy.patch, x, y, QStringLiteral("C") + QString::number(n));
        // Point markers draw in whatever colour the picture holds, so it must
        // be theirs again.
        canvas.PenColor = state_.pointMarkerColor;
        canvas.FontColor = state_.pointMarkerColor;
    }
}

void MarkerPainter::eraseCalMarker(int x, int y, int s) {
    const PatchCopy copy = restore(calStrip_, x, y, s);
    state_.calPatchRect = copy.patch;
    state_.calSlotRect = copy.slot;
}

namespace {

int pointsHeld(const WorkingState& state) {
    return std::clamp(state.pointCount, 0, WorkingState::kMaxPoints);
}

}  // namespace

void MarkerPainter::hideAllPointMarkers() {
    for (int i = pointsHeld(state_); i >= 1; --i) {
        const TPoint p = state_.pointPixels[std::size_t(i)];
        erasePointMarker(p.X, p.Y, kPatchSize * (i - 1));
    }
}

void MarkerPainter::showAllPointMarkers() {
    const int count = pointsHeld(state_);
    for (int i = 1; i <= count; ++i) {
        const TPoint p = state_.pointPixels[std::size_t(i)];
        drawPointMarker(p.X, p.Y, i, kPatchSize * (i - 1));
    }
}

void MarkerPainter::hideAllCalMarkers(std::span<const CalMarkerEntry> entries) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        eraseCalMarker(it->x, it->y, kPatchSize * (it->row - 1));
    }
}

void MarkerPainter::showAllCalMarkers(std::span<const CalMarkerEntry> entries) {
    for (const CalMarkerEntry& e : entries) {
        drawCalMarker(e.x, e.y, e.row, kPatchSize * (e.row - 1));
    }
}
