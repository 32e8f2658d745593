#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "platform/types.h"
#include "workspace/markers.h"
#include "workspace/packed_points.h"

struct WorkingState;

// A marker on the layer: what kind, its label number, its centre, the x
// offset of its strip slot and the colour it was drawn in.
struct LayerMarker {
    MarkerKind kind = MarkerKind::Point;
    int n = 0;
    int x = 0;
    int y = 0;
    int slot = 0;
    TColor color = clBlack;
    // The curve a point belongs to (0 for the first and for calibration
    // markers).
    int curve = 0;

    friend bool operator==(const LayerMarker&, const LayerMarker&) = default;
};

// Which markers' patches meet each square of the picture, by their places
// in the layer's list, each square's in ascending order: a look at a small
// area finds its markers among those of a few squares, not among them all.
class MarkerCells final {
public:
    static constexpr int kSize = 256;

    void clear() {
        cells_.clear();
        held_.clear();
    }
    // Forgets the markers from place `from` on.
    void truncate(std::size_t from);
    // The marker at `index`, after every marker held so far.
    void add(std::uint32_t index, int x, int y);
    // The `count` markers from `index` left the list: those after them move
    // down as many places.
    void eraseAt(std::uint32_t index, std::uint32_t count = 1);
    // `markers` came into the list at `index`: those from it on move up as
    // many places.
    void insertAt(std::uint32_t index, std::span<const LayerMarker> markers);
    // The markers from `from` on turn about: the `by` first of them go after
    // the others.
    void rotateTail(std::uint32_t from, std::uint32_t by);
    // The marker at `index` moved from (x, y) to (toX, toY).
    void move(std::uint32_t index, int x, int y, int toX, int toY);
    // Whether `area` spans few enough squares for a look at them to beat one
    // at every marker.
    static bool few(const QRect& area);
    // The places of the markers held for the squares `area` meets, in
    // ascending order, each once.
    void gather(const QRect& area, std::vector<std::uint32_t>& out) const;

private:
    static std::uint64_t key(int column, int row);
    template <class Each> static void forEachSquare(int x, int y, Each&& each);

    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
    // The centre each held marker was filed under, by place: forgetting the
    // last markers visits their squares alone.
    std::vector<std::pair<int, int>> held_;
};

// The numbered crosses over the picture, kept apart from its pixels: the
// picture itself is never drawn on, and what the user sees is the picture
// with these markers drawn over it, in this order, later ones over earlier
// ones. Taking a marker off is then only taking it out of the list, and an
// edit costs the same however many markers were drawn after the one it
// changes. The order follows the rules a painter that draws into the
// picture and saves the pixels under each marker would follow (see
// MarkerPainter), so drawing the list into the picture, which the files
// need, gives the pixels that painter would have left.
class MarkerLayer final {
public:
    // The area of the picture a marker centred on (x, y) covers: its 25 x 25
    // patch. Nothing of a marker is drawn outside it.
    static QRect patchArea(int x, int y);
    // The area marker `m` covers: its patch, wider for a point past the
    // strips' slots (see markerWidth).
    static QRect markerArea(const LayerMarker& m) {
        return QRect(m.x - markers::kCentreInset, m.y - markers::kCentreInset,
                     markerWidth(m.kind, m.n), markers::kPatchSize);
    }
    // Whether that area meets `area` (not empty): the test a look over
    // every marker makes for each, kept inline and to four comparisons.
    static bool meets(const LayerMarker& m, const QRect& area) {
        const int left = m.x - markers::kCentreInset;
        const int top = m.y - markers::kCentreInset;
        return left <= area.right() && left + markerWidth(m.kind, m.n) > area.left() &&
               top <= area.bottom() && top + markers::kPatchSize > area.top();
    }

    const std::vector<LayerMarker>& drawn() const { return drawn_; }
    bool empty() const { return drawn_.empty(); }

    // Calls `visit` with each marker whose patch meets `area`, in the order
    // they are drawn.
    template <class Visit> void forEachMeeting(const QRect& area, Visit&& visit) const {
        if (!MarkerCells::few(area)) {
            for (const LayerMarker& m : drawn_) {
                if (meets(m, area)) {
                    visit(m);
                }
            }
            return;
        }
        thread_local std::vector<std::uint32_t> found;
        cells_.gather(area, found);
        for (const std::uint32_t i : found) {
            const LayerMarker& m = drawn_[i];
            if (meets(m, area)) {
                visit(m);
            }
        }
    }

    // The pixels a marker writes, as rectangles in picture coordinates
    // (rows with the same pixels merged): all of its area where its shape
    // is not known.
    static QRegion coverOf(const LayerMarker& m);

    // Called with each area of the picture whose look changed.
    std::function<void(const QRect&)> onChanged;
    // Called, where set, in place of onChanged when one marker alone was
    // taken off, put back or moved: only its own pixels changed.
    std::function<void(const LayerMarker&)> onMarkerChanged;
    // Called instead when the change is only a marker drawn over all the
    // others (a capture): what is shown needs only that marker drawn on it.
    std::function<void(const LayerMarker&)> onAdded;

    // Draws the markers that touch `area` (picture coordinates, inside a
    // picture of `pictureSize`) onto `target`, whose pixel (0, 0) shows
    // picture pixel `origin`; each is clipped to its patch, the picture and
    // `area`.
    void paint(Bitmap& target, QPoint origin, const QRect& area, QSize pictureSize) const;
    // A copy of `base` with every marker drawn into it.
    Bitmap burnedInto(const Bitmap& base) const;
    // The same as parts to write over `base`: each square of the picture
    // that a marker touches, with the markers drawn into it, so that a file
    // written from the picture's own pixels with these over them holds what
    // burnedInto() gives, without a copy of the whole picture.
    std::vector<bmp::Overlay> markedParts(const Bitmap& base) const;

    // The list becomes `markers`: every area they or the markers listed
    // before cover has changed.
    void replace(std::vector<LayerMarker> markers);
    // A curve was deleted: its markers go, and the curves after it move
    // down one place.
    void dropCurve(int curve);
    // The curves from `from` on move `by` places (a curve put back before
    // them).
    void shiftCurves(int from, int by);
    // Markers of a curve put back (its deletion undone), drawn last.
    void addMarkers(const std::vector<LayerMarker>& markers);
    // The markers of one curve, in the order they are drawn.
    std::vector<LayerMarker> markersOf(int curve) const;

private:
    friend class MarkerLayerEditor;
    void changed(const LayerMarker& m) const;
    // What a change of the list from one place on covers, gathered before
    // the change and told once it is made: the patches one by one when
    // they are few, else the one area around them all.
    struct Covered {
        std::size_t markers = 0;
        std::vector<QRect> patches;
        QRect area;
    };
    // Whether a change of `markers` markers in a list of `size` is told
    // patch by patch (else as the one area around them).
    static bool byPatches(std::size_t markers, std::size_t size) {
        constexpr std::size_t kPatchByPatch = 32;
        constexpr std::size_t kMarkersLookedAt = 20'000;
        return markers <= kPatchByPatch && markers * size <= kMarkersLookedAt;
    }
    // `before` and `after` are the list from that place on, before and
    // after; `size` is the list's length after.
    static Covered covered(std::span<const LayerMarker> before, std::span<const LayerMarker> after,
                           std::size_t size);
    void tell(Covered covered) const;
    // The list changed from place `first` on: the squares learn it before
    // anyone is told of the change.
    void reindexFrom(std::size_t first);

    std::vector<LayerMarker> drawn_;
    MarkerCells cells_;
};

// Draws `markers` in order as MarkerLayer::paint does.
void paintMarkers(Bitmap& target, QPoint origin, const QRect& area, QSize pictureSize,
                  std::span<const LayerMarker> markers);

// What a project's files hold of the markers: the picture with the markers
// drawn into it and the two strips with the pixels under each. The picture
// is kept as its own pixels (shared, not copied) and the parts the markers
// cover, drawn apart, which are written over it.
struct BurnedMarkers {
    Bitmap picture;
    std::vector<bmp::Overlay> marked;
    Bitmap pointStrip;
    Bitmap calStrip;
};

// Draws the layer as a painter that saves the pixels under each marker would
// have drawn it into a copy of `base`, marker by marker in the layer's
// order, each saving its patch in its slot of a copy of the strips first.
// Markers are drawn in groups that overlap no other group, each into a copy
// of the part of the picture under it alone, so a 24-megapixel picture is
// not copied for its hundred markers.
BurnedMarkers burnMarkers(const Bitmap& base, const MarkerLayer& layer, const Bitmap& pointStrip,
                          const Bitmap& calStrip, const WorkingState& state);

// The points of a curve the edits do not act on, for drawing all of them
// again (showing the point markers).
struct OtherCurve {
    int curve = 0;
    TColor color = clBlack;
    const PackedPoints* points = nullptr;
};

// The edits of the marker layer for one handler, with the same calls as
// MarkerPainter and the same outcome on what the user sees, without
// touching the picture: markers are listed and unlisted, and the areas they
// cover reported as changed. A slot a marker leaves (its point undone, its
// calibration point cleared, its kind hidden), and the slot of a marker
// saved without being drawn, keep in the strip the pixels a painter would
// have saved there; the slots of the markers listed are filled when the
// files are written (burnMarkers).
class MarkerLayerEditor final {
public:
    // The point edits act on the markers of `curve`, drawn in `pointColor`
    // (the working state's points are that curve's); `others` are the rest.
    MarkerLayerEditor(MarkerLayer& layer, const Bitmap& picture, Bitmap& pointStrip,
                      Bitmap& calStrip, WorkingState& state, bool pointMarkersShown,
                      bool calMarkersShown, int curve = 0, std::optional<TColor> pointColor = std::nullopt,
                      std::vector<OtherCurve> others = {});

    void drawPointMarker(int x, int y, int n, int s);
    void erasePointMarker(int x, int y, int s);
    void drawCalMarker(int x, int y, int n, int s);
    void eraseCalMarker(int x, int y, int s);

    void hideAllPointMarkers();
    void showAllPointMarkers();
    void hideAllCalMarkers();
    void showAllCalMarkers(std::span<const CalMarkerEntry> entries);

    // The points from `first` on were replaced (the working state holds the
    // new ones): their markers take the new points' places, in the order
    // the old ones were drawn in, new points beyond the old ones last.
    void redrawPointsFrom(int first);
    // Only point n moved (the working state holds its new pixel): what
    // redrawPointsFrom(n) gives, found and changed in place.
    void movePointMarker(int n);
    // The `taken` points from `first` were taken out and the points after
    // them moved down (the working state holds them): what
    // redrawPointsFrom(first) gives. When the markers of those points lie
    // one after another in the order, that is theirs taken out and the rest
    // renumbered, done in place.
    void takeOutPoints(int first, int taken = 1);
    // `added` points were put back from `first`, the points from there on
    // moving up (the working state holds them): what redrawPointsFrom(first)
    // gives. When the markers of those points lie one after another in the
    // order, that is the new markers put before them and theirs renumbered,
    // the last ones moved after any markers that follow, done in place.
    void putBackPoints(int first, int added = 1);

private:
    void place(const LayerMarker& m, bool visible);
    void erase(MarkerKind kind, int x, int y, int s);
    // Keeps in the strip the pixels under `m` as they are with `under`
    // drawn over the picture: what a painter saved in the slot when it drew
    // `m` (or saved its patch without drawing it).
    void keepPatch(const LayerMarker& m, std::span<const LayerMarker> under);
    // The list is about to become `next`: the slots of listed markers that
    // leave it, or that another marker takes without covering all of,
    // keep their pixels.
    void keepReplaced(const std::vector<LayerMarker>& next);
    // Whether a marker's patch lies wholly inside the picture and its slot.
    bool fullSlot(const LayerMarker& m) const;
    void noteRects(MarkerKind kind, int x, int y, int s);
    // The list becomes `calibration` (when its kind is shown), then, when
    // `points` and they are shown, points 1 to pointCount.
    void rebuild(const std::vector<LayerMarker>& calibration, bool points);
    LayerMarker pointMarker(int n) const;
    // `m` in the colour its kind is drawn in now.
    LayerMarker inTodaysColour(LayerMarker m) const;
    std::vector<LayerMarker> calibrationListed() const;

    MarkerLayer& layer_;
    const Bitmap& picture_;
    Bitmap& pointStrip_;
    Bitmap& calStrip_;
    WorkingState& state_;
    bool pointMarkersShown_;
    bool calMarkersShown_;
    int curve_;
    TColor pointColor_;
    std::vector<OtherCurve> others_;
};
