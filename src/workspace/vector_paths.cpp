#include "workspace/vector_paths.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

std::size_t VectorContent::vertexCount() const {
    std::size_t n = 0;
    for (const VectorPath& p : paths) {
        n += p.points.size();
    }
    return n;
}

std::optional<QPointF> VectorContent::snap(QPointF p, double reach) const {
    const double reach2 = reach * reach;
    std::optional<QPointF> vertex;
    double bestVertex = reach2;
    std::optional<QPointF> onSegment;
    double bestSegment = reach2;
    for (const VectorPath& path : paths) {
        const std::vector<QPointF>& v = path.points;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const QPointF d = v[i] - p;
            const double d2 = QPointF::dotProduct(d, d);
            if (d2 <= bestVertex) {
                bestVertex = d2;
                vertex = v[i];
            }
            if (i + 1 < v.size()) {
                const QPointF a = v[i];
                const QPointF ab = v[i + 1] - a;
                const double len2 = QPointF::dotProduct(ab, ab);
                const double t =
                    len2 > 0.0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
                const QPointF q = a + t * ab;
                const QPointF e = q - p;
                const double e2 = QPointF::dotProduct(e, e);
                if (e2 <= bestSegment) {
                    bestSegment = e2;
                    onSegment = q;
                }
            }
        }
    }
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
        const double scale = std::sqrt(std::abs(transform_.determinant()));
        const double width =
            !stroked ? 0.0 : (pen_.isCosmetic() ? pen_.widthF() : pen_.widthF() * scale);
        const QColor colour = stroked ? pen_.color() : brush_.color();
        for (const QPolygonF& polygon : path.toSubpathPolygons(transform_)) {
            if (polygon.size() < 2 || full()) {
                continue;
            }
            VectorPath recorded;
            recorded.colour = colour;
            recorded.width = std::max(width, 1.0 * stroked);
            recorded.points.reserve(std::size_t(polygon.size()));
            for (const QPointF& p : polygon) {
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
            const QBrush brush = brush_;
            brush_ = Qt::NoBrush;
            drawPath(path);
            brush_ = brush;
            return;
        }
        drawPath(path);
    }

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
    mutable RecordingEngine engine;
};

VectorRecorder::VectorRecorder(int width, int height, std::size_t maxVertices)
    : device_(std::make_unique<Device>(width, height, maxVertices)),
      painter_(std::make_unique<QPainter>(device_.get())) {}

VectorRecorder::~VectorRecorder() {
    painter_.reset();
}

QPainter& VectorRecorder::painter() {
    return *painter_;
}

VectorContent VectorRecorder::take() {
    painter_->end();
    return std::move(device_->engine.content);
}
