#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

// What a vector page (a PDF page, an SVG picture) draws, in picture
// coordinates (pixel (i, j) has its centre at (i, j)), as it was drawn onto
// the page's pixels: each stroked or filled path as the polylines it is made
// of, and a PDF's words.
struct VectorPath {
    std::vector<QPointF> points;  // a polyline; closed ones repeat the first point
    QColor colour;                // the pen's, or the brush's when only filled
    double width = 0.0;           // the pen's width in pixels; 0 when only filled
};

// A run of text the page writes (a word), with its box in picture
// coordinates.
struct VectorText {
    QRectF box;
    QString text;
};

class VectorContent {
public:
    std::vector<VectorPath> paths;
    // The page's words: a PDF's as its text layer has them, an SVG's text
    // elements.
    std::vector<VectorText> texts;

    bool empty() const { return paths.empty(); }
    std::size_t vertexCount() const;
    // The memory the paths and their index (once made) take, in bytes.
    std::size_t memoryBytes() const;

    // The nearest point of a path to `p` within `reach` picture pixels: a
    // vertex within reach first, else the nearest point on a segment. It
    // looks only at the segments near `p`, through an index of them made
    // on the first call (the paths must not change after it), so a page of
    // millions of points costs a pointer move no more than one of a few.
    std::optional<QPointF> snap(QPointF p, double reach) const;
    // The stroked path that passes nearest `p` within `reach`, or nullptr.
    const VectorPath* strokeNear(QPointF p, double reach) const;

private:
    // The segments by square cells of the picture: cell c (row by row)
    // holds the segments (path, first point) that pass through it, which
    // are entries[offsets[c]] to entries[offsets[c + 1]].
    struct Index {
        double cell = 16.0;
        int columns = 0;
        int rows = 0;
        QPointF origin;
        std::vector<std::uint32_t> offsets;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
        bool empty() const { return entries.empty(); }
    };
    const Index& index() const;
    // Calls visit(path, first point) for each segment in the cells within
    // `reach` of `p`.
    template <typename Visit>
    void forEachSegmentNear(QPointF p, double reach, const Visit& visit) const;
    mutable std::shared_ptr<const Index> index_;
};

// Paints with `draw` onto a recording device of `width` x `height` pixels
// and returns what it drew, at most `maxVertices` vertices (a page of
// millions is cut there, keeping what came first).
template <typename Draw>
VectorContent recordVectors(int width, int height, std::size_t maxVertices, const Draw& draw);

// The device behind recordVectors: a QPainter on it records instead of
// painting.
class VectorRecorder final {
public:
    VectorRecorder(int width, int height, std::size_t maxVertices);
    ~VectorRecorder();
    VectorRecorder(const VectorRecorder&) = delete;
    VectorRecorder& operator=(const VectorRecorder&) = delete;

    // A painter on the recording device; valid until take().
    QPainter& painter();
    VectorContent take();

private:
    struct Device;
    std::unique_ptr<Device> device_;
    std::unique_ptr<QPainter> painter_;
};

template <typename Draw>
VectorContent recordVectors(int width, int height, std::size_t maxVertices, const Draw& draw) {
    VectorRecorder recorder(width, height, maxVertices);
    draw(recorder.painter());
    return recorder.take();
}
