#pragma once

#include "platform/point_limits.h"

class StringGrid;

// The data table: 3 columns and 101 rows at start, the number column and
// the header row fixed; row n holds the data X and Y of point n. It grows
// with the points beyond 100 and comes back to 101 rows when they go.
namespace DataTable {

constexpr int kColCount = 3;
constexpr int kRowCount = PointLimits::kStripSlots + 1;
// The columns that hold a point's data X and Y.
constexpr int kXCol = 1;
constexpr int kYCol = 2;
constexpr int kDefaultColWidth = 70;
constexpr int kNumberColWidth = 50;
constexpr int kRowHeight = 21;

// Gives a grid the table's shape, sizes, font and header labels.
void configure(StringGrid& grid);

// The main window's start-up step for the table: centred headers, rows
// numbered 1 to 100 and centred, automatic sizing never below 70 pixels.
void initialise(StringGrid& grid);

// Gives the table room for `points` points (row n for point n, never fewer
// than 101 rows), numbering the rows it adds. It grows by a quarter at a
// time and shrinks only when less than half of it is used, so the rows
// beyond the last point are empty, as the first 100 are at start.
void fitRows(StringGrid& grid, int points);
// Exactly the rows `points` points need, never fewer than 101 (before the
// table is written to a file).
void trimRows(StringGrid& grid, int points);

}  // namespace DataTable
