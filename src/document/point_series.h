#pragma once

#include <QPointF>

#include <algorithm>
#include <vector>

#include "document/edit_history.h"
#include "platform/point_limits.h"
#include "platform/types.h"

class WorkDocument;

// The captured points of the curve being digitized, with one owner. A point
// is its exact picture position, the pixel its marker goes on, the X and Y
// texts of its table row and its numbered marker on the picture; this class
// keeps all of them in step and is the only writer of each: the data
// table's point cells, the working state's pointCount, pointPixels and
// markerStripOffset, and the point markers. Capture, extraction, the edits,
// and opening a picture or a project all go through it.
class PointSeries final {
public:
    explicit PointSeries(WorkDocument& document) : document_(document) {}
    PointSeries(const PointSeries&) = delete;
    PointSeries& operator=(const PointSeries&) = delete;

    // The pixel whose marker shows a point at `exact`: the pixel holding the
    // position, a position on a border going to the left or upper pixel.
    // Every point's marker is placed by this one rule.
    static TPoint markerPixel(QPointF exact);

    // The most points the series holds: PointLimits::kMaxPoints, or less
    // where a caller sets a lower bound (a test of the full table).
    int capacity() const { return capacity_; }
    void setCapacity(int capacity) { capacity_ = std::clamp(capacity, 0, PointLimits::kMaxPoints); }
    int count() const { return int(points_.size()); }
    bool full() const { return count() >= capacity(); }
    // Point n, 1 <= n <= count().
    const PointEntry& at(int n) const { return points_[std::size_t(n - 1)]; }
    const std::vector<PointEntry>& points() const { return points_; }

    // Adds point count() + 1 at `exact` with its table texts and its marker.
    // Only while not full().
    void append(QPointF exact, const QString& x, const QString& y);
    // Adds point count() + 1 as `entry` holds it (its own marker pixel).
    void appendEntry(const PointEntry& entry);
    // Point n becomes `entry`: its row, and its marker where it moved.
    void replace(int n, const PointEntry& entry);
    // Takes `removeCount` points from index `at` (point at + 1) and puts
    // `entries` in their place: at the end a capture's or an undo's cost,
    // one point for one a move's, anything else as assign() does.
    void splice(std::size_t at, std::size_t removeCount, const std::vector<PointEntry>& entries);
    // Takes `removeCount` points from index `at`: the rows after them close
    // up and their markers are renumbered.
    void erase(std::size_t at, std::size_t removeCount);
    // Puts `entries` in before index `at` (an undone delete): the rows from
    // there move down and their markers are renumbered. Only while the
    // series has room for them.
    void insert(std::size_t at, const std::vector<PointEntry>& entries);
    // Takes the last point, its row and its marker away. Only while count() > 0.
    void removeLast();
    // Makes the series hold `target`: rows rewritten where they differ, and
    // the markers taken off from the first point that differs and drawn
    // again, so the picture is what capturing `target` in order would have
    // given. True when a marker changed.
    bool assign(const std::vector<PointEntry>& target);
    // A new picture: no points and an empty table.
    void clear();
    // Another curve's points become the series' (the current curve
    // changed): rows and the working state, not the markers, which are on
    // the picture already.
    void load(std::vector<PointEntry> points);
    // A project was opened: its table cells are in place and its picture
    // holds its markers; the series takes the points' pixels from the
    // project and their texts from the table.
    void adopt(const std::vector<TPoint>& pixels, int markerStripOffset);

private:
    void writeRow(int n, const QString& x, const QString& y);
    // Stores the count, and gives the table the rows the points take.
    void storeCount();
    // Room in the working state's pointPixels for point n.
    void holdPixels(int n);
    // The series becomes `points`: their rows, the rows of the `oldCount`
    // points before emptied beyond them, and their pixels; not the count,
    // nor the markers.
    void holdRows(std::vector<PointEntry> points, int oldCount);

    WorkDocument& document_;
    std::vector<PointEntry> points_;
    int capacity_ = PointLimits::kMaxPoints;
};
