/*
 * Keeps the points, their table rows, pointPixels, pointCount, the strip offset and the drawn
 * markers in step. The entries in points_ count from 0, while points, rows and pointPixels count
 * from 1, so index at is point at + 1. A change in the history arrives through splice, which picks
 * the cheapest path: the end of the series, one point for one, erase, insert, or a full assign.
 * load and adopt take over points whose markers are already on the picture, so they touch no
 * marker.
 */
#include "document/point_series.h"

#include <algorithm>

#include "document/work_document.h"
#include "table/data_table.h"
#include "workspace/markers.h"
#include "workspace/view_mapping.h"

namespace {

// Many rows rewritten at once tell the table's views once.
class TableBatch final {
public:
    // The destructor ends the batch, so beginBatch is matched even when a rewrite leaves its scope
    // through an exception.
    explicit TableBatch(StringGrid& grid) : grid_(grid) { grid_.beginBatch(); }
    ~TableBatch() { grid_.endBatch(); }
    TableBatch(const TableBatch&) = delete;
    TableBatch& operator=(const TableBatch&) = delete;

private:
    StringGrid& grid_;
};

}  // namespace

// Whole numbers are pixel centres, so 10.5 lies on the border between two pixels and goes to 10.
TPoint PointSeries::markerPixel(QPointF exact) {
    return TPoint{holdingPixel(exact.x()), holdingPixel(exact.y())};
}

void PointSeries::writeRow(int n, const QString& x, const QString& y) {
    // A cell set to the text it holds tells nobody, so a rewrite of many
    // rows costs the rows that change.
    StringGrid& table = document_.dataTable;
    table.SetCells(DataTable::kXCol, n, x);
    table.SetCells(DataTable::kYCol, n, y);
}

// Works the strip offset out afresh from the count, one patch per point packed from 0. Bulk
// changes use this, while appendEntry and removeLast step the offset themselves.
void PointSeries::storeCount() {
    WorkingState& state = document_.state;
    state.pointCount = count();
    state.markerStripOffset = markers::kPatchSize * count();
    DataTable::fitRows(document_.dataTable, count());
}

// Slot n exists only when the size exceeds n: 101 slots reach point 100, and asking for 101
// doubles them to 202. The vector is not shrunk here, so its size is not the number of points.
void PointSeries::holdPixels(int n) {
    std::vector<TPoint>& pixels = document_.state.pointPixels;
    if (pixels.size() <= std::size_t(n)) {
        // Grows as a vector does, so captures one at a time stay cheap.
        pixels.resize(std::max(std::size_t(n) + 1, pixels.size() * 2));
    }
}

void PointSeries::append(QPointF exact, const QString& x, const QString& y) {
    appendEntry(PointEntry{markerPixel(exact), x, y, exact});
}

void PointSeries::appendEntry(const PointEntry& entry) {
    WorkingState& state = document_.state;
    const TPoint pixel = entry.pixel;
    const QString& x = entry.x;
    const QString& y = entry.y;
    points_.push_back(entry);
    const int n = count();
    DataTable::fitRows(document_.dataTable, n);
    holdPixels(n);
    writeRow(n, x, y);
    state.pointPixels[std::size_t(n)] = pixel;
    state.pointCount = n;
    // The marker gets the strip place at the current offset, and only then does the offset move on
    // to the next free patch.
    document_.markers().drawPointMarker(pixel.X, pixel.Y, n, state.markerStripOffset);
    state.markerStripOffset += markers::kPatchSize;
}

void PointSeries::removeLast() {
    WorkingState& state = document_.state;
    const int n = count();
    writeRow(n, QString(), QString());
    // The offset stands just past the last patch, so it steps back first to give the erase the
    // place where that patch begins.
    state.markerStripOffset -= markers::kPatchSize;
    const TPoint p = points_.back().pixel;
    document_.markers().erasePointMarker(p.X, p.Y, state.markerStripOffset);
    points_.pop_back();
    state.pointCount = n - 1;
    DataTable::fitRows(document_.dataTable, n - 1);
}

void PointSeries::replace(int n, const PointEntry& entry) {
    // A copy, because the slot is overwritten below and the old pixel still decides whether the
    // marker moves.
    const PointEntry old = points_[std::size_t(n - 1)];
    writeRow(n, entry.x, entry.y);
    points_[std::size_t(n - 1)] = entry;
    document_.state.pointPixels[std::size_t(n)] = entry.pixel;
    if (old.pixel != entry.pixel) {
        document_.markers().movePointMarker(n);
    }
}

void PointSeries::splice(std::size_t at, std::size_t removeCount,
                         const std::vector<PointEntry>& entries) {
    const std::size_t size = points_.size();
    // Clamping at first keeps size - at from wrapping below zero. With 5 points, at 8 and
    // removeCount 2 become 5 and 0, which is a plain append.
    at = std::min(at, size);
    removeCount = std::min(removeCount, size - at);
    // The change reaches the end, so no later point needs a new number. With 5 points, at 3 and
    // removeCount 2, points 5 and 4 are taken off and the entries appended.
    if (at + removeCount == size) {
        for (std::size_t i = 0; i < removeCount; ++i) {
            removeLast();
        }
        for (const PointEntry& e : entries) {
            appendEntry(e);
        }
        return;
    }
    if (removeCount == 1 && entries.size() == 1) {
        replace(int(at) + 1, entries.front());
        return;
    }
    if (entries.empty()) {
        erase(at, removeCount);
        return;
    }
    // insert needs room for all its entries; without it the change falls through to assign, which
    // cuts the result at capacity.
    if (removeCount == 0 && count() + int(entries.size()) <= capacity()) {
        insert(at, entries);
        return;
    }
    std::vector<PointEntry> target(points_.begin(), points_.begin() + std::ptrdiff_t(at));
    target.insert(target.end(), entries.begin(), entries.end());
    target.insert(target.end(), points_.begin() + std::ptrdiff_t(at + removeCount), points_.end());
    assign(target);
}

// Taking 2 of 5 points from index 1 removes points 2 and 3; old points 4 and 5 become 2 and 3, in
// rows and pixels alike.
void PointSeries::erase(std::size_t at, std::size_t removeCount) {
    const int oldCount = count();
    points_.erase(points_.begin() + std::ptrdiff_t(at),
                  points_.begin() + std::ptrdiff_t(at + removeCount));
    std::vector<TPoint>& pixels = document_.state.pointPixels;
    // Row n is point n: the rows after the ones taken out move up, their
    // texts moved rather than written again.
    document_.dataTable.shiftUp(DataTable::kXCol, DataTable::kYCol, int(at) + 1, oldCount,
                                int(removeCount));
    // The pixels of the points after them move down in one block: read
    // from the entries, they would cost a pass over every entry's memory.
    std::copy(pixels.begin() + std::ptrdiff_t(at + 1 + removeCount),
              pixels.begin() + std::ptrdiff_t(oldCount) + 1,
              pixels.begin() + std::ptrdiff_t(at + 1));
    // Refits the table to the smaller count, so it has to follow shiftUp, which works on rows up
    // to oldCount.
    storeCount();
    document_.markers().takeOutPoints(int(at) + 1, int(removeCount));
}

void PointSeries::insert(std::size_t at, const std::vector<PointEntry>& entries) {
    const int oldCount = count();
    const auto added = int(entries.size());
    points_.insert(points_.begin() + std::ptrdiff_t(at), entries.begin(), entries.end());
    const int newCount = count();
    StringGrid& table = document_.dataTable;
    DataTable::fitRows(table, newCount);
    {
        // Row n is point n: the rows from the first put back move down,
        // their texts moved rather than written again.
        const TableBatch batch(table);
        table.shiftDown(DataTable::kXCol, DataTable::kYCol, int(at) + 1, newCount, added);
        for (int i = 0; i < added; ++i) {
            writeRow(int(at) + 1 + i, entries[std::size_t(i)].x, entries[std::size_t(i)].y);
        }
    }
    // Comes before the iterators below are taken, since growing the vector would invalidate them.
    holdPixels(newCount);
    std::vector<TPoint>& pixels = document_.state.pointPixels;
    // Runs from the back because the ranges can overlap. With 4 points and 2 put in at index 1,
    // pixels 2 to 4 go to 4 to 6, leaving slots 2 and 3 for the new ones.
    std::copy_backward(pixels.begin() + std::ptrdiff_t(at) + 1,
                       pixels.begin() + std::ptrdiff_t(oldCount) + 1,
                       pixels.begin() + std::ptrdiff_t(newCount) + 1);
    for (int i = 0; i < added; ++i) {
        pixels[at + 1 + std::size_t(i)] = entries[std::size_t(i)].pixel;
    }
    storeCount();
    document_.markers().putBackPoints(int(at) + 1, added);
}

void PointSeries::holdRows(std::vector<PointEntry> points, int oldCount) {
    const int newCount = int(points.size());
    // Fits the longer of the two counts, so old rows can still be emptied: going from 5 points to
    // 3 blanks rows 4 and 5. The callers' storeCount then fits the new count.
    DataTable::fitRows(document_.dataTable, std::max(oldCount, newCount));
    holdPixels(newCount);
    {
        const TableBatch batch(document_.dataTable);
        for (int n = 1; n <= std::max(oldCount, newCount); ++n) {
            const bool held = n <= newCount;
            writeRow(n, held ? points[std::size_t(n - 1)].x : QString(),
                     held ? points[std::size_t(n - 1)].y : QString());
        }
    }
    // The room the points had is kept: the next capture then appends
    // without moving every point to new memory.
    if (points.capacity() < points_.capacity()) {
        points.reserve(points_.capacity());
    }
    points_ = std::move(points);
    for (int n = 1; n <= newCount; ++n) {
        document_.state.pointPixels[std::size_t(n)] = points_[std::size_t(n - 1)].pixel;
    }
}

bool PointSeries::assign(const std::vector<PointEntry>& target) {
    const int oldCount = count();
    const int newCount = std::min(int(target.size()), capacity());
    // Finds the first point whose marker pixel differs. This has to precede holdRows, which
    // replaces the old points being compared.
    int first = 1;
    while (first <= std::min(oldCount, newCount) &&
           points_[std::size_t(first - 1)].pixel == target[std::size_t(first - 1)].pixel) {
        ++first;
    }
    holdRows(std::vector<PointEntry>(target.begin(), target.begin() + newCount), oldCount);
    storeCount();
    // True only when both counts are equal and every pixel matches; changed texts alone are still
    // written but return false. Cutting 5 points to their first 3 gives first = 4, so the markers
    // are redrawn from there.
    if (first > std::max(oldCount, newCount)) {
        return false;
    }
    document_.markers().redrawPointsFrom(first);
    return true;
}

void PointSeries::load(std::vector<PointEntry> points) {
    const int oldCount = count();
    const int newCount = std::min(int(points.size()), capacity());
    // newCount is at most the size, so this only cuts points beyond capacity.
    points.resize(std::size_t(newCount));
    holdRows(std::move(points), oldCount);
    storeCount();
}

void PointSeries::clear() {
    points_.clear();
    storeCount();
    document_.dataTable.ClearNormalCells();
}

void PointSeries::adopt(const std::vector<TPoint>& pixels, int markerStripOffset) {
    WorkingState& state = document_.state;
    const StringGrid& table = document_.dataTable;
    points_.clear();
    const int n = std::min(int(pixels.size()), capacity());
    holdPixels(n);
    for (int i = 1; i <= n; ++i) {
        const TPoint p = pixels[std::size_t(i - 1)];
        // Only pixels are given, so the exact position becomes the pixel's centre.
        points_.push_back(PointEntry{p, table.Cells(DataTable::kXCol, i),
                                     table.Cells(DataTable::kYCol, i), QPointF(p.X, p.Y)});
        state.pointPixels[std::size_t(i)] = p;
    }
    state.pointCount = n;
    // Taken as given rather than worked out from the count, unlike in storeCount.
    state.markerStripOffset = markerStripOffset;
}
