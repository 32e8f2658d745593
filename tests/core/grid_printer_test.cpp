/*
 * Tests how the grid is cut into printed pages, first as numbers and then on paper. The tests of
 * GridPrinterTest select rows, adjust a PrintSettings and ask a GridPrintLayout for its pages,
 * rows, columns and sizes. GridPrintJobTest prints the same grid to A4 PDF files in a temporary
 * folder and reads their text, page size and pixels back through PdfReader. Selection and settings
 * are in place before a layout or job is made from them. Lengths in the settings are tenths of a
 * millimetre, while the grid's own sizes are pixels at 96 dpi.
 */
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>

#include "platform/string_grid.h"
#include "support/pdf_reader.h"
#include "table/data_table.h"
#include "table/grid_printer.h"

namespace {

// The data table's shape (number column 50, data columns 70, rows 21
// pixels) with `points` rows filled.
class GridPrinterTest : public ::testing::Test {
protected:
    GridPrinterTest() {
        DataTable::configure(grid);
        DataTable::initialise(grid);
    }
    // Row 0 and column 0 keep what the constructor put there. The grid has 101 rows, so points may
    // be at most 100.
    void fill(int points) {
        for (int r = 1; r <= points; ++r) {
            grid.SetCells(1, r, QStringLiteral("x%1").arg(r));
            grid.SetCells(2, r, QStringLiteral("y%1").arg(r));
        }
    }
    // A page at 96 dpi, so that device units are screen pixels.
    static PageMetrics screenPage(double width, double height) {
        return PageMetrics{QSizeF(width, height), 96.0, 96.0};
    }
    // Settings without margins, so that sizes are easy to follow.
    static PrintSettings bare() {
        PrintSettings s;
        // With the default 2.5 mm margins a page exactly 190 wide could not hold the 190 wide
        // table, and the exact page sizes used below would no longer give round results.
        s.topMargin = s.leftMargin = 0;
        return s;
    }

    // Three columns, then 101 rows: the header in row 0 and room for 100 points. As a member it is
    // built before the constructor's body configures it.
    StringGrid grid{3, 101};
};

// Both ends are included, so range(0, 100) holds 101 numbers.
std::vector<int> range(int first, int last) {
    std::vector<int> v(std::size_t(last - first + 1));
    std::iota(v.begin(), v.end(), first);
    return v;
}

// The selection covers columns 1 and 2 only, yet column 0 must be printed too. With
// repeatFixedRows the header is put before the selected rows unless they already hold it: rows 5
// to 7 become 0, 5, 6, 7, but 0 to 2 stay as they are.
TEST_F(GridPrinterTest, PrintsTheSelectedRowsAcrossAllColumns) {
    const struct {
        const char* name;
        int top, bottom;
        bool repeatFixedRows;
        std::vector<int> rows;
    } cases[] = {
        {"header and three rows", 0, 3, false, {0, 1, 2, 3}},
        {"rows 5 to 7 without the header", 5, 7, false, {5, 6, 7}},
        {"repeated header joins rows 5 to 7", 5, 7, true, {0, 5, 6, 7}},
        {"a selected header is not printed twice", 0, 2, true, {0, 1, 2}},
        {"the header alone", 0, 0, true, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid.SelectRange(1, 2, c.top, c.bottom);
        PrintSettings s = bare();
        s.repeatFixedRows = c.repeatFixedRows;
        const GridPrintLayout layout(grid, s, screenPage(1000, 1000));
        ASSERT_EQ(layout.pageCount(), 1);
        EXPECT_EQ(layout.pageRows(0), c.rows);
        EXPECT_EQ(layout.pageCols(0), (std::vector<int>{0, 1, 2}));
        // The width is 50 + 70 + 70 = 190; four rows are 4 * 21 = 84 high.
        EXPECT_EQ(layout.tableRect(0), QRectF(0, 0, 190, 21.0 * double(c.rows.size())));
    }
}

// The rows the print data command prints, and rows given outright, do not
// depend on what the user has selected.
TEST_F(GridPrinterTest, PrintsTheRowsAskedForWhateverTheSelection) {
    fill(100);
    const struct {
        const char* name;
        PrintRows rows;
        std::vector<int> printed;
    } cases[] = {
        {"print data with no points: the header row", PrintRows::printData(0), {0}},
        {"print data with three points", PrintRows::printData(3), {0, 1, 2, 3}},
        {"print data with every row", PrintRows::printData(100), range(0, 100)},
        {"given last to first", PrintRows{7, 5}, {5, 6, 7}},
        {"past the grid's edges", PrintRows{-4, 500}, range(0, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One cell in row 40 is selected on purpose: if the layout used the selection instead of
        // c.rows, the printed rows would be just 40.
        grid.SelectRange(1, 1, 40, 40);
        const GridPrintLayout layout(grid, bare(), screenPage(1000, 1000), c.rows);
        std::vector<int> printed;
        // A page 1000 high holds 47 rows of 21, so all 101 rows take three pages. Joining the
        // pages shows that no row is lost or doubled at a cut.
        for (int p = 0; p < layout.pageCount(); ++p) {
            const std::vector<int> rows = layout.pageRows(p);
            printed.insert(printed.end(), rows.begin(), rows.end());
        }
        EXPECT_EQ(printed, c.printed);
        // The same rows selected print the same pages.
        if (c.rows.first < 0 || c.rows.last > 100) {
            // Rows -4 to 500 have no equal selection in this grid, so that case ends here.
            continue;
        }
        // Without the rows argument the layout takes its rows from the selection.
        grid.SelectRange(1, 2, c.rows.first, c.rows.last);
        EXPECT_EQ(GridPrintLayout(grid, bare(), screenPage(1000, 1000)).pageCount(),
                  layout.pageCount());
    }
}

TEST_F(GridPrinterTest, ScalesScreenSizesAndMarginsToTheDevice) {
    grid.SelectRows(0, 4);
    const PrintSettings s;  // margins 2.5 mm left and top
    const GridPrintLayout layout(grid, s, PageMetrics{QSizeF(9583, 13699), 1200.0, 1200.0});
    // Screen sizes grow by 1200 / 96 = 12.5, so the 50 pixel column becomes 625 device units.
    // Margins are lengths on paper and do not use that factor: 25 tenths of a millimetre are 25 *
    // 1200 / 254, about 118 units.
    EXPECT_DOUBLE_EQ(layout.colWidth(0), 50 * 12.5);
    EXPECT_DOUBLE_EQ(layout.colWidth(1), 70 * 12.5);
    EXPECT_DOUBLE_EQ(layout.rowHeight(3), 21 * 12.5);
    const double margin = 25 * 1200.0 / 254.0;
    EXPECT_DOUBLE_EQ(layout.tableRect(0).left(), margin);
    EXPECT_DOUBLE_EQ(layout.tableRect(0).top(), margin);
}

TEST_F(GridPrinterTest, CutsRowsIntoPagesThatFit) {
    fill(100);
    // The second argument is a count, not the last row: 101 rows from row 0 end at row 100.
    grid.SelectRows(0, 101);
    for (const bool repeat : {false, true}) {
        SCOPED_TRACE(repeat ? "header repeated" : "header once");
        PrintSettings s = bare();
        s.repeatFixedRows = repeat;
        // 10 rows of 21 pixels fit in 215.
        const GridPrintLayout layout(grid, s, screenPage(400, 215));
        std::vector<int> printed;
        for (int p = 0; p < layout.pageCount(); ++p) {
            std::vector<int> rows = layout.pageRows(p);
            EXPECT_LE(layout.tableRect(p).height(), 215.0);
            if (repeat) {
                ASSERT_EQ(rows.front(), 0) << "page " << p;
                // The repeated header is taken off each page, so that the joined list holds just
                // the data rows and can be compared with 1 to 100.
                rows.erase(rows.begin());
            }
            printed.insert(printed.end(), rows.begin(), rows.end());
        }
        EXPECT_EQ(printed, repeat ? range(1, 100) : range(0, 100));
        EXPECT_EQ(layout.pageCount(), repeat ? 12 : 11);  // 100 / 9 and 101 / 10, rounded up
        EXPECT_EQ(layout.pageNumberText(0),
                  repeat ? QStringLiteral("1/12") : QStringLiteral("1/11"));
    }
}

TEST_F(GridPrinterTest, CutsColumnsAcrossPages) {
    grid.SelectRows(1, 2);
    // Columns are 50, 70 and 70 wide and are never split. On a page 150 wide, 50 + 70 = 120 fits
    // but 190 does not, so column 2 starts a second band. With the number column repeated that
    // band is 50 + 70 = 120 and still fits. On a page 60 wide the 70 wide columns cannot fit and
    // each stands alone.
    const struct {
        const char* name;
        bool repeatFixedCols;
        double pageWidth;
        std::vector<std::vector<int>> cols;  // per page
    } cases[] = {
        {"all fit", false, 190, {{0, 1, 2}}},
        {"number column only on the first band", false, 150, {{0, 1}, {2}}},
        {"number column repeated", true, 150, {{0, 1}, {0, 2}}},
        {"repeat not needed when all fit", true, 190, {{0, 1, 2}}},
        {"a column wider than the page gets its own page", false, 60, {{0}, {1}, {2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrintSettings s = bare();
        s.repeatFixedCols = c.repeatFixedCols;
        const GridPrintLayout layout(grid, s, screenPage(c.pageWidth, 500));
        // The two rows fit in a height of 500, so there is one page for each band of columns. The
        // check must stop the test on a mismatch, because the loop uses the page number as an
        // index into c.cols.
        ASSERT_EQ(layout.pageCount(), int(c.cols.size()));
        for (int p = 0; p < layout.pageCount(); ++p) {
            EXPECT_EQ(layout.pageCols(p), c.cols[std::size_t(p)]) << "page " << p;
            EXPECT_EQ(layout.pageRows(p), (std::vector<int>{1, 2}));
        }
    }
}

TEST_F(GridPrinterTest, FitsTheTableToThePage) {
    fill(20);
    grid.SelectRows(0, 21);  // 21 rows of 21 pixels: 441 high, 190 wide
    // The scale is the page size over the table size. Width 95 gives 95 / 190 = 0.5, and height
    // 220.5 gives 220.5 / 441 = 0.5. Shrinking stops at 1, so a page 380 wide leaves the table
    // alone, while FitToWidth enlarges it to 2. ShrinkToPage takes the smaller ratio: 47.5 / 190 =
    // 0.25 wins over 0.5.
    const struct {
        const char* name;
        FitToPage fit;
        QSizeF page;
        double scale;
        int pages;
    } cases[] = {
        {"never: one column a page", FitToPage::Never, {95, 1000}, 1.0, 3},
        {"shrink to a narrow page", FitToPage::ShrinkToWidth, {95, 1000}, 0.5, 1},
        {"shrink leaves a table that fits", FitToPage::ShrinkToWidth, {380, 1000}, 1.0, 1},
        {"fit to a wide page", FitToPage::FitToWidth, {380, 1000}, 2.0, 1},
        {"shrink to a short page", FitToPage::ShrinkToPage, {1000, 220.5}, 0.5, 1},
        {"shrink to the narrower bound", FitToPage::ShrinkToPage, {47.5, 220.5}, 0.25, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrintSettings s = bare();
        s.fitToPage = c.fit;
        const GridPrintLayout layout(grid, s, screenPage(c.page.width(), c.page.height()));
        EXPECT_DOUBLE_EQ(layout.fitScale(), c.scale);
        EXPECT_DOUBLE_EQ(layout.colWidth(1), 70 * c.scale);
        EXPECT_EQ(layout.pageCount(), c.pages);
    }
}

TEST_F(GridPrinterTest, MarginsSpacingCentringAndPageHeaderPlaceTheTable) {
    grid.SelectRows(0, 2);
    PrintSettings s = bare();
    s.leftMargin = 254;  // one inch: 96 pixels
    s.rightMargin = 254;
    s.columnSpacing = 127;  // half an inch
    s.rowSpacing = 254;
    {
        const GridPrintLayout layout(grid, s, screenPage(1000, 1000));
        // Spacing is added to every column and row and counts in their size: 127 tenths of a
        // millimetre are 48 pixels, 254 are 96.
        EXPECT_DOUBLE_EQ(layout.colWidth(1), 70 + 48);
        EXPECT_DOUBLE_EQ(layout.rowHeight(1), 21 + 96);
        EXPECT_EQ(layout.tableRect(0).topLeft(), QPointF(96, 0));
    }
    s.centered = true;
    {
        const GridPrintLayout layout(grid, s, screenPage(1000, 1000));
        const double width = 190 + 3 * 48;
        // Centring uses the space between the side margins: 1000 - 192 leaves 808, the table takes
        // 190 + 144 = 334, and half of the remaining 474 plus the left margin puts it at 333.
        EXPECT_DOUBLE_EQ(layout.tableRect(0).left(), 96 + (1000 - 192 - width) / 2);
    }
    // A title on top pushes the table down by its line and the title spacing;
    // one at the bottom does not move it.
    s.title = QStringLiteral("Title");
    s.titleSpacing = 254;
    s.titlePosition = PrintPosition::BottomLeft;
    EXPECT_DOUBLE_EQ(GridPrintLayout(grid, s, screenPage(1000, 1000)).tableRect(0).top(), 0);
    s.titlePosition = PrintPosition::TopLeft;
    const double top = GridPrintLayout(grid, s, screenPage(1000, 1000)).tableRect(0).top();
    // The title spacing accounts for 96 pixels. The height of the title's line depends on the
    // font, so it is only held between 11 and 22.
    EXPECT_GT(top, 96 + 11);
    EXPECT_LT(top, 96 + 11 * 2);
}

TEST_F(GridPrinterTest, SizeToTextFollowsThePrintedTexts) {
    grid.SetCells(1, 5, QStringLiteral("a much longer text than fits in 70 pixels"));
    grid.SelectRows(1, 2);
    PrintSettings s = bare();
    s.sizeToText = true;
    // The long text in row 5 lies outside the selected rows 1 and 2 and must not widen the column.
    // The width may also fall below the 70 pixels it has on the screen.
    const double narrow = GridPrintLayout(grid, s, screenPage(2000, 1000)).colWidth(1);
    grid.SelectRows(1, 5);  // row 5 is printed now
    const double wide = GridPrintLayout(grid, s, screenPage(2000, 1000)).colWidth(1);
    EXPECT_LT(narrow, 70);
    EXPECT_GT(wide, 200);
}

// Real print jobs, read back with poppler.
class GridPrintJobTest : public GridPrinterTest {
protected:
    // Each call writes a new file, so a test can print several times. The writer's own margins are
    // zero so that those in the settings count from the paper's edge. The writer is gone by the
    // time the caller gets the path, so the file is complete when it is read.
    QString print(const PrintSettings& s, const QDateTime& at = QDateTime::currentDateTime()) {
        QString path = dir.filePath(QStringLiteral("table%1.pdf").arg(++jobs));
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        PrintSelectedRows(grid, s, writer, at);
        return path;
    }
    QTemporaryDir dir;
    int jobs = 0;
};

// Lines of text with their runs of blanks made single.
QStringList lines(const QString& text) {
    QStringList out;
    for (QString line : text.split(u'\n')) {
        line = line.simplified();
        // Empty lines are dropped so that tests can find lines by their place from the top or the
        // bottom.
        if (!line.isEmpty()) {
            out << line;
        }
    }
    return out;
}

TEST_F(GridPrintJobTest, PrintsHeaderAndRowsWithTheirNumbers) {
    grid.SetCells(1, 1, QStringLiteral("0.5"));
    grid.SetCells(2, 1, QStringLiteral("1.25"));
    grid.SetCells(1, 2, QStringLiteral("2"));
    grid.SetCells(2, 2, QStringLiteral("-3.75E-5"));
    grid.SetCells(1, 3, QStringLiteral("10"));
    grid.SetCells(2, 3, QStringLiteral("100"));
    grid.SelectRows(0, 4);
    const QString path = print(PrintSettings());
    EXPECT_EQ(PdfReader::pageCount(path), 1);
    EXPECT_EQ(lines(PdfReader::text(path)),
              (QStringList{QStringLiteral("X Y"), QStringLiteral("1 0.5 1.25"),
                           QStringLiteral("2 2 -3.75E-5"), QStringLiteral("3 10 100")}));
}

TEST_F(GridPrintJobTest, ManyRowsGoOverSeveralNumberedPages) {
    // One header row and 80 data rows, in place of the fixture's 101.
    grid.SetRowCount(81);
    for (int r = 1; r <= 80; ++r) {
        grid.SetCells(0, r, QString::number(r));
        grid.SetCells(1, r, QStringLiteral("x%1").arg(r));
    }
    grid.SelectRows(1, 80);
    PrintSettings s;
    s.rowSpacing = 20;  // 21 pixels + 2 mm: about 7.6 mm a row, 38 rows on A4
    s.repeatFixedRows = true;
    s.pageNumberPosition = PrintPosition::BottomRight;
    s.titlePosition = PrintPosition::TopCenter;
    s.title = QStringLiteral("Run 4");
    s.datePosition = PrintPosition::TopRight;
    const QString path = print(s, QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)));
    const int pages = PdfReader::pageCount(path);
    ASSERT_EQ(pages, 3);
    QStringList rowsSeen;
    for (int p = 1; p <= pages; ++p) {
        const QStringList page = lines(PdfReader::pageText(path, p));
        ASSERT_GE(page.size(), 3);
        // Title and date on top, the header row next, the page number last.
        EXPECT_TRUE(page[0].contains(QStringLiteral("Run 4"))) << page[0].toStdString();
        EXPECT_TRUE(page[0].contains(QStringLiteral("07/03/2024"))) << page[0].toStdString();
        EXPECT_EQ(page[1], QStringLiteral("X Y"));
        EXPECT_EQ(page.back(), QStringLiteral("%1/3").arg(p));
        // Skips the title line, the header row and the page number, leaving the data rows.
        for (qsizetype i = 2; i + 1 < page.size(); ++i) {
            rowsSeen << page[i];
        }
    }
    QStringList expected;
    for (int r = 1; r <= 80; ++r) {
        // One arg call fills both places marked %1, so row 7 reads "7 x7"; column 2 was left
        // empty.
        expected << QStringLiteral("%1 x%1").arg(r);
    }
    EXPECT_EQ(rowsSeen, expected);
}

TEST_F(GridPrintJobTest, TimeAndOwnSeparatorAtTheBottom) {
    grid.SelectRows(0, 1);
    PrintSettings s;
    s.timePosition = PrintPosition::BottomLeft;
    s.pageNumberPosition = PrintPosition::BottomLeft;
    s.pageNumberSeparator = QStringLiteral(" of ");
    const QStringList page =
        lines(PdfReader::text(print(s, QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)))));
    ASSERT_GE(page.size(), 3);
    // Both texts ask for the bottom left, so they must be stacked on lines of their own, the time
    // above the page number.
    EXPECT_EQ(page[page.size() - 2], QStringLiteral("14:05:09"));
    EXPECT_EQ(page.back(), QStringLiteral("1 of 1"));
}

TEST_F(GridPrintJobTest, OrientationAndMarginsShowOnPaper) {
    grid.SelectRows(0, 3);
    PrintSettings s;
    s.leftMargin = 300;  // 30 mm
    s.topMargin = 450;   // 45 mm
    s.orientation = PrintOrientation::Landscape;
    const QString path = print(s);
    // pdfinfo: "842 x 595 pts (A4)", in points.
    const QStringList size = PdfReader::info(path).value(QStringLiteral("Page size")).split(u' ');
    ASSERT_GE(size.size(), 3);
    EXPECT_NEAR(size[0].toDouble(), 842, 1);
    EXPECT_NEAR(size[2].toDouble(), 595, 1);
    // At 254 dpi one millimetre is ten pixels: the table's outer border
    // starts 30 mm from the left and 45 mm from the top.
    const QImage page = PdfReader::renderPage(path, 1, 254);
    ASSERT_EQ(page.width() > page.height(), true);
    // Starting from the page's far edges makes a page without dark pixels fail the checks below.
    // The two minimums are taken separately, so they give the corner of the box around all the
    // ink.
    int left = page.width();
    int top = page.height();
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) < 128) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
        }
    }
    EXPECT_NEAR(left, 300, 3);
    EXPECT_NEAR(top, 450, 3);
}

TEST_F(GridPrintJobTest, BorderStylesChangeTheInkOnly) {
    grid.SelectRows(0, 3);
    // Counts the dark pixels of a page printed with the given borders. Text and layout are the
    // same each time, so a difference in the count comes from the lines alone.
    const auto ink = [&](PrintBorders borders) {
        PrintSettings s;
        s.borders = borders;
        const QImage page = PdfReader::renderPage(print(s), 1, 100);
        qint64 dark = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        return dark;
    };
    const qint64 none = ink(PrintBorders::None);
    const qint64 outline = ink(PrintBorders::Outline);
    const qint64 horizontal = ink(PrintBorders::Horizontal);
    const qint64 single = ink(PrintBorders::Single);
    EXPECT_LT(none, outline);
    EXPECT_LT(outline, horizontal);
    EXPECT_LT(horizontal, single);
}

TEST_F(GridPrintJobTest, TheDeviceKeepsItsOrientation) {
    QPdfWriter writer(dir.filePath(QStringLiteral("o.pdf")));
    writer.setPageOrientation(QPageLayout::Landscape);
    PrintSelectedRows(grid, PrintSettings(), writer);
    // A print job must hand the caller's device back with the page orientation it came with.
    EXPECT_EQ(writer.pageLayout().orientation(), QPageLayout::Landscape);
}

}  // namespace
