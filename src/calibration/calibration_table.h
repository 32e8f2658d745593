#pragma once

class StringGrid;

// The calibration table: 5 columns and 4 rows, column 0 and row 0 fixed.
// Row n holds reference point n: Pixel X, Pixel Y, Data X, Data Y.
namespace CalibrationTable {

constexpr int kColCount = 5;
constexpr int kRowCount = 4;
constexpr int kPixelXCol = 1;
constexpr int kPixelYCol = 2;
constexpr int kDataXCol = 3;
constexpr int kDataYCol = 4;

// Shape, sizes, font and the header texts.
void configure(StringGrid& grid);
// The dialog's creation step: the header cells centred.
void initialise(StringGrid& grid);

}  // namespace CalibrationTable
