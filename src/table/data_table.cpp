#include "table/data_table.h"

#include <algorithm>

#include "platform/number_text.h"
#include "platform/string_grid.h"

namespace DataTable {

void configure(StringGrid& grid) {
    grid.SetColCount(kColCount);
    grid.SetRowCount(kRowCount);
    grid.SetFixedCols(1);
    grid.SetFixedRows(1);
    grid.SetDefaultColWidth(kDefaultColWidth);
    grid.SetDefaultRowHeight(kRowHeight);
    grid.SetColWidths(0, kNumberColWidth);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    grid.setFont(font);
    grid.setEditable(false);
    grid.SetCells(1, 0, QStringLiteral("X"));
    grid.SetCells(2, 0, QStringLiteral("Y"));
}

void initialise(StringGrid& grid) {
    grid.SetAlignments(1, 0, TAlignment::taCenter);
    grid.SetAlignments(2, 0, TAlignment::taCenter);
    for (int r = 1; r < grid.RowCount(); ++r) {
        grid.SetCells(0, r, intToText(r));
        grid.SetAlignments(0, r, TAlignment::taCenter);
    }
    grid.SetColAlignment(0, TAlignment::taCenter);
    grid.setMinAutoColWidth(grid.DefaultColWidth());
}

void fitRows(StringGrid& grid, int points) {
    const int needed = std::max(kRowCount, points + 1);
    const int old = grid.RowCount();
    // Grows by a quarter at a time and shrinks only when fewer than half
    // the rows are in use, so that captures and undos one at a time seldom
    // add or take a row of the view.
    if (needed <= old && (old == kRowCount || 2 * needed > old)) {
        return;
    }
    const int rows = needed > old ? std::min(std::max(needed, old + old / 4), StringGrid::kMaxRowCount)
                                  : needed;
    grid.SetRowCount(rows);
    // Rows beyond the first 100 are numbered as they come; they are
    // centred by the column's own alignment rather than a cell's each.
    for (int r = old; r < rows; ++r) {
        grid.SetCells(0, r, intToText(r));
    }
}

void trimRows(StringGrid& grid, int points) {
    const int rows = std::max(kRowCount, points + 1);
    if (grid.RowCount() != rows) {
        grid.SetRowCount(rows);
    }
}

}  // namespace DataTable
