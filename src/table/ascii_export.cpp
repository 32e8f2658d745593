#include "table/ascii_export.h"

#include <algorithm>

#include "platform/string_grid.h"

namespace AsciiExport {

void stage(const StringGrid& dataGrid, int pointCount, bool withHeaders, StringGrid& staging) {
    // The point count never exceeds the rows below the header; keeping it in
    // range here keeps the staged shape valid whatever the caller holds.
    const int points = std::clamp(pointCount, 0, dataGrid.RowCount() - 1);
    const int skip = withHeaders ? 0 : 1;  // the fixed row and column left out
    const int cols = std::max(dataGrid.ColCount() - skip, 1);
    const int rows = std::max(withHeaders ? points + 1 : points, 1);

    staging.ClearAll();  // texts and cell properties, so every cell is left-aligned
    staging.SetFixedCols(0);
    staging.SetFixedRows(0);
    staging.SetColCount(cols);
    staging.SetRowCount(rows);
    for (int r = 0; r < (withHeaders ? points + 1 : points); ++r) {
        for (int c = 0; c < cols; ++c) {
            staging.SetCells(c, r, dataGrid.Cells(c + skip, r + skip));
        }
    }
}

}  // namespace AsciiExport
