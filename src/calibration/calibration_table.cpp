/*
 * Lays out a grid as the calibration table and centres its headers. Both loops in initialise start
 * at 1, so the corner cell (0, 0) is not among the cells centred.
 */
#include "calibration/calibration_table.h"

#include "platform/string_grid.h"

namespace CalibrationTable {

void configure(StringGrid& grid) {
    grid.SetColCount(kColCount);
    grid.SetRowCount(kRowCount);
    grid.SetFixedCols(1);
    grid.SetFixedRows(1);
    grid.SetDefaultRowHeight(21);
    // One width per column, the header column first. The list must grow with kColCount, since an
    // entry left out would be zero and give a column of no width.
    static constexpr int kWidths[kColCount] = {100, 60, 60, 60, 60};
    for (int c = 0; c < kColCount; ++c) {
        grid.SetColWidths(c, kWidths[c]);
    }
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    grid.setFont(font);
    grid.setEditable(true);
    grid.SetCells(1, 0, QStringLiteral("Pixel X"));
    grid.SetCells(2, 0, QStringLiteral("Pixel Y"));
    grid.SetCells(3, 0, QStringLiteral("Data X"));
    grid.SetCells(4, 0, QStringLiteral("Data Y"));
    grid.SetCells(0, 1, QStringLiteral("1st Point"));
    grid.SetCells(0, 2, QStringLiteral("2nd Point"));
    grid.SetCells(0, 3, QStringLiteral("3rd Point"));
}

void initialise(StringGrid& grid) {
    for (int c = 1; c < kColCount; ++c) {
        grid.SetAlignments(c, 0, TAlignment::taCenter);
    }
    for (int r = 1; r < kRowCount; ++r) {
        grid.SetAlignments(0, r, TAlignment::taCenter);
    }
}

}  // namespace CalibrationTable
