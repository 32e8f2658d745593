#pragma once

#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/bitmap.h"
#include "platform/point_limits.h"
#include "platform/types.h"

struct WorkingState;

// Sizes of a marker's saved background and of the two strips that hold them.
namespace markers {
constexpr int kPatchSize = PointLimits::kSlotWidth;
// The marker's centre lies this many pixels from the patch's left and top edges.
constexpr int kCentreInset = 10;
// Half the length of each stroke of the cross.
constexpr int kCrossArm = 5;
// The label's top-left corner, relative to the centre.
constexpr int kLabelOffset = 2;
constexpr int kStripHeight = kPatchSize;
constexpr int kPointStripWidth = PointLimits::kStripSlots * kPatchSize;  // one slot per classic table row
constexpr int kCalStripWidth = 3 * kPatchSize;      // one slot per calibration point
// A point past the strips' slots has no patch saved, and its marker is this
// wide (as high as the others), so that its number shows whole: the first
// hundred keep the classic patch, whose label box holds two digits.
constexpr int kWideMarkerWidth = 64;
}  // namespace markers

// The part of a marker's patch that can be copied between the picture and a
// strip slot: `patch` on the picture and `slot` on the strip cover the same
// pixels of the 25 x 25 patch, and lie inside their pictures. Both are empty
// when no part of the patch lies inside both pictures.
struct PatchCopy {
    TRect patch;
    TRect slot;
    bool isEmpty() const { return patch.isEmpty(); }
};

// The copy for a marker at (x, y) saved in the slot at x offset `s`, on a
// picture and a strip of the given sizes. Computed in 64 bits, so a centre
// anywhere in the 32-bit range is safe.
PatchCopy markerPatchCopy(std::int64_t x, std::int64_t y, std::int64_t s, QSize picture,
                          QSize strip);

// One calibration marker to draw or erase together with others: its row of
// the calibration table (1..3, which is also its label number and gives its
// slot 25 x (row - 1)) and its centre.
struct CalMarkerEntry {
    int row = 0;
    int x = 0;
    int y = 0;
};

enum class MarkerKind { Point, Calibration };

// How wide the marker of point (or calibration point) n is: its patch, or
// for a point past the strips' slots the wider area its number needs.
constexpr int markerWidth(MarkerKind kind, int n) {
    return kind == MarkerKind::Point && n > PointLimits::kStripSlots ? markers::kWideMarkerWidth
                                                                     : markers::kPatchSize;
}

// Draws one numbered cross centred on (x, y) in the canvas's pen and font
// colours, everything clipped to `clip` (a marker's saved patch, or the part
// of it being painted): the label's box at (x + 2, y + 2) and the two
// strokes centre - 5 to centre + 4. The same call draws every marker on
// the screen and into files, so both get the same pixels.
void paintMarker(Canvas& canvas, const TRect& clip, int x, int y, const QString& label);
// The label of point n or of calibration point n.
QString markerLabel(MarkerKind kind, int n);

// The pixels of its patch that paintMarker writes for a marker, found
// without drawing it: a view that shows only some of the picture's pixels
// (zoomed out) asks for those alone, rather than drawing every marker whole.
class MarkerShape final {
public:
    enum class Cover : std::uint8_t {
        None,    // the pixel under the marker shows
        Marker,  // the cross or a glyph: the marker's colour
        Brush,   // the label's box around its glyphs: the canvas's brush
    };

    // The shape of a marker labelled `label` whose area is `width` pixels
    // wide; nothing where paintMarker draws that label another way than
    // from laid-out glyphs.
    static std::optional<MarkerShape> of(QStringView label, int width = markers::kPatchSize);
    // The same for the marker markerLabel(kind, n) labels.
    static std::optional<MarkerShape> of(MarkerKind kind, int n);

    // The pixels of the area's row dy that the marker covers, bit dx for
    // the pixel dx from the left.
    std::uint64_t coveredRow(int dy) const {
        return dy < 0 || dy >= markers::kPatchSize ? 0 : covered_[std::size_t(dy)];
    }

    // What covers the pixel (dx, dy) from the area's top-left corner.
    Cover at(int dx, int dy) const {
        if (dx < 0 || dy < 0 || dx >= width_ || dy >= markers::kPatchSize) {
            return Cover::None;
        }
        const std::uint64_t bit = std::uint64_t{1} << dx;
        if ((covered_[std::size_t(dy)] & bit) == 0) {
            return Cover::None;
        }
        return (marker_[std::size_t(dy)] & bit) != 0 ? Cover::Marker : Cover::Brush;
    }

private:
    static_assert(markers::kWideMarkerWidth <= 64, "a marker's row is one 64-bit mask");
    int width_ = markers::kPatchSize;
    std::array<std::uint64_t, markers::kPatchSize> covered_{};
    std::array<std::uint64_t, markers::kPatchSize> marker_{};
};

// A marker that is drawn on the picture now: its kind, its label number, its
// centre and the x offset of the slot its patch was saved in.
struct DrawnMarker {
    MarkerKind kind = MarkerKind::Point;
    int n = 0;
    int x = 0;
    int y = 0;
    int slot = 0;
};

// The patches of one strip once more, in the displayed picture's own pixel
// format and colour table, so that putting a patch back gives the picture
// its own bytes again: its palette indices where the palette repeats a
// colour, its alpha. The strip itself keeps today's 24-bit colours, which is
// what the project's strip files hold. These copies count only while the
// strip is the one they were saved with (a strip read from a project file
// has none) and the picture stores its pixels as they do; otherwise a patch
// comes back through its colours.
struct ExactPatches {
    Bitmap pixels;              // the strip's size, the picture's format
    std::int64_t stripKey = 0;  // the strip's QImage::cacheKey() after the last save
    std::vector<TRect> areas;   // the areas of `pixels` that hold saved patches
};

// What the main window keeps for its markers between handlers, beside the
// two strips: the exact copies of their patches and the markers that are on
// the picture, in the order they were drawn.
struct MarkerRecord {
    ExactPatches pointPatches;
    ExactPatches calPatches;
    std::vector<DrawnMarker> drawn;

    // The picture was replaced: none of the markers listed is on it.
    void forget() { drawn.clear(); }
    // The picture was read from a project with its markers drawn into it:
    // the calibration markers in row order, then points 1 to pointCount, the
    // order in which a calibration and then a capture draw them.
    void assumeDrawn(std::span<const CalMarkerEntry> calibration, const WorkingState& state);
    // The calibration markers on the picture, in row order.
    std::vector<DrawnMarker> calibrationMarkersDrawn() const;
};

// Draws and erases the numbered crosses on the displayed picture, saving the
// 25 x 25 pixels under each marker in a slot of a strip first, so that an
// erase puts the picture back exactly. Everything a marker draws is clipped
// to the part of its patch that was saved, and patches at the picture's edge
// are saved and restored in their visible part only.
//
// Markers of both kinds overlap, and a patch holds whatever was drawn under
// it, so a marker comes off exactly only when those drawn after it are off
// first. The painter therefore keeps the markers on the picture in the order
// they were drawn (MarkerRecord::drawn): taking one off takes the later ones
// off first and draws them again afterwards, and hiding or showing a kind
// takes every marker off, last drawn first, and draws the shown ones again
// in a fixed order: the calibration markers in row order, then the points in
// their order. A marker that is not on the picture (drawn while its kind was
// hidden) has nothing to take off, and erasing it leaves the picture alone.
//
// A painter lives for one handler: it holds references to the main window's
// picture, strips, marker record and working state, and the two "shown"
// switches as they stand. Between operations the picture's pen and text
// colour are the point-marker colour.
class MarkerPainter final {
public:
    MarkerPainter(Bitmap& picture, Bitmap& pointStrip, Bitmap& calStrip, MarkerRecord& record,
                  WorkingState& state, bool pointMarkersShown, bool calMarkersShown);

    // Saves the patch under (x, y) into slot `s` of the point strip (created
    // at its full size the first time), then, if point markers are shown,
    // draws the label n and the cross in the picture's current colours.
    void drawPointMarker(int x, int y, int n, int s);
    // Takes the point marker saved in slot `s` off the picture, whether or
    // not point markers are shown, putting its patch back.
    void erasePointMarker(int x, int y, int s);
    // As drawPointMarker with the calibration strip, the label "C" followed
    // by n and the calibration-marker colour; the pen and text colour are
    // set back to the point-marker colour afterwards.
    void drawCalMarker(int x, int y, int n, int s);
    // As erasePointMarker with the calibration strip.
    void eraseCalMarker(int x, int y, int s);

    // Takes the point markers off the picture.
    void hideAllPointMarkers();
    // Draws the markers of points 1 to pointCount, each over a fresh patch,
    // if point markers are shown.
    void showAllPointMarkers();
    // Takes the calibration markers off the picture.
    void hideAllCalMarkers();
    // Draws the calibration markers `entries` (in row order), each over a
    // fresh patch, if calibration markers are shown.
    void showAllCalMarkers(std::span<const CalMarkerEntry> entries);

    // The points from `first` on were replaced: the working state already
    // holds the new points (pointCount and pointPixels), the record still
    // lists the old markers. Takes off every marker drawn from the first
    // point numbered `first` or more, last first, and draws them again in
    // the same order, each point marker's place now taken by the new point
    // of the same number and new points beyond the old ones drawn last. The
    // picture then holds exactly what drawing the new points in order would
    // have given. Point markers are saved but not drawn while they are
    // hidden.
    void redrawPointsFrom(int first);

private:
    // Saves the patch into the strip and its exact copy; returns the copy.
    PatchCopy save(Bitmap& strip, ExactPatches& exact, QSize fullStripSize, int x, int y, int s);
    PatchCopy restore(const Bitmap& strip, const ExactPatches& exact, int x, int y, int s);

    // Saves the marker's patch and, when `visible`, draws it and lists it as
    // drawn last.
    void place(const DrawnMarker& marker, bool visible);
    // Puts the marker's patch back.
    void lift(const DrawnMarker& marker);
    // Takes off the markers drawn from position `first` on, last first, and
    // returns them in the order they were drawn.
    std::vector<DrawnMarker> takeOffFrom(std::size_t first);
    void erase(MarkerKind kind, int x, int y, int s);
    // Takes every marker off, then draws `calibration` and, when `points`,
    // points 1 to pointCount, each kind only if it is shown.
    void redraw(const std::vector<DrawnMarker>& calibration, bool points);

    Bitmap& picture_;
    Bitmap& pointStrip_;
    Bitmap& calStrip_;
    MarkerRecord& record_;
    WorkingState& state_;
    bool pointMarkersShown_;
    bool calMarkersShown_;
};
