#include <gtest/gtest.h>

#include "platform/string_grid.h"
#include "table/ascii_export.h"
#include "table/data_table.h"

namespace {

// The data table as the program has it, with `points` rows of values.
void fillTable(StringGrid& grid, int points) {
    grid.ClearNormalCells();
    DataTable::configure(grid);
    DataTable::initialise(grid);
    for (int r = 1; r <= points; ++r) {
        grid.SetCells(1, r, QStringLiteral("x%1").arg(r));
        grid.SetCells(2, r, QStringLiteral("y%1").arg(r));
    }
}

// The staging grid is plain whatever it held before: no fixed cells, no
// cell properties (the table's centred row numbers and headers come over as
// left-aligned text), and nothing left from a larger earlier export.
TEST(AsciiExportTest, StagingGridIsPlainAndHoldsOnlyThisExport) {
    StringGrid table(3, 101);
    fillTable(table, 3);
    StringGrid staging(1, 1);
    staging.SetAlignments(0, 0, TAlignment::taRightJustify);

    AsciiExport::stage(table, 3, true, staging);
    EXPECT_EQ(staging.ColCount(), 3);
    EXPECT_EQ(staging.RowCount(), 4);
    EXPECT_EQ(staging.FixedCols(), 0);
    EXPECT_EQ(staging.FixedRows(), 0);
    for (int r = 0; r < staging.RowCount(); ++r) {
        for (int c = 0; c < staging.ColCount(); ++c) {
            EXPECT_FALSE(staging.hasCellProperties(c, r)) << c << ',' << r;
        }
    }
    EXPECT_EQ(staging.Cells(1, 0), QStringLiteral("X"));
    EXPECT_EQ(staging.Cells(0, 3), QStringLiteral("3"));
    EXPECT_EQ(staging.Cells(2, 3), QStringLiteral("y3"));

    AsciiExport::stage(table, 1, false, staging);
    EXPECT_EQ(staging.ColCount(), 2);
    EXPECT_EQ(staging.RowCount(), 1);
    EXPECT_EQ(staging.asciiText(), QByteArray("x1 y1 \r\n"));

    fillTable(table, 0);
    AsciiExport::stage(table, 0, false, staging);
    EXPECT_EQ(staging.RowCount(), 1);
    EXPECT_EQ(staging.asciiText(), QByteArray("  \r\n"));
}

}  // namespace
