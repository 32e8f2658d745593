#include <QClipboard>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/string_grid.h"
#include "support/qt_printers.h"
#include "table/data_table.h"

namespace {

// The data table as the main window sets it up at start.
class DataTableGrid : public ::testing::Test {
protected:
    DataTableGrid() {
        DataTable::configure(grid);
        DataTable::initialise(grid);
    }

    void putPoint(int n, const char* x, const char* y) {
        grid.SetCells(1, n, QString::fromUtf8(x));
        grid.SetCells(2, n, QString::fromUtf8(y));
    }

    StringGrid grid;
};

// --- Cells, counts and clearing ---------------------------------------------

TEST(StringGridCells, ReadEmptyUntilWrittenAndIgnoreCellsOutsideTheGrid) {
    StringGrid g(3, 4);
    EXPECT_EQ(g.Cells(2, 3), QString());
    g.SetCells(2, 3, QStringLiteral("last"));
    EXPECT_EQ(g.Cells(2, 3), QStringLiteral("last"));
    for (auto [c, r] : {std::pair{3, 0}, {0, 4}, {-1, 0}, {0, -1}}) {
        g.SetCells(c, r, QStringLiteral("outside"));
        EXPECT_EQ(g.Cells(c, r), QString());
    }
    // Column 3 of row 0 would be column 0 of row 1 in the cell array.
    EXPECT_EQ(g.Cells(0, 1), QString());
    EXPECT_THROW(g.ensureCellProperties(3, 0), std::out_of_range);
    EXPECT_FALSE(g.hasCellProperties(0, 1));
}

// Texts set in a batch are told once, at its end, as the block that holds
// the cells that changed (so a view repaints that part alone); cells set to
// the text they had, or a batch that changes nothing, tell nothing.
TEST(StringGridCells, ABatchTellsTheBlockOfTheCellsItChanged) {
    StringGrid g(3, 30);
    g.SetCells(1, 4, QStringLiteral("same"));
    std::vector<std::array<int, 4>> blocks;
    int single = 0;
    int many = 0;
    QObject::connect(&g, &StringGrid::blockChanged, [&](int l, int t, int r, int b) {
        blocks.push_back({l, t, r, b});
    });
    QObject::connect(&g, &StringGrid::cellChanged, [&] { ++single; });
    QObject::connect(&g, &StringGrid::cellsChanged, [&] { ++many; });
    g.beginBatch();
    g.SetCells(2, 9, QStringLiteral("a"));
    g.beginBatch();  // nested: told at the outer end
    g.SetCells(1, 5, QStringLiteral("b"));
    g.SetCells(1, 4, QStringLiteral("same"));
    g.SetCells(2, 12, QStringLiteral("c"));
    g.endBatch();
    EXPECT_TRUE(blocks.empty());
    g.endBatch();
    ASSERT_EQ(blocks.size(), 1U);
    EXPECT_EQ(blocks[0], (std::array<int, 4>{1, 5, 2, 12}));
    g.beginBatch();
    g.SetCells(1, 4, QStringLiteral("same"));
    g.endBatch();
    EXPECT_EQ(blocks.size(), 1U);
    EXPECT_EQ(single, 0);
    EXPECT_EQ(many, 0);
}

// A grid of 4 columns and 10 rows whose cells below the header row each
// hold "column:row", with the blocks it tells of since.
struct PlacesGrid {
    PlacesGrid() {
        for (int row = 1; row < g.RowCount(); ++row) {
            for (int col = 0; col < g.ColCount(); ++col) {
                g.SetCells(col, row, QStringLiteral("%1:%2").arg(col).arg(row));
            }
        }
        QObject::connect(&g, &StringGrid::blockChanged, [this](int l, int t, int r, int b) {
            blocks.push_back({l, t, r, b});
        });
    }
    // Columns 0 and 3 as filled; in columns 1 and 2, row r holds what row
    // `from(r)` was filled with, or nothing where that is 0.
    template <class From> void expectColumnsOneAndTwoFrom(From from) const {
        for (int row = 1; row < 10; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(g.Cells(0, row), QStringLiteral("0:%1").arg(row));
            EXPECT_EQ(g.Cells(3, row), QStringLiteral("3:%1").arg(row));
            for (int col : {1, 2}) {
                const int source = from(row);
                EXPECT_EQ(g.Cells(col, row),
                          source == 0 ? QString() : QStringLiteral("%1:%2").arg(col).arg(source));
            }
        }
    }

    StringGrid g{4, 10};
    std::vector<std::array<int, 4>> blocks;
};

// Taking rows out of a list moves the texts below them up, empties the rows
// left at the bottom, leaves other columns as they were and tells the block
// once.
TEST(StringGridCells, ShiftUpMovesTheRowsBelowAndEmptiesTheBottom) {
    PlacesGrid grid;
    StringGrid& g = grid.g;
    std::vector<std::array<int, 4>>& blocks = grid.blocks;
    g.shiftUp(1, 2, 3, 8, 2);  // rows 3 and 4 of columns 1 and 2 taken out
    grid.expectColumnsOneAndTwoFrom([](int row) {
        return row < 3 || row == 9 ? row : row <= 6 ? row + 2 : 0;
    });
    ASSERT_EQ(blocks.size(), 1U);
    EXPECT_EQ(blocks[0], (std::array<int, 4>{1, 3, 2, 8}));
    // Inside a batch it is told with the batch's other changes.
    g.beginBatch();
    g.shiftUp(1, 1, 1, 9, 1);
    g.SetCells(3, 2, QStringLiteral("x"));
    g.endBatch();
    ASSERT_EQ(blocks.size(), 2U);
    EXPECT_EQ(blocks[1], (std::array<int, 4>{1, 1, 3, 9}));
}

// Rows put back: those from the row on move down, the rows put back are
// emptied for their texts, and what passes the range's end falls out.
TEST(StringGridCells, ShiftDownMovesTheRowsDownAndEmptiesTheRowsMadeRoomFor) {
    PlacesGrid grid;
    StringGrid& g = grid.g;
    std::vector<std::array<int, 4>>& blocks = grid.blocks;
    g.shiftDown(1, 2, 3, 8, 2);  // room for two rows at row 3
    grid.expectColumnsOneAndTwoFrom([](int row) {
        return row < 3 || row == 9 ? row : row <= 4 ? 0 : row - 2;
    });
    ASSERT_EQ(blocks.size(), 1U);
    EXPECT_EQ(blocks[0], (std::array<int, 4>{1, 3, 2, 8}));
    // Taking them out again gives the rows back, but those that fell out.
    g.shiftUp(1, 2, 3, 8, 2);
    for (int row = 1; row <= 8; ++row) {
        EXPECT_EQ(g.Cells(1, row), row <= 6 ? QStringLiteral("1:%1").arg(row) : QString());
    }
}

TEST(StringGridCells, ResizingKeepsTheCellsThatStayInside) {
    StringGrid g(3, 3);
    g.SetDefaultColWidth(70);
    g.SetColWidths(1, 120);
    g.SetCells(1, 1, QStringLiteral("kept"));
    g.SetCells(2, 2, QStringLiteral("dropped"));
    g.SetAlignments(1, 1, TAlignment::taCenter);
    g.SetColCount(2);
    g.SetRowCount(2);
    g.SetColCount(4);
    g.SetRowCount(4);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("kept"));
    EXPECT_EQ(g.Alignments(1, 1), TAlignment::taCenter);
    EXPECT_EQ(g.Cells(2, 2), QString());
    EXPECT_EQ(g.ColWidths(1), 120);
    EXPECT_EQ(g.ColWidths(3), 70);
    EXPECT_THROW(g.SetRowCount(0), GrafeltoError);
    EXPECT_THROW(g.SetColCount(StringGrid::kMaxColCount + 1), GrafeltoError);
    EXPECT_EQ(g.RowCount(), 4);
}

TEST_F(DataTableGrid, ClearNormalCellsKeepsNumbersAndHeadersClearEmptiesEverything) {
    putPoint(1, "0.5", "12.25");
    grid.ClearNormalCells();
    EXPECT_EQ(grid.Cells(1, 1), QString());
    EXPECT_EQ(grid.Cells(2, 1), QString());
    EXPECT_EQ(grid.Cells(1, 0), QStringLiteral("X"));
    EXPECT_EQ(grid.Cells(0, 100), QStringLiteral("100"));

    grid.Clear();
    EXPECT_EQ(grid.Cells(1, 0), QString());
    EXPECT_EQ(grid.Cells(0, 1), QString());
    // Clear empties the text only; the alignments stay.
    EXPECT_EQ(grid.Alignments(0, 1), TAlignment::taCenter);
    grid.ClearAll();
    EXPECT_FALSE(grid.hasCellProperties(0, 1));
    EXPECT_EQ(grid.Alignments(0, 1), TAlignment::taLeftJustify);
}

// --- Selection and the copied text ------------------------------------------

TEST_F(DataTableGrid, SelectRowsTakesEveryNormalColumnAndAtLeastOneRow) {
    grid.SelectRows(1, 3);
    EXPECT_EQ(grid.Selection(), (GridRect{1, 1, 2, 3}));
    grid.SelectRows(0, 2);  // a program may take in the header row
    EXPECT_EQ(grid.Selection(), (GridRect{1, 0, 2, 1}));
    grid.SelectRows(5, 0);
    EXPECT_EQ(grid.Selection(), (GridRect{1, 5, 2, 5}));
    grid.SelectRows(99, 10);
    EXPECT_EQ(grid.Selection(), (GridRect{1, 99, 2, 100}));
}

TEST_F(DataTableGrid, SelectionTakesCornersInAnyOrderAndKeepsTheFocusInside) {
    EXPECT_EQ(grid.Selection(), (GridRect{1, 1, 1, 1}));
    EXPECT_EQ(grid.focusCol(), 1);
    EXPECT_EQ(grid.focusRow(), 1);
    grid.SelectRange(2, 1, 7, 4);
    EXPECT_EQ(grid.Selection(), (GridRect{1, 4, 2, 7}));
    EXPECT_EQ(grid.focusCol(), 1);
    EXPECT_EQ(grid.focusRow(), 4);
    grid.setFocusCell(2, 6);
    grid.SelectRange(1, 2, 5, 9);  // the focus is inside and stays
    EXPECT_EQ(grid.focusRow(), 6);
    grid.SelectRange(-5, 9, 90, 500);
    EXPECT_EQ(grid.Selection(), (GridRect{0, 90, 2, 100}));
}

struct CopyCase {
    const char* name;
    GridRect selection;
    const char* text;
};

const CopyCase kCopyCases[] = {
    {"one cell", {2, 2, 2, 2}, "1.5"},
    {"one row", {1, 2, 2, 2}, "0.25\t1.5"},
    {"three rows", {1, 1, 2, 3}, "0.5\t12.25\r\n0.25\t1.5\r\n-3\t7E-5\r\n"},
    {"one column of two rows", {2, 1, 2, 2}, "12.25\r\n1.5\r\n"},
    {"empty rows keep their tabs", {1, 4, 2, 5}, "\t\r\n\t\r\n"},
    {"header row selected by a program", {1, 0, 2, 0}, "X\tY"},
    {"number column and headers selected by a program", {0, 0, 1, 1}, "\tX\r\n1\t0.5\r\n"},
};

TEST_F(DataTableGrid, CopiedTextFollowsTheSelection) {
    putPoint(1, "0.5", "12.25");
    putPoint(2, "0.25", "1.5");
    putPoint(3, "-3", "7E-5");
    for (const CopyCase& c : kCopyCases) {
        SCOPED_TRACE(c.name);
        grid.setSelection(c.selection);
        EXPECT_EQ(grid.selectionText(), QString::fromUtf8(c.text));
    }
}

TEST_F(DataTableGrid, CopiedTextDoesNotDependOnTheFocusedCell) {
    putPoint(1, "a", "b");
    putPoint(2, "c", "d");
    grid.SelectRange(1, 2, 1, 2);
    for (auto [c, r] : {std::pair{1, 1}, {2, 2}, {2, 1}}) {
        grid.setFocusCell(c, r);
        EXPECT_EQ(grid.selectionText(), QStringLiteral("a\tb\r\nc\td\r\n"));
    }
}

TEST_F(DataTableGrid, CopyPutsPlainTextAloneOnTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("old content"));
    grid.CopySelectionToClipboard();  // the empty start selection
    EXPECT_EQ(clipboard->text(), QString());

    putPoint(1, "0.5", "12.25");
    grid.SelectRows(1, 1);
    grid.CopySelectionToClipboard();
    EXPECT_EQ(clipboard->text(), QStringLiteral("0.5\t12.25"));
    const QMimeData* mime = clipboard->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->formats(), QStringList{QStringLiteral("text/plain")});
}

// --- Column fitting -----------------------------------------------------------

TEST_F(DataTableGrid, AutoSizeColFitsTheWidestTextNeverBelowTheMinimum) {
    ASSERT_EQ(grid.minAutoColWidth(), 70);
    ASSERT_EQ(grid.ColWidths(1), 70);
    const QString label = QStringLiteral("Temperature of the outer shell in kelvin");
    const QString value = QStringLiteral("123456.789012345678");
    ASSERT_GT(grid.cellTextWidth(label), grid.cellTextWidth(value));
    ASSERT_GT(grid.cellTextWidth(value), 70);
    // The margins come on top of the text itself.
    EXPECT_GT(grid.cellTextWidth(label), QFontMetrics(grid.font()).horizontalAdvance(label));

    // A short column stays at the minimum.
    grid.AutoSizeCol(1);
    EXPECT_EQ(grid.ColWidths(1), 70);
    // A long header widens the column; so does a long value beneath it.
    grid.SetCells(1, 0, label);
    grid.AutoSizeCol(1);
    EXPECT_EQ(grid.ColWidths(1), grid.cellTextWidth(label));
    grid.SetCells(1, 5, value);
    grid.AutoSizeCol(1);
    EXPECT_EQ(grid.ColWidths(1), grid.cellTextWidth(label));
    // A shorter header makes the column fit its widest text again...
    grid.SetCells(1, 0, QStringLiteral("T"));
    grid.AutoSizeCol(1);
    EXPECT_EQ(grid.ColWidths(1), grid.cellTextWidth(value));
    // ...and never narrower than the minimum.
    grid.SetCells(1, 5, QString());
    grid.AutoSizeCol(1);
    EXPECT_EQ(grid.ColWidths(1), 70);
    // Other columns are left alone.
    EXPECT_EQ(grid.ColWidths(0), 50);
    EXPECT_EQ(grid.ColWidths(2), 70);
}

TEST(StringGridAutoSize, HasNoUpperBound) {
    StringGrid g(2, 2);
    g.setMinAutoColWidth(70);
    const QString text(2000, u'W');
    g.SetCells(1, 1, text);
    g.AutoSizeCol(1);
    EXPECT_EQ(g.ColWidths(1), g.cellTextWidth(text));
    EXPECT_GT(g.ColWidths(1), 10000);
}

// --- ASCII text ------------------------------------------------------------

struct AsciiCase {
    const char* name;
    int cols;
    int rows;
    std::vector<const char*> cells;  // row by row
    std::vector<const char*> lines;  // each followed by CR LF in the file
};

const AsciiCase kAsciiCases[] = {
    {"two points with headers",
     3,
     3,
     {"", "X", "Y", "1", "0.5", "12.25", "2", "1.75", "3"},
     {"  X    Y     ", "1 0.5  12.25 ", "2 1.75 3     "}},
    {"two points without headers",
     2,
     2,
     {"0.5", "12.25", "1.75", "3"},
     {"0.5  12.25 ", "1.75 3     "}},
    {"headers and no points", 3, 1, {"", "X", "Y"}, {" X Y "}},
    {"no headers and no points", 2, 1, {"", ""}, {"  "}},
    {"a long header sets its column's width",
     2,
     2,
     {"Temp", "Y", "1", "2"},
     {"Temp Y ", "1    2 "}},
    {"text is cut at its first line break",
     2,
     3,
     {"ab\r\ncdefgh", "1", "ab\ncdefgh", "2", "abc\rdefgh", "3"},
     {"ab  1 ", "ab  2 ", "abc 3 "}},
    {"characters, not bytes, set the width", 2, 2, {"°C", "x", "K", "y"}, {"°C x ", "K  y "}},
};

TEST(StringGridAscii, LinesAreFieldsOneWiderThanTheirColumnsLongestText) {
    for (const AsciiCase& c : kAsciiCases) {
        SCOPED_TRACE(c.name);
        StringGrid g(c.cols, c.rows);
        g.SetFixedCols(0);
        g.SetFixedRows(0);
        for (std::size_t i = 0; i < c.cells.size(); ++i) {
            const int col = int(i) % c.cols;
            const int row = int(i) / c.cols;
            g.SetCells(col, row, QString::fromUtf8(c.cells[i]));
        }
        QByteArray expected;
        for (const char* line : c.lines) {
            expected += QByteArray(line) + "\r\n";
        }
        EXPECT_EQ(g.asciiText(), expected);
    }
}

TEST(StringGridAscii, ColumnsWiderThan255CharactersKeepTheirLayout) {
    StringGrid g(2, 2);
    g.SetFixedCols(0);
    g.SetFixedRows(0);
    const QString longText(300, u'a');
    g.SetCells(0, 0, longText);
    g.SetCells(1, 0, QStringLiteral("y"));
    g.SetCells(0, 1, QStringLiteral("b"));
    const QByteArray text = g.asciiText();
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 3);  // two lines and what follows the last LF
    EXPECT_EQ(lines[0], longText.toLatin1() + " y \r");
    EXPECT_EQ(lines[1], "b" + QByteArray(300, ' ') + "  \r");
    EXPECT_TRUE(lines[2].isEmpty());
}

TEST(StringGridAscii, SaveWritesTheTextAndReplacesAnEarlierFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("points.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'z'));
    }
    StringGrid g(2, 1);
    g.SetFixedCols(0);
    g.SetFixedRows(0);
    g.SetCells(0, 0, QStringLiteral("1"));
    g.SetCells(1, 0, QStringLiteral("2"));
    g.SaveToASCII(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("1 2 \r\n"));
}

TEST(StringGridAscii, AFileThatCannotBeCreatedIsReportedByName) {
    QTemporaryDir dir;
    StringGrid g(1, 1);
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing/points.txt")),
         QStringLiteral("No such file or directory")},
        {dir.path(), QStringLiteral("Is a directory")},
    };
    for (const auto& c : cases) {
        try {
            g.SaveToASCII(c.path);
            ADD_FAILURE() << "no error for " << c.path.toStdString();
        } catch (const GrafeltoError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cannot Create file ") + c.path +
                                       QStringLiteral(": ") + c.reason + u'.');
        }
    }
}

}  // namespace
