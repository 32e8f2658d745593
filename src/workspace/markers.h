#pragma once

#include <QSize>

#include <cstdint>
#include <span>

#include "platform/bitmap.h"
#include "platform/types.h"

struct WorkingState;

// Sizes of a marker's saved background and of the two strips that hold them.
namespace markers {
constexpr int kPatchSize = 25;
// The marker's centre lies this many pixels from the patch's left and top edges.
constexpr int kCentreInset = 10;
// Half the length of each stroke of the cross.
constexpr int kCrossArm = 5;
// The label's top-left corner, relative to the centre.
constexpr int kLabelOffset = 2;
constexpr int kStripHeight = kPatchSize;
constexpr int kPointStripWidth = 100 * kPatchSize;  // one slot per data-table row
constexpr int kCalStripWidth = 3 * kPatchSize;      // one slot per calibration point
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

// Draws and erases the numbered crosses on the displayed picture, saving the
// 25 x 25 pixels under each marker in a slot of a strip first, so that an
// erase puts the picture back exactly. Everything a marker draws is clipped
// to the part of its patch that was saved, and patches at the picture's edge
// are saved and restored in their visible part only.
//
// A painter lives for one handler: it holds references to the main window's
// picture, strips and working state, and the two "shown" switches as they
// stand. Between operations the picture's pen and text colour are the
// point-marker colour.
class MarkerPainter final {
public:
    MarkerPainter(Bitmap& picture, Bitmap& pointStrip, Bitmap& calStrip, WorkingState& state,
                  bool pointMarkersShown, bool calMarkersShown);

    // Saves the patch under (x, y) into slot `s` of the point strip (created
    // at its full size the first time), then, if point markers are shown,
    // draws the label n and the cross in the picture's current colours.
    void drawPointMarker(int x, int y, int n, int s);
    // Copies slot `s` of the point strip back onto the patch under (x, y),
    // whether or not point markers are shown.
    void erasePointMarker(int x, int y, int s);
    // As drawPointMarker with the calibration strip, the label "C" followed
    // by n and the calibration-marker colour; the pen and text colour are
    // set back to the point-marker colour afterwards.
    void drawCalMarker(int x, int y, int n, int s);
    // As erasePointMarker with the calibration strip.
    void eraseCalMarker(int x, int y, int s);

    // Erases the markers of points pointCount down to 1. Taking them off last
    // first undoes each marker's draw in reverse, so overlapping markers
    // leave nothing of one another behind.
    void hideAllPointMarkers();
    // Draws the markers of points 1 to pointCount, each over a fresh patch.
    void showAllPointMarkers();
    // The same for calibration markers; `entries` is in row order and is
    // erased from its end.
    void hideAllCalMarkers(std::span<const CalMarkerEntry> entries);
    void showAllCalMarkers(std::span<const CalMarkerEntry> entries);

private:
    // Saves the patch into the strip and records the copy; returns it.
    PatchCopy save(Bitmap& strip, QSize fullStripSize, int x, int y, int s);
    PatchCopy restore(const Bitmap& strip, int x, int y, int s);
    void drawMarker(const TRect& clip, int x, int y, const QString& label);

    Bitmap& picture_;
    Bitmap& pointStrip_;
    Bitmap& calStrip_;
    WorkingState& state_;
    bool pointMarkersShown_;
    bool calMarkersShown_;
};
