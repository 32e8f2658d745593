/*
 * Records what a painter draws as polylines in picture coordinates and then answers which vertex,
 * segment or stroke lies near a point. VectorRecorder joins a painter to a device whose engine
 * keeps the pen, brush and transform it is told of and turns each drawing call into paths; take()
 * ends the painting and hands them over. The first search sorts the segments into a grid of square
 * cells, and later ones visit just the cells around the point. The grid refers to paths and points
 * by number, so the paths must stay as they are once it is made.
 */
#include "workspace/vector_paths.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The cell of the index that coordinate v falls in, counted from `origin`
// in cells of `cell`, kept to 0 to count - 1 however far off (or not a
// number) v is.
int cellNumber(double v, double origin, double cell, int count) {
    const double d = std::floor((v - origin) / cell);
    // Written as a negation so that NaN, for which each comparison is false, also lands in cell 0.
    // With origin 0 and cells of 16, v = 40 gives 2.
    if (!(d > 0.0)) {
        return 0;
    }
    // Compared as doubles before the conversion, because turning a double beyond int's range into
    // an int is undefined.
    return d >= double(count - 1) ? count - 1 : int(d);
}

}  // namespace

std::size_t VectorContent::vertexCount() const {
    std::size_t n = 0;
    for (const VectorPath& p : paths) {
        n += p.points.size();
    }
    return n;
}

// Counts capacity, not size, since that is what is allocated. The figure grows once the first
// search has made the index; the texts are not counted.
std::size_t VectorContent::memoryBytes() const {
    std::size_t bytes = paths.capacity() * sizeof(VectorPath);
    for (const VectorPath& p : paths) {
        bytes += p.points.capacity() * sizeof(QPointF);
    }
    if (index_) {
        bytes += sizeof(Index) + index_->offsets.capacity() * sizeof(std::uint32_t) +
                 index_->entries.capacity() * sizeof(index_->entries.front());
    }
    return bytes;
}

// Makes the index on the first call and keeps it in the mutable index_, so that first call writes
// to the object although it is const. A copy of the content shares a finished index, which stays
// right for it because the entries are numbers, not pointers.
const VectorContent::Index& VectorContent::index() const {
    if (index_) {
        return *index_;
    }
    auto index = std::make_shared<Index>();
    double left = std::numeric_limits<double>::infinity();
    double top = left;
    double right = -left;
    double bottom = -left;
    std::size_t vertices = 0;
    for (const VectorPath& path : paths) {
        for (const QPointF& v : path.points) {
            // One infinite coordinate would stretch the box, and with it the cells, without limit.
            // Such points stay out of the box only; the walk below still marks them, in a border
            // cell.
            if (!std::isfinite(v.x()) || !std::isfinite(v.y())) {
                continue;
            }
            left = std::min(left, v.x());
            top = std::min(top, v.y());
            right = std::max(right, v.x());
            bottom = std::max(bottom, v.y());
        }
        vertices += path.points.size();
    }
    // Without a finite point left stays at plus and right at minus infinity, so the index is left
    // empty and searches return at once.
    if (left <= right) {
        // Cells of 16 pixels at least, and about one for every four points,
        // so that the index stays small beside the points.
        const double area = std::max(1.0, (right - left) * (bottom - top));
        // Nor more than about twice the square root of the points along
        // either side, so that a page whose points spread far along one
        // direction keeps a small index too.
        const double longest = std::max(right - left, bottom - top);
        // For 1000 points in a box of 1600 x 1200 the area term is sqrt(7680), about 87.6, and the
        // length term about 25.3. The cell becomes 87.6 wide, which makes 19 columns and 14 rows,
        // 266 cells in all.
        index->cell = std::max({16.0, std::sqrt(area * 4.0 / double(vertices)),
                                longest / (2.0 * std::sqrt(double(vertices)))});
        index->origin = QPointF(left, top);
        // The one added gives points on the far edge a cell, and a box without width still gets
        // one column.
        index->columns = int((right - left) / index->cell) + 1;
        index->rows = int((bottom - top) / index->cell) + 1;
        const auto cellOf = [&](QPointF v) {
            const int cx = cellNumber(v.x(), left, index->cell, index->columns);
            const int cy = cellNumber(v.y(), top, index->cell, index->rows);
            return std::uint32_t(cy) * std::uint32_t(index->columns) + std::uint32_t(cx);
        };
        // (cell, path, first point) for each cell a segment passes through,
        // walked in steps of half a cell; a lone point marks its own.
        std::vector<std::array<std::uint32_t, 3>> marks;
        for (std::size_t pi = 0; pi < paths.size(); ++pi) {
            const std::vector<QPointF>& v = paths[pi].points;
            for (std::size_t i = 0; i < v.size(); ++i) {
                const QPointF a = v[i];
                // The last point of a path is paired with itself. It gets an entry although no
                // segment starts there, so whoever reads the entries must check that i + 1 exists.
                const QPointF b = i + 1 < v.size() ? v[i + 1] : a;
                // Half a cell a step; a segment within the box crosses no
                // more cells than its sides hold, one beyond it is cut there.
                const double halfCells = std::ceil(2.0 * QLineF(a, b).length() / index->cell);
                // The limit is applied while the count is a double: an infinite or NaN length
                // fails the comparison below and takes the limit. A segment of 100 pixels over
                // cells of 16 has 13 half cells and is walked in 14 steps of about 7 pixels.
                const double most = 2.0 * double(index->columns + index->rows);
                const int steps = int(halfCells < most ? halfCells : most) + 1;
                // No cell has this number, so the first step is sure to leave a mark; after it
                // only a change of cell does.
                std::uint32_t last = std::numeric_limits<std::uint32_t>::max();
                for (int k = 0; k <= steps; ++k) {
                    const std::uint32_t c = cellOf(a + (b - a) * (double(k) / steps));
                    if (c != last) {
                        marks.push_back({c, std::uint32_t(pi), std::uint32_t(i)});
                        last = c;
                    }
                }
            }
        }
        // Sorting brings the marks of a cell together, as the offsets need, and puts equal ones
        // side by side for unique() to drop.
        std::sort(marks.begin(), marks.end());
        marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
        const std::size_t cells = std::size_t(index->columns) * std::size_t(index->rows);
        index->offsets.assign(cells + 1, 0);
        index->entries.reserve(marks.size());
        for (const auto& m : marks) {
            // Counts are kept one place further on, so that the running sum below turns them into
            // starts. Cells with 2, 0 and 3 entries give 0, 2, 0, 3 and then 0, 2, 2, 5; the empty
            // cell 1 runs from 2 to 2.
            ++index->offsets[m[0] + 1];
            index->entries.emplace_back(m[1], m[2]);
        }
        for (std::size_t c = 0; c < cells; ++c) {
            index->offsets[c + 1] += index->offsets[c];
        }
    }
    // An empty index is kept as well, so a page without points is not gone through again at each
    // search.
    index_ = std::move(index);
    return *index_;
}

namespace {

// The point of segment a-b nearest p.
QPointF nearestOnSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    // t is the share of the way from a to b, held to the segment's ends. For p = (3, 4) and a
    // segment from (0, 0) to (10, 0) it is 30 / 100, giving (3, 0). A segment without length would
    // divide by zero and gives a.
    const double t = len2 > 0.0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return a + t * ab;
}

double distance2(QPointF a, QPointF b) {
    const QPointF d = a - b;
    return QPointF::dotProduct(d, d);
}

}  // namespace

// Visits whole cells, so a segment may lie farther off than `reach` and may come more than once,
// from several cells. Each visitor has to measure the distance itself and must bear repeats.
template <typename Visit>
void VectorContent::forEachSegmentNear(QPointF p, double reach, const Visit& visit) const {
    const Index& idx = index();
    if (idx.empty()) {
        return;
    }
    const auto cell = [&](double v, double origin, int count) {
        return cellNumber(v, origin, idx.cell, count);
    };
    // With origin 0, cells of 16, p.x() = 30 and a reach of 5, the columns are those of 25 and 35,
    // 1 and 2. A point beyond the box searches the border cells.
    const int x0 = cell(p.x() - reach, idx.origin.x(), idx.columns);
    const int x1 = cell(p.x() + reach, idx.origin.x(), idx.columns);
    const int y0 = cell(p.y() - reach, idx.origin.y(), idx.rows);
    const int y1 = cell(p.y() + reach, idx.origin.y(), idx.rows);
    for (int cy = y0; cy <= y1; ++cy) {
        for (int cx = x0; cx <= x1; ++cx) {
            const std::size_t c = std::size_t(cy) * std::size_t(idx.columns) + std::size_t(cx);
            for (std::uint32_t k = idx.offsets[c]; k < idx.offsets[c + 1]; ++k) {
                const auto [path, first] = idx.entries[k];
                visit(paths[path], std::size_t(first));
            }
        }
    }
}

const VectorPath* VectorContent::strokeNear(QPointF p, double reach) const {
    const VectorPath* best = nullptr;
    // Distances are compared squared, which spares the roots. Starting from the reach makes it the
    // limit, itself included.
    double bestDistance = reach * reach;
    forEachSegmentNear(p, reach, [&](const VectorPath& path, std::size_t i) {
        // Width 0 marks a path that is only filled; the second test passes over the entry of a
        // path's last point.
        if (path.width <= 0.0 || i + 1 >= path.points.size()) {
            return;
        }
        const double d2 = distance2(nearestOnSegment(p, path.points[i], path.points[i + 1]), p);
        if (d2 <= bestDistance) {
            bestDistance = d2;
            best = &path;
        }
    });
    // Points into `paths`, so it holds only as long as that vector is neither changed nor
    // destroyed.
    return best;
}

std::optional<QPointF> VectorContent::snap(QPointF p, double reach) const {
    std::optional<QPointF> vertex;
    double bestVertex = reach * reach;
    std::optional<QPointF> onSegment;
    double bestSegment = reach * reach;
    forEachSegmentNear(p, reach, [&](const VectorPath& path, std::size_t i) {
        const std::vector<QPointF>& v = path.points;
        // Both ends are tried, because the cells searched may hold the segment without holding the
        // entry that starts at its far end.
        for (const std::size_t j : {i, i + 1}) {
            if (j < v.size() && distance2(v[j], p) <= bestVertex) {
                bestVertex = distance2(v[j], p);
                vertex = v[j];
            }
        }
        if (i + 1 < v.size()) {
            const QPointF q = nearestOnSegment(p, v[i], v[i + 1]);
            if (distance2(q, p) <= bestSegment) {
                bestSegment = distance2(q, p);
                onSegment = q;
            }
        }
    });
    return vertex ? vertex : onSegment;
}

namespace {

// Picture coordinates have pixel centres at whole numbers, a painter's at
// halves.
const QPointF kToPicture(-0.5, -0.5);

// Records what a painter draws instead of drawing it. It claims every
// feature, so that the painter hands it paths and transforms as they are
// rather than breaking them into pixels.
class RecordingEngine final : public QPaintEngine {
public:
    explicit RecordingEngine(std::size_t maxVertices)
        : QPaintEngine(QPaintEngine::AllFeatures), maxVertices_(maxVertices) {}

    VectorContent content;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Copies only what is flagged as changed. The members must therefore keep their values between
    // calls, and whoever alters one for a moment has to put it back.
    void updateState(const QPaintEngineState& state) override {
        const QPaintEngine::DirtyFlags flags = state.state();
        if (flags & QPaintEngine::DirtyPen) {
            pen_ = state.pen();
        }
        if (flags & QPaintEngine::DirtyBrush) {
            brush_ = state.brush();
        }
        if (flags & QPaintEngine::DirtyTransform) {
            transform_ = state.transform();
        }
    }

    void drawPath(const QPainterPath& path) override {
        const bool stroked = pen_.style() != Qt::NoPen;
        const bool filled = brush_.style() != Qt::NoBrush;
        if (!stroked && !filled) {
            return;
        }
        // The root of the determinant is the mean scale: stretching by 2 and by 8 gives sqrt(16) =
        // 4. A cosmetic pen keeps its width under any transform and is not scaled.
        const double scale = std::sqrt(std::abs(transform_.determinant()));
        const double width =
            !stroked ? 0.0 : (pen_.isCosmetic() ? pen_.widthF() : pen_.widthF() * scale);
        const QColor colour = stroked ? pen_.color() : brush_.color();
        // Flattens curves into lines and applies the transform, so the points come out in the
        // device's pixels.
        for (const QPolygonF& polygon : path.toSubpathPolygons(transform_)) {
            // The limit is tested before each polyline, which is recorded whole or not at all.
            if (polygon.size() < 2 || full()) {
                continue;
            }
            VectorPath recorded;
            recorded.colour = colour;
            // A stroke counts as at least 1 pixel wide, for a hairline pen of width 0 would
            // otherwise look like a fill and strokeNear() would skip it.
            recorded.width = std::max(width, 1.0 * stroked);
            recorded.points.reserve(std::size_t(polygon.size()));
            for (const QPointF& p : polygon) {
                // The centre of the first pixel is (0.5, 0.5) to the painter and becomes (0, 0)
                // here.
                recorded.points.push_back(p + kToPicture);
            }
            vertices_ += recorded.points.size();
            content.paths.push_back(std::move(recorded));
        }
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        if (count < 2) {
            return;
        }
        QPainterPath path(points[0]);
        for (int i = 1; i < count; ++i) {
            path.lineTo(points[i]);
        }
        if (mode != PolylineMode) {
            path.closeSubpath();
        } else {
            // An open polyline has no inside. With the brush left in place, drawPath() would
            // record it as a fill even when there is no pen.
            const QBrush brush = brush_;
            brush_ = Qt::NoBrush;
            drawPath(path);
            brush_ = brush;
            return;
        }
        drawPath(path);
    }

    // Each line becomes a path of its own, without the brush for the same reason as an open
    // polyline.
    void drawLines(const QLineF* lines, int count) override {
        const QBrush brush = brush_;
        brush_ = Qt::NoBrush;
        for (int i = 0; i < count; ++i) {
            QPainterPath path(lines[i].p1());
            path.lineTo(lines[i].p2());
            drawPath(path);
        }
        brush_ = brush;
    }

    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            QPainterPath path;
            path.addRect(rects[i]);
            drawPath(path);
        }
    }

    // Left empty on purpose: the base class would turn the text into outlines, and the letters
    // would be recorded as paths.
    void drawTextItem(const QPointF&, const QTextItem&) override {}

    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}

private:
    bool full() const { return vertices_ >= maxVertices_; }

    std::size_t maxVertices_;
    std::size_t vertices_ = 0;
    QPen pen_;
    QBrush brush_;
    QTransform transform_;
};

}  // namespace

struct VectorRecorder::Device final : QPaintDevice {
    Device(int width, int height, std::size_t maxVertices)
        : width_(width), height_(height), engine(maxVertices) {}

    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return width_;
        case PdmHeight:
            return height_;
        case PdmWidthMM:
            // Agrees with the 72 dpi reported below: 720 pixels are 254 mm.
            return int(std::lround(width_ * 25.4 / 72.0));
        case PdmHeightMM:
            return int(std::lround(height_ * 25.4 / 72.0));
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

    int width_;
    int height_;
    // Mutable because paintEngine() is const yet has to hand out an engine that can be changed.
    mutable RecordingEngine engine;
};

VectorRecorder::VectorRecorder(int width, int height, std::size_t maxVertices)
    : device_(std::make_unique<Device>(width, height, maxVertices)),
      painter_(std::make_unique<QPainter>(device_.get())) {}

// The painter has to go before the device it paints on; the reset spells that order out.
VectorRecorder::~VectorRecorder() {
    painter_.reset();
}

QPainter& VectorRecorder::painter() {
    return *painter_;
}

// Ends the painting before the content is moved out. The painter is inactive from then on, so a
// recorder serves for one recording.
VectorContent VectorRecorder::take() {
    painter_->end();
    return std::move(device_->engine.content);
}
