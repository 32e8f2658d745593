#pragma once

#include "platform/point_limits.h"

class StringGrid;

// The data table: 3 columns and 101 rows, the number column and the header
// row fixed; row n holds the data X and Y of point n.
namespace DataTable {

constexpr int kColCount = 3;
constexpr int kRowCount = PointLimits::kCapacity + 1;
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

}  // namespace DataTable
