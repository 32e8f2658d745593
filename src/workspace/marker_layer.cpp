#include "workspace/marker_layer.h"

#include <QString>

#include <algorithm>
#include <bit>
#include <limits>
#include <type_traits>
#include <utility>

#include "workspace/working_state.h"

using namespace markers;

QRect MarkerLayer::patchArea(int x, int y) {
    return QRect(x - kCentreInset, y - kCentreInset, kPatchSize, kPatchSize);
}

namespace {

int floorDiv(int v, int by) {
    return v >= 0 ? v / by : -((-v + by - 1) / by);
}

// The bounds of the areas of markers met one by one.
class MarkerBounds final {
public:
    void add(const LayerMarker& m) {
        const int left = m.x - kCentreInset;
        const int top = m.y - kCentreInset;
        left_ = std::min(left_, left);
        top_ = std::min(top_, top);
        right_ = std::max(right_, left + markerWidth(m.kind, m.n));
        bottom_ = std::max(bottom_, top + kPatchSize);
    }
    // Empty when no marker was added.
    QRect area() const {
        return left_ < right_ ? QRect(QPoint(left_, top_), QPoint(right_ - 1, bottom_ - 1)) : QRect();
    }

private:
    int left_ = std::numeric_limits<int>::max();
    int top_ = std::numeric_limits<int>::max();
    int right_ = std::numeric_limits<int>::min();
    int bottom_ = std::numeric_limits<int>::min();
};

}  // namespace

std::uint64_t MarkerCells::key(int column, int row) {
    return (std::uint64_t(std::uint32_t(column)) << 32) | std::uint32_t(row);
}

template <class Each> void MarkerCells::forEachSquare(int x, int y, Each&& each) {
    // Filed under the squares the widest marker centred there would meet,
    // whatever its width: a look then tests each marker it finds.
    const QRect patch(x - kCentreInset, y - kCentreInset, kWideMarkerWidth, kPatchSize);
    for (int row = floorDiv(patch.top(), kSize); row <= floorDiv(patch.bottom(), kSize); ++row) {
        for (int column = floorDiv(patch.left(), kSize);
             column <= floorDiv(patch.right(), kSize); ++column) {
            each(key(column, row));
        }
    }
}

void MarkerCells::truncate(std::size_t from) {
    // The last place first: in each of its squares it is the last held.
    while (held_.size() > from) {
        const auto [x, y] = held_.back();
        held_.pop_back();
        forEachSquare(x, y, [&](std::uint64_t square) {
            const auto it = cells_.find(square);
            if (it != cells_.end() && !it->second.empty()) {
                it->second.pop_back();
            }
        });
    }
}

void MarkerCells::add(std::uint32_t index, int x, int y) {
    held_.emplace_back(x, y);
    forEachSquare(x, y, [&](std::uint64_t square) { cells_[square].push_back(index); });
}

void MarkerCells::move(std::uint32_t index, int x, int y, int toX, int toY) {
    forEachSquare(x, y, [&](std::uint64_t square) {
        std::vector<std::uint32_t>& places = cells_[square];
        const auto at = std::lower_bound(places.begin(), places.end(), index);
        if (at != places.end() && *at == index) {
            places.erase(at);
        }
    });
    forEachSquare(toX, toY, [&](std::uint64_t square) {
        std::vector<std::uint32_t>& places = cells_[square];
        const auto at = std::lower_bound(places.begin(), places.end(), index);
        if (at == places.end() || *at != index) {
            places.insert(at, index);
        }
    });
    if (index < held_.size()) {
        held_[index] = {toX, toY};
    }
}

void MarkerCells::eraseAt(std::uint32_t index, std::uint32_t count) {
    if (index >= held_.size()) {
        return;
    }
    count = std::min<std::uint32_t>(count, std::uint32_t(held_.size()) - index);
    held_.erase(held_.begin() + std::ptrdiff_t(index),
                held_.begin() + std::ptrdiff_t(index) + std::ptrdiff_t(count));
    for (auto& [square, places] : cells_) {
        auto at = std::lower_bound(places.begin(), places.end(), index);
        at = places.erase(at, std::lower_bound(at, places.end(), index + count));
        for (; at != places.end(); ++at) {
            *at -= count;
        }
    }
}

void MarkerCells::insertAt(std::uint32_t index, std::span<const LayerMarker> markers) {
    if (index > held_.size() || markers.empty()) {
        return;
    }
    const auto count = std::uint32_t(markers.size());
    for (auto& [square, places] : cells_) {
        for (auto at = std::lower_bound(places.begin(), places.end(), index); at != places.end();
             ++at) {
            *at += count;
        }
    }
    std::vector<std::pair<int, int>> centres;
    centres.reserve(markers.size());
    for (const LayerMarker& m : markers) {
        centres.emplace_back(m.x, m.y);
    }
    held_.insert(held_.begin() + std::ptrdiff_t(index), centres.begin(), centres.end());
    for (std::uint32_t k = 0; k < count; ++k) {
        forEachSquare(markers[k].x, markers[k].y, [&](std::uint64_t square) {
            std::vector<std::uint32_t>& places = cells_[square];
            places.insert(std::lower_bound(places.begin(), places.end(), index + k), index + k);
        });
    }
}

void MarkerCells::rotateTail(std::uint32_t from, std::uint32_t by) {
    const auto size = std::uint32_t(held_.size());
    if (from >= size || by == 0 || by >= size - from) {
        return;
    }
    const std::uint32_t rest = size - from - by;
    std::rotate(held_.begin() + std::ptrdiff_t(from),
                held_.begin() + std::ptrdiff_t(from) + std::ptrdiff_t(by), held_.end());
    for (auto& [square, places] : cells_) {
        const auto tail = std::lower_bound(places.begin(), places.end(), from);
        for (auto at = tail; at != places.end(); ++at) {
            *at = *at < from + by ? *at + rest : *at - by;
        }
        std::sort(tail, places.end());
    }
}

bool MarkerCells::few(const QRect& area) {
    constexpr qint64 kFew = 16;
    const qint64 columns =
        qint64(floorDiv(area.right(), kSize)) - floorDiv(area.left(), kSize) + 1;
    const qint64 rows = qint64(floorDiv(area.bottom(), kSize)) - floorDiv(area.top(), kSize) + 1;
    return !area.isEmpty() && columns * rows <= kFew;
}

void MarkerCells::gather(const QRect& area, std::vector<std::uint32_t>& out) const {
    out.clear();
    // A patch that meets the area covers a pixel of it, and is held in that
    // pixel's square.
    const int left = floorDiv(area.left(), kSize);
    const int right = floorDiv(area.right(), kSize);
    const int top = floorDiv(area.top(), kSize);
    const int bottom = floorDiv(area.bottom(), kSize);
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            const auto it = cells_.find(key(column, row));
            if (it != cells_.end()) {
                out.insert(out.end(), it->second.begin(), it->second.end());
            }
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void MarkerLayer::reindexFrom(std::size_t first) {
    if (first == 0) {
        cells_.clear();
    } else {
        cells_.truncate(first);
    }
    for (std::size_t i = first; i < drawn_.size(); ++i) {
        cells_.add(std::uint32_t(i), drawn_[i].x, drawn_[i].y);
    }
}

void MarkerLayer::changed(const LayerMarker& m) const {
    if (onMarkerChanged) {
        onMarkerChanged(m);
    } else if (onChanged) {
        onChanged(markerArea(m));
    }
}

QRegion MarkerLayer::coverOf(const LayerMarker& m) {
    const QRect area = markerArea(m);
    const std::optional<MarkerShape> shape = MarkerShape::of(m.kind, m.n);
    if (!shape) {
        return QRegion(area);
    }
    // Each run of covered pixels in a row, the run grown down while the
    // rows below cover the same pixels.
    std::vector<QRect> rects;
    int dy = 0;
    while (dy < markers::kPatchSize) {
        const std::uint64_t row = shape->coveredRow(dy);
        int rows = 1;
        while (dy + rows < markers::kPatchSize && shape->coveredRow(dy + rows) == row) {
            ++rows;
        }
        std::uint64_t rest = row;
        while (rest != 0) {
            const int from = std::countr_zero(rest);
            const int length = std::countr_one(rest >> from);
            rects.emplace_back(area.left() + from, area.top() + dy, length, rows);
            rest &= length + from >= 64 ? 0 : ~std::uint64_t{0} << (from + length);
        }
        dy += rows;
    }
    QRegion cover;
    cover.setRects(rects.data(), int(rects.size()));
    return cover;
}

void paintMarkers(Bitmap& target, QPoint origin, const QRect& area, QSize pictureSize,
                  std::span<const LayerMarker> markers) {
    const QRect limit = area & QRect(QPoint(0, 0), pictureSize);
    if (limit.isEmpty()) {
        return;
    }
    Canvas& canvas = target.canvas();
    const TColor pen = canvas.PenColor;
    const TColor font = canvas.FontColor;
    for (const LayerMarker& m : markers) {
        if (!MarkerLayer::meets(m, limit)) {
            continue;
        }
        const QRect part = MarkerLayer::markerArea(m) & limit;
        canvas.PenColor = m.color;
        canvas.FontColor = m.color;
        paintMarker(canvas, TRect::fromQRect(part.translated(-origin)), m.x - origin.x(),
                    m.y - origin.y(), markerLabel(m.kind, m.n));
    }
    canvas.PenColor = pen;
    canvas.FontColor = font;
}

void MarkerLayer::paint(Bitmap& target, QPoint origin, const QRect& area, QSize pictureSize) const {
    paintMarkers(target, origin, area, pictureSize, drawn_);
}

Bitmap MarkerLayer::burnedInto(const Bitmap& base) const {
    Bitmap out = base;
    paint(out, QPoint(0, 0), QRect(0, 0, base.Width(), base.Height()),
          QSize(base.Width(), base.Height()));
    return out;
}

namespace {

// A copy of `area` (inside the picture) in the picture's own pixel format,
// to draw markers into and write over the picture.
Bitmap copyOfPart(const Bitmap& base, const QRect& area) {
    Bitmap part = Bitmap::blankLike(base, area.width(), area.height());
    part.canvas().CopyRect(TRect{0, 0, area.width(), area.height()}, base, TRect::fromQRect(area));
    return part;
}

}  // namespace

std::vector<bmp::Overlay> MarkerLayer::markedParts(const Bitmap& base) const {
    // Squares this small keep the copies near what the markers cover (a
    // patch is 25 pixels) while a crowd of markers still costs a square each
    // at most.
    constexpr int kSquare = 64;
    const QRect inside(0, 0, base.Width(), base.Height());
    const int columns = (inside.width() + kSquare - 1) / kSquare;
    const int rows = (inside.height() + kSquare - 1) / kSquare;
    std::vector<bool> touched(std::size_t(columns) * std::size_t(rows), false);
    for (const LayerMarker& m : drawn_) {
        const QRect patch = markerArea(m) & inside;
        if (patch.isEmpty()) {
            continue;
        }
        for (int r = patch.top() / kSquare; r <= patch.bottom() / kSquare; ++r) {
            for (int c = patch.left() / kSquare; c <= patch.right() / kSquare; ++c) {
                touched[std::size_t(r) * std::size_t(columns) + std::size_t(c)] = true;
            }
        }
    }
    std::vector<bmp::Overlay> out;
    std::vector<LayerMarker> meeting;
    for (std::size_t i = 0; i < touched.size(); ++i) {
        if (!touched[i]) {
            continue;
        }
        const QRect square =
            QRect(int(i % std::size_t(columns)) * kSquare, int(i / std::size_t(columns)) * kSquare,
                  kSquare, kSquare) &
            inside;
        Bitmap part = copyOfPart(base, square);
        meeting.clear();
        forEachMeeting(square, [&](const LayerMarker& m) { meeting.push_back(m); });
        paintMarkers(part, square.topLeft(), square, inside.size(), meeting);
        out.push_back(bmp::Overlay{square.topLeft(), part.image()});
    }
    return out;
}

void MarkerLayer::replace(std::vector<LayerMarker> markers) {
    // Only the markers that differ at their place in the order change the
    // look.
    const std::size_t common = std::min(markers.size(), drawn_.size());
    std::size_t i = 0;
    while (i < common && markers[i] == drawn_[i]) {
        ++i;
    }
    Covered change = covered(std::span(drawn_).subspan(i), std::span(markers).subspan(i),
                             markers.size());
    // A delete takes one marker out and renumbers those after it: their
    // places move down one, their squares stay.
    const auto samePlaces = [](std::span<const LayerMarker> a, std::span<const LayerMarker> b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const LayerMarker& l, const LayerMarker& r) {
                              return l.x == r.x && l.y == r.y;
                          });
    };
    const std::span<const LayerMarker> before(drawn_);
    const std::span<const LayerMarker> after(markers);
    if (i < before.size() && after.size() + 1 == before.size() &&
        samePlaces(after.subspan(i), before.subspan(i + 1))) {
        drawn_ = std::move(markers);
        cells_.eraseAt(std::uint32_t(i));
    } else {
        drawn_ = std::move(markers);
        reindexFrom(i);
    }
    tell(std::move(change));
}

MarkerLayer::Covered MarkerLayer::covered(std::span<const LayerMarker> before,
                                          std::span<const LayerMarker> after, std::size_t size) {
    // A few changed markers (a delete among a few points) are reported
    // patch by patch, as they may lie far apart: one area covering them all
    // would have every tile between them composed again and painted. Each
    // patch mended looks at every marker, so many changed markers, or a few
    // among very many, are reported as that one area, gathered as bounds: a
    // delete of point 1 among 100,000 changes every marker after it.
    Covered out;
    out.markers = before.size() + after.size();
    const bool patchByPatch = byPatches(out.markers, size);
    MarkerBounds bounds;
    for (const std::span<const LayerMarker> part : {before, after}) {
        for (const LayerMarker& m : part) {
            if (patchByPatch) {
                out.patches.push_back(markerArea(m));
            } else {
                bounds.add(m);
            }
        }
    }
    if (!patchByPatch) {
        out.area = bounds.area();
    }
    return out;
}

void MarkerLayer::tell(Covered covered) const {
    if (covered.markers == 0 || !onChanged) {
        return;
    }
    if (covered.patches.empty()) {
        onChanged(covered.area);
        return;
    }
    std::vector<QRect>& patches = covered.patches;
    std::sort(patches.begin(), patches.end(), [](const QRect& a, const QRect& b) {
        return std::pair(a.top(), a.left()) < std::pair(b.top(), b.left());
    });
    patches.erase(std::unique(patches.begin(), patches.end()), patches.end());
    for (const QRect& patch : patches) {
        onChanged(patch);
    }
}

void MarkerLayer::dropCurve(int curve) {
    QRect area;
    std::erase_if(drawn_, [&](const LayerMarker& m) {
        if (m.kind == MarkerKind::Point && m.curve == curve) {
            area |= markerArea(m);
            return true;
        }
        return false;
    });
    for (LayerMarker& m : drawn_) {
        if (m.kind == MarkerKind::Point && m.curve > curve) {
            --m.curve;
        }
    }
    reindexFrom(0);
    if (!area.isEmpty() && onChanged) {
        onChanged(area);
    }
}

void MarkerLayer::shiftCurves(int from, int by) {
    for (LayerMarker& m : drawn_) {
        if (m.kind == MarkerKind::Point && m.curve >= from) {
            m.curve += by;
        }
    }
}

void MarkerLayer::addMarkers(const std::vector<LayerMarker>& markers) {
    QRect area;
    const std::size_t first = drawn_.size();
    for (const LayerMarker& m : markers) {
        drawn_.push_back(m);
        area |= markerArea(m);
    }
    reindexFrom(first);
    if (!area.isEmpty() && onChanged) {
        onChanged(area);
    }
}

std::vector<LayerMarker> MarkerLayer::markersOf(int curve) const {
    std::vector<LayerMarker> out;
    for (const LayerMarker& m : drawn_) {
        if (m.kind == MarkerKind::Point && m.curve == curve) {
            out.push_back(m);
        }
    }
    return out;
}

BurnedMarkers burnMarkers(const Bitmap& base, const MarkerLayer& layer, const Bitmap& pointStrip,
                          const Bitmap& calStrip, const WorkingState& state) {
    // Markers whose patches overlap draw over each other, so they are drawn
    // together; groups whose areas do not meet cannot touch each other's
    // pixels. A project of this kind holds about a hundred markers, so
    // joining each new one with the groups it meets is quick.
    struct Group {
        QRect area;
        std::vector<std::size_t> members;
    };
    const std::vector<LayerMarker>& drawn = layer.drawn();
    std::vector<Group> groups;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        Group joined{MarkerLayer::markerArea(drawn[i]), {i}};
        for (bool grew = true; grew;) {
            grew = false;
            for (auto g = groups.begin(); g != groups.end();) {
                if (g->area.intersects(joined.area)) {
                    joined.area |= g->area;
                    joined.members.insert(joined.members.end(), g->members.begin(),
                                          g->members.end());
                    g = groups.erase(g);
                    grew = true;
                } else {
                    ++g;
                }
            }
        }
        groups.push_back(std::move(joined));
    }

    BurnedMarkers out{base, {}, pointStrip, calStrip};
    const QRect inside(0, 0, base.Width(), base.Height());
    WorkingState scratch = state;
    for (Group& group : groups) {
        // A group lies wholly inside its area, so where the area is cut by
        // the picture's edge the markers are cut as they would be on the
        // whole picture, and nowhere else.
        const QRect area = group.area & inside;
        if (area.isEmpty()) {
            continue;  // nothing of these markers is on the picture
        }
        std::sort(group.members.begin(), group.members.end());
        Bitmap part = copyOfPart(base, area);
        MarkerRecord record;
        MarkerPainter painter(part, out.pointStrip, out.calStrip, record, scratch, true, true);
        for (const std::size_t i : group.members) {
            const LayerMarker& m = drawn[i];
            const int x = m.x - area.left();
            const int y = m.y - area.top();
            if (m.kind == MarkerKind::Point) {
                Canvas& canvas = part.canvas();
                canvas.PenColor = m.color;
                canvas.FontColor = m.color;
                painter.drawPointMarker(x, y, m.n, m.slot);
            } else {
                scratch.calMarkerColor = m.color;
                painter.drawCalMarker(x, y, m.n, m.slot);
            }
        }
        out.marked.push_back(bmp::Overlay{area.topLeft(), part.image()});
    }
    return out;
}

MarkerLayerEditor::MarkerLayerEditor(MarkerLayer& layer, const Bitmap& picture,
                                     Bitmap& pointStrip, Bitmap& calStrip, WorkingState& state,
                                     bool pointMarkersShown, bool calMarkersShown, int curve,
                                     std::optional<TColor> pointColor,
                                     std::vector<OtherCurve> others)
    : layer_(layer), picture_(picture), pointStrip_(pointStrip), calStrip_(calStrip),
      state_(state), pointMarkersShown_(pointMarkersShown), calMarkersShown_(calMarkersShown),
      curve_(curve), pointColor_(pointColor.value_or(state.pointMarkerColor)),
      others_(std::move(others)) {}

namespace {

bool onPicture(const Bitmap& picture, const LayerMarker& m) {
    return MarkerLayer::markerArea(m).intersects(QRect(0, 0, picture.Width(), picture.Height()));
}

QSize fullStripSize(MarkerKind kind) {
    return kind == MarkerKind::Point ? QSize(kPointStripWidth, kStripHeight)
                                     : QSize(kCalStripWidth, kStripHeight);
}

// The slot of the strips a marker has, counted over both (the points' first,
// then the calibration markers'); -1 for a marker with none (another curve's,
// or a point beyond the strip).
std::ptrdiff_t stripKey(const LayerMarker& m) {
    const int index = m.slot / kPatchSize;
    if (m.slot % kPatchSize != 0 || index < 0 || m.curve != 0) {
        return -1;
    }
    if (m.kind == MarkerKind::Point) {
        return index < PointLimits::kStripSlots ? index : -1;
    }
    return index < 3 ? PointLimits::kStripSlots + index : -1;
}

}  // namespace

void MarkerLayerEditor::noteRects(MarkerKind kind, int x, int y, int s) {
    const bool point = kind == MarkerKind::Point;
    const Bitmap& strip = point ? pointStrip_ : calStrip_;
    const QSize stripSize = strip.Empty() ? fullStripSize(kind) : QSize(strip.Width(), strip.Height());
    const PatchCopy copy =
        markerPatchCopy(x, y, s, QSize(picture_.Width(), picture_.Height()), stripSize);
    (point ? state_.pointPatchRect : state_.calPatchRect) = copy.patch;
    (point ? state_.pointSlotRect : state_.calSlotRect) = copy.slot;
}

bool MarkerLayerEditor::fullSlot(const LayerMarker& m) const {
    const PatchCopy copy = markerPatchCopy(m.x, m.y, m.slot, QSize(picture_.Width(), picture_.Height()),
                                           fullStripSize(m.kind));
    return copy.patch.width() == kPatchSize && copy.patch.height() == kPatchSize;
}

void MarkerLayerEditor::keepPatch(const LayerMarker& m, std::span<const LayerMarker> under) {
    // Only the first slots of the first curve have a place in the strips.
    if (m.slot >= fullStripSize(m.kind).width() || m.curve != 0) {
        return;
    }
    Bitmap& strip = m.kind == MarkerKind::Point ? pointStrip_ : calStrip_;
    const QSize full = fullStripSize(m.kind);
    const QSize stripSize = strip.Empty() ? full : QSize(strip.Width(), strip.Height());
    const QSize pictureSize(picture_.Width(), picture_.Height());
    const PatchCopy copy = markerPatchCopy(m.x, m.y, m.slot, pictureSize, stripSize);
    if (copy.isEmpty()) {
        return;
    }
    if (strip.Empty()) {
        strip.SetSize(full.width(), full.height());
    }
    const TRect whole{0, 0, copy.patch.width(), copy.patch.height()};
    Bitmap patch = Bitmap::blankLike(picture_, whole.Right, whole.Bottom);
    patch.canvas().CopyRect(whole, picture_, copy.patch);
    const QRect area = copy.patch.toQRect();
    paintMarkers(patch, area.topLeft(), area, pictureSize, under);
    strip.canvas().CopyRect(copy.slot, patch, whole);
}

void MarkerLayerEditor::keepReplaced(const std::vector<LayerMarker>& next) {
    // A marker whose slot another takes keeps its pixels there where the
    // new one's patch does not reach (at the picture's edge); a marker
    // leaving its slot keeps them all.
    const std::vector<LayerMarker>& drawn = layer_.drawn_;
    std::vector<const LayerMarker*> taker(std::size_t(PointLimits::kStripSlots + 3), nullptr);
    for (const LayerMarker& m : next) {
        if (const std::ptrdiff_t k = stripKey(m); k >= 0) {
            taker[std::size_t(k)] = &m;
        }
    }
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const LayerMarker& old = drawn[i];
        const std::ptrdiff_t k = stripKey(old);
        if (k < 0) {
            continue;
        }
        const LayerMarker* by = taker[std::size_t(k)];
        if (by == nullptr || ((by->x != old.x || by->y != old.y) && !fullSlot(*by))) {
            keepPatch(old, std::span(drawn).first(i));
        }
    }
}

void MarkerLayerEditor::place(const LayerMarker& m, bool visible) {
    std::vector<LayerMarker>& drawn = layer_.drawn_;
    const bool shown = visible && onPicture(picture_, m);
    if (!shown) {
        // Saved without being drawn: its slot takes what lies under it now.
        keepPatch(m, drawn);
    }
    // A marker listed with this slot is replaced by the new one. Points are
    // listed in their order, so a point beyond the last one listed (a
    // capture) has none, found past at most the three calibration markers.
    const auto lastPoint = std::find_if(drawn.rbegin(), drawn.rend(), [&](const LayerMarker& d) {
        return d.kind == MarkerKind::Point && d.curve == m.curve;
    });
    const bool beyond =
        m.kind == MarkerKind::Point && (lastPoint == drawn.rend() || lastPoint->slot < m.slot);
    const auto held =
        beyond ? drawn.rend()
               : std::find_if(drawn.rbegin(), drawn.rend(), [&](const LayerMarker& d) {
                     return d.kind == m.kind && d.slot == m.slot && d.curve == m.curve;
                 });
    const bool replaces = held != drawn.rend();
    if (replaces) {
        const auto at = std::next(held).base();
        const LayerMarker old = *at;
        if (shown && (old.x != m.x || old.y != m.y) && !fullSlot(m)) {
            keepPatch(old, std::span(drawn).first(std::size_t(at - drawn.begin())));
        }
        const auto place = std::size_t(at - drawn.begin());
        drawn.erase(at);
        layer_.reindexFrom(place);
        layer_.changed(old);
    }
    noteRects(m.kind, m.x, m.y, m.slot);
    if (shown) {
        drawn.push_back(m);
        layer_.reindexFrom(drawn.size() - 1);
        if (!replaces && layer_.onAdded) {
            layer_.onAdded(m);
        } else {
            layer_.changed(m);
        }
    }
}

void MarkerLayerEditor::erase(MarkerKind kind, int x, int y, int s) {
    std::vector<LayerMarker>& drawn = layer_.drawn_;
    const int curve = kind == MarkerKind::Point ? curve_ : 0;
    const auto found = std::find_if(drawn.rbegin(), drawn.rend(), [&](const LayerMarker& d) {
        return d.kind == kind && d.slot == s && d.curve == curve;
    });
    if (found == drawn.rend()) {
        // Not shown: its slot already holds what lies under it.
        noteRects(kind, x, y, s);
        return;
    }
    const auto at = std::next(found).base();
    const LayerMarker marker = *at;
    const auto place = std::size_t(at - drawn.begin());
    keepPatch(marker, std::span(drawn).first(place));
    drawn.erase(at);
    layer_.reindexFrom(place);
    layer_.changed(marker);
    noteRects(kind, marker.x, marker.y, s);
}

LayerMarker MarkerLayerEditor::inTodaysColour(LayerMarker m) const {
    if (m.kind == MarkerKind::Calibration) {
        m.color = state_.calMarkerColor;
    } else if (m.curve == curve_) {
        m.color = pointColor_;
    }
    // Another curve's points keep theirs.
    return m;
}

LayerMarker MarkerLayerEditor::pointMarker(int n) const {
    const TPoint p = state_.pointPixels[std::size_t(n)];
    return LayerMarker{MarkerKind::Point, n, p.X, p.Y, kPatchSize * (n - 1), pointColor_, curve_};
}

std::vector<LayerMarker> MarkerLayerEditor::calibrationListed() const {
    std::vector<LayerMarker> out;
    for (const LayerMarker& m : layer_.drawn_) {
        if (m.kind == MarkerKind::Calibration) {
            out.push_back(m);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const LayerMarker& a, const LayerMarker& b) { return a.n < b.n; });
    for (LayerMarker& m : out) {
        m.color = state_.calMarkerColor;
    }
    return out;
}

void MarkerLayerEditor::rebuild(const std::vector<LayerMarker>& calibration, bool points) {
    std::vector<LayerMarker> markers;
    if (calMarkersShown_) {
        for (const LayerMarker& m : calibration) {
            if (onPicture(picture_, m)) {
                markers.push_back(m);
            }
        }
    }
    if (points && pointMarkersShown_) {
        // Every curve's points, the curves in their order.
        const auto current = [&] {
            const int count = std::clamp(state_.pointCount, 0, PointLimits::kMaxPoints);
            markers.reserve(markers.size() + std::size_t(count));
            for (int n = 1; n <= count; ++n) {
                const LayerMarker m = pointMarker(n);
                if (onPicture(picture_, m)) {
                    markers.push_back(m);
                }
            }
        };
        bool currentListed = false;
        for (const OtherCurve& other : others_) {
            if (!currentListed && other.curve > curve_) {
                current();
                currentListed = true;
            }
            for (std::size_t i = 0; i < other.points->size(); ++i) {
                const int n = int(i) + 1;
                const TPoint p = other.points->pixel(i);
                const LayerMarker m{MarkerKind::Point, n, p.X, p.Y, kPatchSize * (n - 1),
                                    other.color, other.curve};
                if (onPicture(picture_, m)) {
                    markers.push_back(m);
                }
            }
        }
        if (!currentListed) {
            current();
        }
    }
    keepReplaced(markers);
    layer_.replace(std::move(markers));
}

void MarkerLayerEditor::drawPointMarker(int x, int y, int n, int s) {
    place(LayerMarker{MarkerKind::Point, n, x, y, s, pointColor_, curve_}, pointMarkersShown_);
}

void MarkerLayerEditor::erasePointMarker(int x, int y, int s) {
    erase(MarkerKind::Point, x, y, s);
}

void MarkerLayerEditor::drawCalMarker(int x, int y, int n, int s) {
    place(LayerMarker{MarkerKind::Calibration, n, x, y, s, state_.calMarkerColor},
          calMarkersShown_);
}

void MarkerLayerEditor::eraseCalMarker(int x, int y, int s) {
    erase(MarkerKind::Calibration, x, y, s);
}

void MarkerLayerEditor::hideAllPointMarkers() {
    rebuild(calibrationListed(), false);
}

void MarkerLayerEditor::showAllPointMarkers() {
    rebuild(calibrationListed(), true);
}

void MarkerLayerEditor::hideAllCalMarkers() {
    rebuild({}, true);
}

void MarkerLayerEditor::showAllCalMarkers(std::span<const CalMarkerEntry> entries) {
    std::vector<LayerMarker> calibration;
    for (const CalMarkerEntry& e : entries) {
        calibration.push_back(LayerMarker{MarkerKind::Calibration, e.row, e.x, e.y,
                                          kPatchSize * (e.row - 1), state_.calMarkerColor});
    }
    rebuild(calibration, true);
}

void MarkerLayerEditor::movePointMarker(int n) {
    std::vector<LayerMarker>& drawn = layer_.drawn_;
    const LayerMarker moved = pointMarker(n);
    const auto isIt = [&](const LayerMarker& d) {
        return d.kind == MarkerKind::Point && d.n == n && d.curve == curve_;
    };
    // Each point has one marker. Mostly the curve's markers end the list
    // in their order, and point n's is then found at once, not by a look
    // along 100,000 of them.
    auto found = drawn.rend();
    const std::ptrdiff_t guess = std::ptrdiff_t(drawn.size()) - (state_.pointCount - n) - 1;
    if (guess >= 0 && guess < std::ptrdiff_t(drawn.size()) && isIt(drawn[std::size_t(guess)])) {
        found = std::make_reverse_iterator(drawn.begin() + guess + 1);
    } else {
        found = std::find_if(drawn.rbegin(), drawn.rend(), isIt);
    }
    if (found == drawn.rend()) {
        if (!pointMarkersShown_ || !onPicture(picture_, moved)) {
            // Saved without being drawn, over every marker shown.
            keepPatch(moved, drawn);
        } else {
            redrawPointsFrom(n);
        }
        return;
    }
    const auto at = std::next(found).base();
    const LayerMarker old = *at;
    if (!onPicture(picture_, moved)) {
        redrawPointsFrom(n);
        return;
    }
    if ((old.x != moved.x || old.y != moved.y) && !fullSlot(moved)) {
        keepPatch(old, std::span(drawn).first(std::size_t(at - drawn.begin())));
    }
    *at = moved;
    layer_.cells_.move(std::uint32_t(at - drawn.begin()), old.x, old.y, moved.x, moved.y);
    layer_.changed(old);
    layer_.changed(moved);
    noteRects(MarkerKind::Point, moved.x, moved.y, moved.slot);
}

void MarkerLayerEditor::takeOutPoints(int first, int taken) {
    std::vector<LayerMarker>& drawn = layer_.drawn_;
    const int count = state_.pointCount;
    // The markers of points first to count + taken before the delete, one
    // after another in the order from `at`, each but the first `taken`
    // where the point now numbered `taken` less lies: the redraw then gives
    // the list without the markers at `at`, those after them renumbered.
    std::size_t at = drawn.size();
    bool inPlace =
        pointMarkersShown_ && first >= 1 && taken >= 1 && count <= PointLimits::kMaxPoints - taken;
    int next = first;
    for (std::size_t i = 0; inPlace && i < drawn.size(); ++i) {
        const LayerMarker& m = drawn[i];
        if (m.kind != MarkerKind::Point || m.curve != curve_ || m.n < first) {
            // Another marker between them would keep its place while they
            // move along the order.
            inPlace = at == drawn.size() || next > count + taken;
            continue;
        }
        if (at == drawn.size()) {
            at = i;
        }
        const TPoint p = next >= first + taken ? state_.pointPixels[std::size_t(next - taken)]
                                               : TPoint{m.x, m.y};
        inPlace = m.n == next && i == at + std::size_t(next - first) && m.x == p.X && m.y == p.Y;
        ++next;
    }
    if (!inPlace || at == drawn.size() || next != count + taken + 1) {
        redrawPointsFrom(first);
        return;
    }
    const auto gone = std::size_t(taken);
    // Each marker after them as the redraw gives it: in today's colour of
    // its kind, the points numbered `taken` less.
    const auto redrawn = [&](LayerMarker m) {
        m = inTodaysColour(m);
        if (m.kind == MarkerKind::Point && m.curve == curve_ && m.n > first) {
            m.n -= taken;
            m.slot -= taken * kPatchSize;
        }
        return m;
    };
    // The slots the strips keep: only markers of the first curve with a
    // slot in them have a say. The redraw moves a slot down by `taken`
    // places, so a point's marker beyond that is passed over unread: among
    // many points nearly all are.
    const int slotReach = (PointLimits::kStripSlots + taken) * kPatchSize;
    std::vector<LayerMarker> kept;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const LayerMarker& listed = drawn[i];
        if ((i >= at && i < at + gone) || listed.curve != 0 ||
            (listed.kind == MarkerKind::Point && listed.slot >= slotReach)) {
            continue;
        }
        const LayerMarker m = i < at ? listed : redrawn(listed);
        if (stripKey(m) >= 0) {
            kept.push_back(m);
        }
    }
    keepReplaced(kept);
    // The markers from `at` on change (their places stay): a few are told
    // patch by patch, many as the area around them, gathered as the list
    // closes up over the ones taken out, in the same pass.
    const std::size_t size = drawn.size() - gone;
    const std::size_t changedMarkers = 2 * (drawn.size() - at) - gone;
    const bool byPatches = MarkerLayer::byPatches(changedMarkers, size);
    MarkerLayer::Covered change;
    if (byPatches) {
        change = MarkerLayer::covered(std::span(drawn).subspan(at),
                                      std::span(drawn).subspan(at + gone), size);
    }
    MarkerBounds bounds;
    for (std::size_t i = at; i < at + gone; ++i) {
        bounds.add(drawn[i]);
    }
    // The markers are plain values: the list closes up in one block move,
    // and each is then mended where it lies.
    static_assert(std::is_trivially_copyable_v<LayerMarker>);
    drawn.erase(drawn.begin() + std::ptrdiff_t(at), drawn.begin() + std::ptrdiff_t(at + gone));
    const TColor calColor = state_.calMarkerColor;
    for (std::size_t i = at; i < size; ++i) {
        LayerMarker& m = drawn[i];
        // As it was: a number's marker is never narrower than a lower one's.
        bounds.add(m);
        if (m.kind == MarkerKind::Calibration) {
            m.color = calColor;
        } else if (m.curve == curve_) {
            m.color = pointColor_;
            if (m.n > first) {
                m.n -= taken;
                m.slot -= taken * kPatchSize;
            }
        }
    }
    if (!byPatches) {
        change.markers = changedMarkers;
        change.area = bounds.area();
    }
    layer_.cells_.eraseAt(std::uint32_t(at), std::uint32_t(gone));
    layer_.tell(std::move(change));
}

void MarkerLayerEditor::putBackPoints(int first, int added) {
    std::vector<LayerMarker>& drawn = layer_.drawn_;
    const int count = state_.pointCount;
    // The markers of the points that were first to count - added, one
    // after another in the order, each where the point now numbered
    // `added` more lies: the redraw then puts the new markers before them
    // and renumbers them. Markers of other kinds or curves may follow them
    // (a curve digitized after this one); the redraw draws the last points'
    // markers after those.
    std::vector<LayerMarker> put;
    bool inPlace =
        pointMarkersShown_ && first >= 1 && added >= 1 && count <= PointLimits::kMaxPoints;
    for (int n = first; inPlace && n < first + added; ++n) {
        put.push_back(pointMarker(n));
        inPlace = onPicture(picture_, put.back());
    }
    std::size_t at = drawn.size();
    int next = first;
    for (std::size_t i = 0; inPlace && i < drawn.size(); ++i) {
        const LayerMarker& m = drawn[i];
        if (m.kind != MarkerKind::Point || m.curve != curve_ || m.n < first) {
            inPlace = at == drawn.size() || next > count - added;
            continue;
        }
        if (at == drawn.size()) {
            at = i;
        }
        const TPoint p = state_.pointPixels[std::size_t(next) + std::size_t(added)];
        inPlace = m.n == next && i == at + std::size_t(next - first) && m.x == p.X && m.y == p.Y;
        ++next;
    }
    if (!inPlace || next != count - added + 1) {
        redrawPointsFrom(first);
        return;
    }
    // The run of the points' markers, and the markers after it.
    const auto run = std::size_t(next - first);
    const std::size_t runEnd = at + run;
    const std::size_t trailing = drawn.size() - std::min(runEnd, drawn.size());
    // Each marker from `at` on as the redraw gives it: the points' in
    // today's colour, numbered `added` more; the others in today's colour
    // of their kind.
    const auto renumbered = [&](LayerMarker m) {
        m.color = pointColor_;
        m.n += added;
        m.slot += added * kPatchSize;
        return m;
    };
    const auto redrawn = [&](std::size_t i) {
        return i < runEnd ? renumbered(drawn[i]) : inTodaysColour(drawn[i]);
    };
    // The slots the strips keep, as in takeOutPoints: a point's marker
    // whose slot is past the strips has none after the renumbering either.
    std::vector<LayerMarker> kept;
    for (std::size_t i = 0; i < at; ++i) {
        if (stripKey(drawn[i]) >= 0) {
            kept.push_back(drawn[i]);
        }
    }
    for (const LayerMarker& m : put) {
        if (stripKey(m) >= 0) {
            kept.push_back(m);
        }
    }
    for (std::size_t i = at; i < drawn.size(); ++i) {
        const LayerMarker& listed = drawn[i];
        if (listed.curve != 0 ||
            (listed.kind == MarkerKind::Point && listed.slot >= kPointStripWidth)) {
            continue;
        }
        if (const LayerMarker m = redrawn(i); stripKey(m) >= 0) {
            kept.push_back(m);
        }
    }
    keepReplaced(kept);
    // The markers from `at` on change: told as takeOutPoints tells them.
    const auto more = std::size_t(added);
    const std::size_t size = drawn.size() + more;
    const std::size_t changedMarkers = 2 * (drawn.size() - at) + more;
    const bool byPatches = MarkerLayer::byPatches(changedMarkers, size);
    std::vector<LayerMarker> before;
    if (byPatches) {
        before.assign(drawn.begin() + std::ptrdiff_t(at), drawn.end());
    }
    MarkerBounds bounds;
    for (const LayerMarker& m : put) {
        bounds.add(m);
    }
    for (std::size_t i = at; i < drawn.size(); ++i) {
        drawn[i] = redrawn(i);
        // Numbered more: never narrower than it was.
        bounds.add(drawn[i]);
    }
    drawn.insert(drawn.begin() + std::ptrdiff_t(at), put.begin(), put.end());
    layer_.cells_.insertAt(std::uint32_t(at), put);
    if (trailing > 0) {
        // The new markers and the run's, in order, fill the run's places;
        // the last `added` of them go after the markers that followed.
        const std::size_t from = at + run;
        std::rotate(drawn.begin() + std::ptrdiff_t(from),
                    drawn.begin() + std::ptrdiff_t(from + more), drawn.end());
        layer_.cells_.rotateTail(std::uint32_t(from), std::uint32_t(more));
    }
    MarkerLayer::Covered change;
    if (byPatches) {
        change = MarkerLayer::covered(before, std::span(drawn).subspan(at), size);
    } else {
        change.markers = changedMarkers;
        change.area = bounds.area();
    }
    layer_.tell(std::move(change));
}

void MarkerLayerEditor::redrawPointsFrom(int first) {
    const std::vector<LayerMarker>& drawn = layer_.drawn_;
    const auto from = std::find_if(drawn.begin(), drawn.end(), [&](const LayerMarker& d) {
        return d.kind == MarkerKind::Point && d.n >= first && d.curve == curve_;
    });
    const int count = std::clamp(state_.pointCount, 0, PointLimits::kMaxPoints);
    // The new list keeps the room the old one had: a capture after it then
    // appends without moving every marker.
    std::vector<LayerMarker> markers;
    markers.reserve(std::max(drawn.capacity(), drawn.size() + 1));
    markers.assign(drawn.begin(), from);
    int next = std::max(first, 1);
    std::vector<std::pair<LayerMarker, std::size_t>> unseen;
    const auto placeThrough = [&](int last) {
        for (; next <= std::min(last, count); ++next) {
            const LayerMarker m = pointMarker(next);
            if (pointMarkersShown_ && onPicture(picture_, m)) {
                markers.push_back(m);
            } else if (m.slot < kPointStripWidth) {
                // Saved without being drawn, over the markers drawn so far.
                unseen.emplace_back(m, markers.size());
            }
        }
    };
    for (auto it = from; it != drawn.end(); ++it) {
        if (it->kind == MarkerKind::Point && it->n >= first && it->curve == curve_) {
            placeThrough(it->n);
        } else {
            // Drawn again as it was, in today's colour of its kind.
            markers.push_back(inTodaysColour(*it));
        }
    }
    placeThrough(count);
    keepReplaced(markers);
    for (const auto& [m, under] : unseen) {
        keepPatch(m, std::span(markers).first(under));
    }
    layer_.replace(std::move(markers));
}
