/*
 * Draws numbered crosses on a picture and takes them off again by copying the pixels under each
 * one into a strip slot first. The clipping helper works out which part of a patch exists on both
 * sides; save and restore copy that part, and place and lift apply them to one marker. The
 * record's list works as a stack: a patch contains whatever was drawn before it, so markers come
 * off last first and go back in order, with a newly saved patch each. The shape class works out
 * the same pixels as bit masks without touching a canvas.
 */
#include "workspace/markers.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/native_pixels.h"
#include "workspace/working_state.h"

using namespace markers;

PatchCopy markerPatchCopy(std::int64_t x, std::int64_t y, std::int64_t s, QSize picture,
                          QSize strip) {
    // The patch's own corner on the picture, which is negative for a centre within 10 pixels of
    // the left or top edge.
    const std::int64_t left = x - kCentreInset;
    const std::int64_t top = y - kCentreInset;
    // The columns u and rows v of the patch (0..25, end excluded) that lie
    // inside the picture at (left + u, top + v) and inside the strip at
    // (s + u, v).
    const std::int64_t u0 = std::max({std::int64_t(0), -left, -s});
    // For example, x = 3 and s = 25 on a large picture give left = -7, so u runs from 7 to 25:
    // columns 0 to 18 of the picture pair with columns 32 to 50 of the strip.
    const std::int64_t u1 =
        std::min({std::int64_t(kPatchSize), picture.width() - left, strip.width() - s});
    // Slots lie side by side in a single row, so v needs no slot offset.
    const std::int64_t v0 = std::max(std::int64_t(0), -top);
    const std::int64_t v1 =
        std::min({std::int64_t(kPatchSize), picture.height() - top, std::int64_t(strip.height())});
    // Also reached when the strip has no size or the slot starts past its right edge, so callers
    // can treat an empty result as nothing to copy.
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
    // Lifting leaves the canvas with no clip at all rather than an earlier one, so two of these
    // must not be nested on one canvas.
    ~ScopedClip() { canvas_.setClipRect(std::nullopt); }
    // A copy would lift the clip when it is destroyed, while the original still relies on it.
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

private:
    Canvas& canvas_;
};

}  // namespace

namespace {

// Whether two pictures store their pixels the same way, so that a copy
// between them copies the stored values.
bool sameStorage(const Bitmap& a, const Bitmap& b) {
    const QImage& ia = a.image();
    const QImage& ib = b.image();
    // The same index stands for different colours under different palettes, so indexed pictures
    // must also agree on their colour table.
    return ia.format() == ib.format() &&
           (!NativePixels::isIndexed(ia.format()) || ia.colorTable() == ib.colorTable());
}

bool contains(const TRect& outer, const TRect& inner) {
    return outer.Left <= inner.Left && outer.Top <= inner.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

// Right and bottom edges are exclusive: neighbouring slots 0 to 25 and 25 to 50 do not intersect,
// so saving one leaves the other's area listed.
bool intersects(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Bounds the count before it drives the 1-based loops over pointPixels; a negative count gives no
// points.
int pointsHeld(const WorkingState& state) {
    return std::clamp(state.pointCount, 0, WorkingState::kMaxPoints);
}

}  // namespace

// Rebuilds the list alone, without reading or copying a pixel. Slots follow from the numbers: row
// 3 gets offset 50, and so does point 3 in its own strip.
void MarkerRecord::assumeDrawn(std::span<const CalMarkerEntry> calibration,
                               const WorkingState& state) {
    drawn.clear();
    for (const CalMarkerEntry& e : calibration) {
        drawn.push_back(
            DrawnMarker{MarkerKind::Calibration, e.row, e.x, e.y, kPatchSize * (e.row - 1)});
    }
    const int count = pointsHeld(state);
    for (int i = 1; i <= count; ++i) {
        const TPoint p = state.pointPixels[std::size_t(i)];
        drawn.push_back(DrawnMarker{MarkerKind::Point, i, p.X, p.Y, kPatchSize * (i - 1)});
    }
}

std::vector<DrawnMarker> MarkerRecord::calibrationMarkersDrawn() const {
    std::vector<DrawnMarker> out;
    for (const DrawnMarker& m : drawn) {
        if (m.kind == MarkerKind::Calibration) {
            out.push_back(m);
        }
    }
    // The list is in drawing order, which need not be row order when calibration markers were
    // drawn one at a time.
    std::stable_sort(out.begin(), out.end(),
                     [](const DrawnMarker& a, const DrawnMarker& b) { return a.n < b.n; });
    return out;
}

MarkerPainter::MarkerPainter(Bitmap& picture, Bitmap& pointStrip, Bitmap& calStrip,
                             MarkerRecord& record, WorkingState& state, bool pointMarkersShown,
                             bool calMarkersShown)
    : picture_(picture), pointStrip_(pointStrip), calStrip_(calStrip), record_(record),
      state_(state), pointMarkersShown_(pointMarkersShown), calMarkersShown_(calMarkersShown) {}

PatchCopy MarkerPainter::save(Bitmap& strip, ExactPatches& exact, QSize fullStripSize, int x, int y,
                              int s) {
    // A strip not yet created has no size and would clip every patch away, so the size it is about
    // to get is used instead.
    const QSize stripSize = strip.Empty() ? fullStripSize : QSize(strip.Width(), strip.Height());
    const PatchCopy copy =
        markerPatchCopy(x, y, s, QSize(picture_.Width(), picture_.Height()), stripSize);
    // Leaves before anything is allocated or overwritten: a marker wholly off the picture creates
    // no strip.
    if (copy.isEmpty()) {
        return copy;
    }
    // A strip holds no picture until the first patch is saved into it.
    if (strip.Empty()) {
        strip.SetSize(fullStripSize.width(), fullStripSize.height());
    }
    // The exact copies start again when the strip was replaced since they
    // were saved, or the picture stores its pixels another way now.
    if (exact.pixels.Empty() || exact.stripKey != strip.image().cacheKey() ||
        exact.pixels.Width() != strip.Width() || exact.pixels.Height() != strip.Height() ||
        !sameStorage(exact.pixels, picture_)) {
        exact.pixels = Bitmap::blankLike(picture_, strip.Width(), strip.Height());
        // The new bitmap holds none of the earlier patches, so their areas must not be offered to
        // restore.
        exact.areas.clear();
    }
    strip.canvas().CopyRect(copy.slot, picture_, copy.patch);
    exact.pixels.canvas().CopyRect(copy.slot, picture_, copy.patch);
    // A new patch may cover less of the slot than the old one. If columns 0 to 25 were saved
    // before and only 7 to 25 now, columns 0 to 7 are left over from another marker, so the old
    // area is dropped whole.
    std::erase_if(exact.areas, [&](const TRect& r) { return intersects(r, copy.slot); });
    exact.areas.push_back(copy.slot);
    // Drawing into a QImage changes its cache key, so the key is read after the copy. Taken
    // earlier, it would not match at the next save or restore and the exact pixels would be
    // discarded.
    exact.stripKey = strip.image().cacheKey();
    return copy;
}

// Works out the rectangles again instead of storing them, so x, y, s and the picture's size must
// be the ones used for the save. A strip without a picture gives an empty copy and leaves the
// picture alone.
PatchCopy MarkerPainter::restore(const Bitmap& strip, const ExactPatches& exact, int x, int y,
                                 int s) {
    const PatchCopy copy = markerPatchCopy(x, y, s, QSize(picture_.Width(), picture_.Height()),
                                           QSize(strip.Width(), strip.Height()));
    if (copy.isEmpty()) {
        return copy;
    }
    // One saved area must cover the whole slot part; otherwise some of the pixels put back could
    // belong to no saved patch. If any condition fails, the patch comes from the strip's colours.
    const bool exactCopyHeld = !exact.pixels.Empty() &&
                               exact.stripKey == strip.image().cacheKey() &&
                               sameStorage(exact.pixels, picture_) &&
                               std::any_of(exact.areas.begin(), exact.areas.end(),
                                           [&](const TRect& r) { return contains(r, copy.slot); });
    picture_.canvas().CopyRect(copy.patch, exactCopyHeld ? exact.pixels : strip, copy.slot);
    return copy;
}

void paintMarker(Canvas& canvas, const TRect& clip, int x, int y, const QString& label) {
    // Only the saved part of the patch can be put back, so nothing may be
    // drawn outside it: the font's glyphs reach past the patch for labels
    // such as "100".
    const ScopedClip clipped(canvas, clip);
    canvas.TextOut(x + kLabelOffset, y + kLabelOffset, label);
    // The pen and font colours are the caller's to set beforehand; the width is set here so that
    // each stroke is one pixel thick, as MarkerShape assumes.
    canvas.PenWidth = 1;
    // Lines leave out their end point: each stroke covers centre - 5 to
    // centre + 4.
    canvas.MoveTo(x - kCrossArm, y);
    canvas.LineTo(x + kCrossArm, y);
    canvas.MoveTo(x, y - kCrossArm);
    canvas.LineTo(x, y + kCrossArm);
}

std::optional<MarkerShape> MarkerShape::of(QStringView label, int width) {
    using Mask = Canvas::LabelMask;
    // The upper limit keeps a row within 64 bits, and the lower one leaves room for the whole
    // cross and the label's corner.
    width = std::clamp(width, kPatchSize, kWideMarkerWidth);
    // The label's corner in the area: only its first pixels lie inside.
    constexpr int corner = kCentreInset + kLabelOffset;
    Mask mask;
    if (!Canvas::labelMask(label, width - corner, mask)) {
        return std::nullopt;
    }
    MarkerShape shape;
    shape.width_ = width;
    // Shifting a 64-bit value by 64 is undefined, so the full width gets its mask directly. A
    // width of 25 sets bits 0 to 24.
    const std::uint64_t row = width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
    // In paintMarker's order, later over earlier, each clipped to the
    // area: the label's box, its glyphs, then the two strokes.
    static_assert(corner >= Mask::kLeft, "the mask's left margin lies inside the patch");
    // With the corner at 12, a 25-pixel patch leaves at most 13 columns for the box, bits 12 to
    // 24, and a 64-pixel one at most 52, so the shift below stays under 64.
    const int boxWidth = std::min(mask.box.width(), width - corner);
    const std::uint64_t box =
        boxWidth <= 0 ? 0 : row & (((std::uint64_t{1} << boxWidth) - 1) << corner);
    for (int y = 0; y < kPatchSize; ++y) {
        const int v = y - corner;
        const std::uint64_t boxRow = v >= 0 && v < mask.box.height() ? box : 0;
        // The mask starts kTop rows above the label's corner, so ink can appear in rows where the
        // box does not. That is why ink and box are tested separately.
        const int m = v + Mask::kTop;
        // Moves mask column kLeft onto column 12, the label's corner, and cuts off what falls
        // beyond the area's right edge.
        const std::uint64_t ink =
            m >= 0 && m < Mask::kRows ? row & (mask.ink[std::size_t(m)] << (corner - Mask::kLeft))
                                      : 0;
        // Marker bits are also covered bits, here and for the strokes below. at() relies on this:
        // covered without marker means the brush.
        shape.covered_[std::size_t(y)] = boxRow | ink;
        shape.marker_[std::size_t(y)] = ink;
    }
    // The strokes run centre - kCrossArm to centre + kCrossArm - 1.
    const std::uint64_t stroke = ((std::uint64_t{1} << (2 * kCrossArm)) - 1)
                                 << (kCentreInset - kCrossArm);
    const std::uint64_t centreColumn = std::uint64_t{1} << kCentreInset;
    shape.covered_[std::size_t(kCentreInset)] |= stroke;
    shape.marker_[std::size_t(kCentreInset)] |= stroke;
    for (int y = kCentreInset - kCrossArm; y < kCentreInset + kCrossArm; ++y) {
        shape.covered_[std::size_t(y)] |= centreColumn;
        shape.marker_[std::size_t(y)] |= centreColumn;
    }
    return shape;
}

// Builds the digits backwards from the end of a fixed buffer. The longest text, C-2147483648,
// takes 12 of its 16 characters.
std::optional<MarkerShape> MarkerShape::of(MarkerKind kind, int n) {
    // markerLabel's text, written here: a paint asks for every marker's.
    std::array<char16_t, 16> text{};
    std::size_t end = text.size();
    // Negating in 64 bits lets the smallest int through: -2147483648 becomes 2147483648, which
    // fits the unsigned type.
    auto magnitude = std::uint32_t(n < 0 ? -std::int64_t(n) : std::int64_t(n));
    // The body runs once even for zero, which gives the text "0".
    do {
        text[--end] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (n < 0) {
        text[--end] = u'-';
    }
    // Written last so that it stands before the sign, matching markerLabel.
    if (kind == MarkerKind::Calibration) {
        text[--end] = u'C';
    }
    return of(QStringView(text.data() + end, qsizetype(text.size() - end)), markerWidth(kind, n));
}

QString markerLabel(MarkerKind kind, int n) {
    return kind == MarkerKind::Point ? QString::number(n)
                                     : QStringLiteral("C") + QString::number(n);
}

// The save must come before the painting, or the patch would contain the marker itself. It also
// happens for a hidden marker, so the slot then holds the background under that marker.
void MarkerPainter::place(const DrawnMarker& m, bool visible) {
    const bool point = m.kind == MarkerKind::Point;
    const PatchCopy copy = point ? save(pointStrip_, record_.pointPatches,
                                        QSize(kPointStripWidth, kStripHeight), m.x, m.y, m.slot)
                                 : save(calStrip_, record_.calPatches,
                                        QSize(kCalStripWidth, kStripHeight), m.x, m.y, m.slot);
    (point ? state_.pointPatchRect : state_.calPatchRect) = copy.patch;
    (point ? state_.pointSlotRect : state_.calSlotRect) = copy.slot;
    // A marker listed with this slot has just lost its patch: it can no
    // longer come off.
    std::erase_if(record_.drawn,
                  [&](const DrawnMarker& d) { return d.kind == m.kind && d.slot == m.slot; });
    // An unpainted marker stays off the list; otherwise a later lift would copy a patch over
    // pixels it never covered.
    if (!visible || copy.isEmpty()) {
        return;
    }
    if (point) {
        paintMarker(picture_.canvas(), copy.patch, m.x, m.y, markerLabel(m.kind, m.n));
    } else {
        Canvas& canvas = picture_.canvas();
        canvas.PenColor = state_.calMarkerColor;
        canvas.FontColor = state_.calMarkerColor;
        paintMarker(canvas, copy.patch, m.x, m.y, markerLabel(m.kind, m.n));
        // Point markers draw in whatever colour the picture holds, so it must
        // be theirs again.
        canvas.PenColor = state_.pointMarkerColor;
        canvas.FontColor = state_.pointMarkerColor;
    }
    // Listed last because it now lies on top of the markers before it.
    record_.drawn.push_back(m);
}

// Gives the right pixels only while no later marker overlaps this one, so callers take the later
// ones off first. The record is left to the caller too.
void MarkerPainter::lift(const DrawnMarker& m) {
    const bool point = m.kind == MarkerKind::Point;
    const PatchCopy copy = point ? restore(pointStrip_, record_.pointPatches, m.x, m.y, m.slot)
                                 : restore(calStrip_, record_.calPatches, m.x, m.y, m.slot);
    (point ? state_.pointPatchRect : state_.calPatchRect) = copy.patch;
    (point ? state_.pointSlotRect : state_.calSlotRect) = copy.slot;
}

std::vector<DrawnMarker> MarkerPainter::takeOffFrom(std::size_t first) {
    std::vector<DrawnMarker>& drawn = record_.drawn;
    // A position past the end becomes the end, and nothing is taken off.
    first = std::min(first, drawn.size());
    std::vector<DrawnMarker> later(drawn.begin() + std::ptrdiff_t(first), drawn.end());
    drawn.resize(first);
    // If B was drawn over A, B's patch contains part of A. Putting A back first and B second would
    // leave that part of A on the picture.
    for (auto it = later.rbegin(); it != later.rend(); ++it) {
        lift(*it);
    }
    return later;
}

// The marker is looked up by kind and slot. The given centre matters only when none is listed;
// otherwise the recorded centre is used, since that is where the patch was saved.
void MarkerPainter::erase(MarkerKind kind, int x, int y, int s) {
    const bool point = kind == MarkerKind::Point;
    const std::vector<DrawnMarker>& drawn = record_.drawn;
    const auto found = std::find_if(drawn.begin(), drawn.end(), [&](const DrawnMarker& d) {
        return d.kind == kind && d.slot == s;
    });
    if (found == drawn.end()) {
        // Nothing of it is on the picture; the rectangles still say where its
        // patch lies.
        const Bitmap& strip = point ? pointStrip_ : calStrip_;
        const PatchCopy copy = markerPatchCopy(x, y, s, QSize(picture_.Width(), picture_.Height()),
                                               QSize(strip.Width(), strip.Height()));
        (point ? state_.pointPatchRect : state_.calPatchRect) = copy.patch;
        (point ? state_.pointSlotRect : state_.calSlotRect) = copy.slot;
        return;
    }
    const std::size_t at = std::size_t(found - drawn.begin());
    const std::vector<DrawnMarker> later = takeOffFrom(at + 1);
    // With the later markers gone, the one to erase is the last in the list and can be lifted
    // directly.
    const DrawnMarker marker = record_.drawn.back();
    record_.drawn.pop_back();
    lift(marker);
    // Placing them saves their patches afresh, without the erased marker in them. They were on the
    // picture before, so they return whatever the shown switches say.
    for (const DrawnMarker& m : later) {
        place(m, true);
    }
    // The rectangles are those of the marker taken off, whatever was drawn
    // again after it.
    const Bitmap& strip = point ? pointStrip_ : calStrip_;
    const PatchCopy copy =
        markerPatchCopy(marker.x, marker.y, marker.slot, QSize(picture_.Width(), picture_.Height()),
                        QSize(strip.Width(), strip.Height()));
    (point ? state_.pointPatchRect : state_.calPatchRect) = copy.patch;
    (point ? state_.pointSlotRect : state_.calSlotRect) = copy.slot;
}

// The calibration list must not be the record's own vector, because the first step empties that
// one.
void MarkerPainter::redraw(const std::vector<DrawnMarker>& calibration, bool points) {
    takeOffFrom(0);
    if (calMarkersShown_) {
        for (const DrawnMarker& m : calibration) {
            place(m, true);
        }
    }
    if (points && pointMarkersShown_) {
        const int count = pointsHeld(state_);
        for (int i = 1; i <= count; ++i) {
            const TPoint p = state_.pointPixels[std::size_t(i)];
            // A point whose slot lies past the strip's right edge gets an empty copy, so place
            // neither paints nor lists it.
            place(DrawnMarker{MarkerKind::Point, i, p.X, p.Y, kPatchSize * (i - 1)}, true);
        }
    }
}

void MarkerPainter::drawPointMarker(int x, int y, int n, int s) {
    // The switch decides only about painting; the patch is saved either way.
    place(DrawnMarker{MarkerKind::Point, n, x, y, s}, pointMarkersShown_);
}

void MarkerPainter::erasePointMarker(int x, int y, int s) {
    erase(MarkerKind::Point, x, y, s);
}

void MarkerPainter::drawCalMarker(int x, int y, int n, int s) {
    place(DrawnMarker{MarkerKind::Calibration, n, x, y, s}, calMarkersShown_);
}

void MarkerPainter::eraseCalMarker(int x, int y, int s) {
    erase(MarkerKind::Calibration, x, y, s);
}

void MarkerPainter::hideAllPointMarkers() {
    // The argument is a copy made before redraw empties the record. It holds the calibration
    // markers on the picture, not every row that was ever drawn.
    redraw(record_.calibrationMarkersDrawn(), false);
}

void MarkerPainter::showAllPointMarkers() {
    redraw(record_.calibrationMarkersDrawn(), true);
}

void MarkerPainter::hideAllCalMarkers() {
    // Points are drawn again from the working state rather than from the old list, and only if
    // they are shown.
    redraw({}, true);
}

void MarkerPainter::showAllCalMarkers(std::span<const CalMarkerEntry> entries) {
    std::vector<DrawnMarker> calibration;
    for (const CalMarkerEntry& e : entries) {
        calibration.push_back(
            DrawnMarker{MarkerKind::Calibration, e.row, e.x, e.y, kPatchSize * (e.row - 1)});
    }
    redraw(calibration, true);
}

void MarkerPainter::redrawPointsFrom(int first) {
    const std::vector<DrawnMarker>& drawn = record_.drawn;
    // Finds the earliest drawn point to be replaced. If there is none, the position is the list's
    // end: nothing is lifted, and only the last step adds points.
    const auto from = std::find_if(drawn.begin(), drawn.end(), [&](const DrawnMarker& d) {
        return d.kind == MarkerKind::Point && d.n >= first;
    });
    const std::vector<DrawnMarker> lifted = takeOffFrom(std::size_t(from - drawn.begin()));
    const int count = pointsHeld(state_);
    int next = std::max(first, 1);
    // Draws the points not yet placed up to the given number and remembers where it stopped, so no
    // point is placed twice even if the old markers were not in number order.
    const auto placeThrough = [&](int last) {
        for (; next <= std::min(last, count); ++next) {
            const TPoint p = state_.pointPixels[std::size_t(next)];
            place(DrawnMarker{MarkerKind::Point, next, p.X, p.Y, kPatchSize * (next - 1)},
                  pointMarkersShown_);
        }
    };
    // For first = 3, old markers 3, C1, 4 and a new count of 5, this draws 3, C1, 4, and the
    // closing call adds 5. With a new count of 3, the turn of old marker 4 draws nothing.
    for (const DrawnMarker& m : lifted) {
        if (m.kind == MarkerKind::Point && m.n >= first) {
            placeThrough(m.n);
        } else {
            // Calibration markers and lower-numbered points were lifted only because they lay
            // later in the order, so they go back unchanged.
            place(m, true);
        }
    }
    placeThrough(count);
}
