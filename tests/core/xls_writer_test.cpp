/*
 * Checks the XLS writer mostly from the outside: a grid is saved to a file in a temporary folder,
 * xlrd reads that file, and its JSON answer is compared with what went in. The fixture's
 * roundTrip() does this for one grid and hands back a Sheet, while the test with several curves
 * saves and reads its workbook itself. Sheet names, size limits and the equality of the two ways
 * to write one sheet are tested on the writer directly. Number recognition follows the default
 * QLocale, which is shared by the whole process, so a test that changes it must put it back.
 */
#include <QJsonArray>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/string_grid.h"
#include "support/external_tool.h"
#include "table/data_table.h"
#include "table/xls_writer.h"

namespace {

// Makes `locale` the default for one test.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(previous_); }
    // A copy would restore the default a second time, possibly while another locale is meant to be
    // in force.
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    // Initialised before the constructor body runs, so the default-constructed QLocale still
    // captures the old default.
    QLocale previous_;
};

// One sheet as xlrd read it.
struct Sheet {
    QString log;  // what xlrd complained about
    QString name;
    int nrows = 0;
    int ncols = 0;
    QJsonArray cells;
    QJsonArray bold;

    // A cell is a pair: item 0 is its type ("empty", "text" or "number") and item 1 its value. Row
    // and column count from 0 and must lie within nrows and ncols, which is why tests assert the
    // size first.
    QString type(int row, int col) const {
        return cells[row].toArray()[col].toArray()[0].toString();
    }
    QJsonValue value(int row, int col) const { return cells[row].toArray()[col].toArray()[1]; }
    bool isBold(int row, int col) const { return bold[row].toArray()[col].toBool(); }
};

class XlsWriterTest : public ::testing::Test {
protected:
    // Writes `grid` as an .xls file and reads it back with xlrd.
    Sheet roundTrip(const StringGrid& grid) {
        // The counter gives each call its own file, from out1.xls on, so a test can make several
        // round trips.
        const QString path = dir_.filePath(QStringLiteral("out%1.xls").arg(++files_));
        XlsWriter::save(grid, path);
        const QJsonObject book = readXls(path);
        Sheet s;
        s.log = book.value(QStringLiteral("log")).toString();
        const QJsonArray sheets = book.value(QStringLiteral("sheets")).toArray();
        EXPECT_EQ(sheets.size(), 1);
        // EXPECT_EQ does not stop the function, so an empty list has to be caught before sheets[0]
        // is read. The caller then gets the log and a sheet of no rows.
        if (sheets.isEmpty()) {
            return s;
        }
        const QJsonObject sheet = sheets[0].toObject();
        s.name = sheet.value(QStringLiteral("name")).toString();
        s.nrows = sheet.value(QStringLiteral("nrows")).toInt();
        s.ncols = sheet.value(QStringLiteral("ncols")).toInt();
        s.cells = sheet.value(QStringLiteral("cells")).toArray();
        s.bold = sheet.value(QStringLiteral("bold")).toArray();
        return s;
    }

    // The data table as the program has it, with rows of X and Y values
    // taken pairwise from `values`.
    static void fillTable(StringGrid& grid, const QStringList& values) {
        // These two calls supply the row numbers in column 0, which the whole-table test expects
        // to read back; the loop below writes columns 1 and 2 only.
        DataTable::configure(grid);
        DataTable::initialise(grid);
        // Items 0 and 1 go to row 1, items 2 and 3 to row 2, and so on below the heading row. An
        // unpaired last item is dropped.
        for (qsizetype i = 0; i + 1 < values.size(); i += 2) {
            grid.SetCells(1, int(i / 2) + 1, values[i]);
            grid.SetCells(2, int(i / 2) + 1, values[i + 1]);
        }
    }

    QTemporaryDir dir_;
    int files_ = 0;
};

TEST_F(XlsWriterTest, WholeDataTableReadsBackCellForCell) {
    StringGrid grid(3, 101);
    fillTable(grid, {QStringLiteral("0.5"), QStringLiteral("12.25"), QStringLiteral("-1.75"),
                     QStringLiteral("3"), QStringLiteral("2.5E-5"), QStringLiteral("1E6")});
    grid.SetCells(1, 0, QStringLiteral("Temp \u00B0C"));  // Latin-1
    grid.SetCells(2, 0, QStringLiteral("\u0394t (s)"));   // needs UTF-16

    const Sheet s = roundTrip(grid);
    EXPECT_EQ(s.log, QString());
    EXPECT_EQ(s.name, QStringLiteral("Data"));
    // The sheet keeps all 101 rows although just three have values, since column 0 is numbered
    // down to row 100.
    ASSERT_EQ(s.nrows, 101);
    ASSERT_EQ(s.ncols, 3);

    EXPECT_EQ(s.type(0, 0), QStringLiteral("empty"));
    EXPECT_EQ(s.type(0, 1), QStringLiteral("text"));
    EXPECT_EQ(s.value(0, 1).toString(), QStringLiteral("Temp \u00B0C"));
    EXPECT_EQ(s.type(0, 2), QStringLiteral("text"));
    EXPECT_EQ(s.value(0, 2).toString(), QStringLiteral("\u0394t (s)"));
    // Headings are bold and data cells are not.
    EXPECT_TRUE(s.isBold(0, 1));
    EXPECT_FALSE(s.isBold(1, 1));

    const double values[3][2] = {{0.5, 12.25}, {-1.75, 3}, {2.5e-5, 1e6}};
    // Rows 1 to 3 must come back as numbers though the grid holds texts: "2.5E-5" reads as
    // 0.000025. From row 4 on, X and Y must be empty cells, not zeros or empty texts.
    for (int r = 1; r <= 100; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(s.type(r, 0), QStringLiteral("number"));
        EXPECT_EQ(s.value(r, 0).toDouble(), r);
        for (int c = 1; c <= 2; ++c) {
            if (r <= 3) {
                EXPECT_EQ(s.type(r, c), QStringLiteral("number"));
                EXPECT_EQ(s.value(r, c).toDouble(), values[r - 1][c - 1]);
            } else {
                EXPECT_EQ(s.type(r, c), QStringLiteral("empty"));
            }
        }
    }
}

// Several curves make a workbook of a sheet each, named after the curve
// as Excel allows, the first one shown; the one string table serves all.
TEST_F(XlsWriterTest, EachCurveGetsASheetOfItsOwn) {
    // Both grids contain the text "x", so the two sheets refer to the same entry of the shared
    // string table.
    StringGrid first(3, 101);
    fillTable(first, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("x"),
                      QStringLiteral("4")});
    StringGrid second(3, 101);
    fillTable(second, {QStringLiteral("5"), QStringLiteral("x")});
    std::vector<QString> taken;
    // The characters : / [ ] ? each become an underscore. The second name then differs from the
    // first in case alone, which counts as taken, so it gets " (2)". The caller adds the names it
    // has used to the list.
    const QString a = XlsWriter::sheetName(QStringLiteral("Run: 1/2 [hot]?"), taken);
    taken.push_back(a);
    const QString b = XlsWriter::sheetName(QStringLiteral("run_ 1_2 _HOT__"), taken);
    EXPECT_EQ(a, QStringLiteral("Run_ 1_2 _hot__"));
    EXPECT_EQ(b, QStringLiteral("run_ 1_2 _HOT__ (2)"));
    // The remaining rules: outer apostrophes go, 40 characters are cut to 31, and a blank name
    // becomes "Sheet".
    EXPECT_EQ(XlsWriter::sheetName(QStringLiteral("'quoted'"), {}), QStringLiteral("quoted"));
    EXPECT_EQ(XlsWriter::sheetName(QString(40, u'\u0394'), {}).size(), 31);
    EXPECT_EQ(XlsWriter::sheetName(QStringLiteral("  "), {}), QStringLiteral("Sheet"));

    const QString path = dir_.filePath(QStringLiteral("curves.xls"));
    // A sheet holds a pointer to its grid, so the grids must outlive the call to save().
    const XlsWriter::Sheet sheets[] = {{a, &first}, {QStringLiteral("\u0394 curve"), &second}};
    XlsWriter::save(sheets, path);
    const QJsonObject book = readXls(path);
    EXPECT_EQ(book.value(QStringLiteral("log")).toString(), QString());
    const QJsonArray read = book.value(QStringLiteral("sheets")).toArray();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].toObject().value(QStringLiteral("name")).toString(), a);
    EXPECT_EQ(read[1].toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("\u0394 curve"));
    const QJsonArray cells = read[1].toObject().value(QStringLiteral("cells")).toArray();
    // Row 1 of the second sheet: the number 5 in column 1, and in column 2 the shared text, which
    // shows that its index is right there too.
    EXPECT_EQ(cells[1].toArray()[1].toArray()[1].toDouble(), 5.0);
    EXPECT_EQ(cells[1].toArray()[2].toArray()[1].toString(), QStringLiteral("x"));
    // One sheet is written as ever.
    const XlsWriter::Sheet data{XlsWriter::kSheetName, &first};
    EXPECT_EQ(XlsWriter::workbookStream(std::span(&data, 1)), XlsWriter::workbookStream(first));
}

// A text is a number only when all of it reads as one in the user's format.
TEST_F(XlsWriterTest, OnlyWholeNumbersInTheUsersFormatBecomeNumberCells) {
    struct Case {
        QLocale locale;
        QString text;
        std::optional<double> number;  // nullopt: stays text
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // The near misses matter most. "1,000" stays text even though the comma groups digits in
    // English, "1E400" is beyond the range of a double, and "0.5" is no number in German, where
    // the comma is the decimal sign.
    const Case cases[] = {
        {english, QStringLiteral("0.5"), 0.5},
        {english, QStringLiteral("-3E-2"), -0.03},
        {english, QStringLiteral("+7"), 7.0},
        {english, QStringLiteral("0,5"), std::nullopt},
        {english, QStringLiteral("1,000"), std::nullopt},
        {english, QStringLiteral("12abc"), std::nullopt},
        {english, QStringLiteral("NAN"), std::nullopt},
        {english, QStringLiteral("INF"), std::nullopt},
        {english, QStringLiteral("0x10"), std::nullopt},
        {english, QStringLiteral("1E400"), std::nullopt},
        {german, QStringLiteral("0,5"), 0.5},
        {german, QStringLiteral("-1,25E3"), -1250.0},
        {german, QStringLiteral("0.5"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " \"" + c.text.toStdString() + '"');
        // Must be in place before roundTrip(), because the writer reads the text by the default
        // locale; it is undone at the end of each pass.
        ScopedLocale locale(c.locale);
        StringGrid grid(2, 2);
        grid.SetCells(1, 1, c.text);
        const Sheet s = roundTrip(grid);
        ASSERT_EQ(s.nrows, 2);
        if (c.number) {
            EXPECT_EQ(s.type(1, 1), QStringLiteral("number"));
            EXPECT_DOUBLE_EQ(s.value(1, 1).toDouble(), *c.number);
        } else {
            EXPECT_EQ(s.type(1, 1), QStringLiteral("text"));
            // A refused text must arrive unchanged, not merely as text.
            EXPECT_EQ(s.value(1, 1).toString(), c.text);
        }
    }
}

// Long texts and many distinct ones make the string table run on into
// CONTINUE records, split strings among them, and need several index
// buckets; repeated texts share one entry.
TEST_F(XlsWriterTest, LongAndManyTextsSurviveTheStringTable) {
    // 9003 characters that fit in one byte each, more than the 8224 bytes of data a single record
    // may hold.
    const QString longLatin1 = QString(9000, u'a') + QStringLiteral("\u00E9nd");
    // Each step adds three UTF-16 units, one for the omega and two for the emoji, so 3000 steps
    // give 9000 units or 18000 bytes and spread over several records.
    QString longUtf16;
    for (int i = 0; i < 3000; ++i) {
        longUtf16 += QStringLiteral("\u03A9\U0001F600");  // a surrogate pair in every step
    }
    StringGrid grid(3, 402);
    grid.SetCells(1, 0, longLatin1);
    grid.SetCells(2, 0, longUtf16);
    grid.SetCells(1, 1, longUtf16);  // the same text again
    // These 400 rows add 800 distinct texts. With the two long ones the table has 802 entries for
    // 803 text cells, as longUtf16 is used twice.
    for (int r = 2; r < 402; ++r) {
        grid.SetCells(1, r, QStringLiteral("text %1 \u00FC").arg(r));
        grid.SetCells(2, r, QStringLiteral("\u65E5\u672C %1").arg(r));
    }
    const Sheet s = roundTrip(grid);
    EXPECT_EQ(s.log, QString());
    ASSERT_EQ(s.nrows, 402);
    EXPECT_EQ(s.value(0, 1).toString(), longLatin1);
    EXPECT_EQ(s.value(0, 2).toString(), longUtf16);
    EXPECT_EQ(s.value(1, 1).toString(), longUtf16);
    for (int r = 2; r < 402; ++r) {
        // ASSERT stops at the first wrong text; one misplaced entry could otherwise report
        // hundreds of failures.
        ASSERT_EQ(s.value(r, 1).toString(), QStringLiteral("text %1 \u00FC").arg(r));
        ASSERT_EQ(s.value(r, 2).toString(), QStringLiteral("\u65E5\u672C %1").arg(r));
    }
}

// The sheet's size follows the filled cells and not the grid's dimensions, so a 3 by 3 grid with
// nothing in it gives no rows and no columns.
TEST_F(XlsWriterTest, AnEmptyGridGivesAnEmptySheet) {
    const Sheet s = roundTrip(StringGrid(3, 3));
    EXPECT_EQ(s.log, QString());
    EXPECT_EQ(s.nrows, 0);
    EXPECT_EQ(s.ncols, 0);
}

// The limit is 32767 characters: one more throws, and exactly that many pass. The stream is built
// in memory, so no file is involved.
TEST_F(XlsWriterTest, TextsBeyondWhatACellHoldsAreRefusedNotCut) {
    StringGrid grid(2, 2);
    grid.SetCells(1, 1, QString(32768, u'x'));
    EXPECT_THROW(XlsWriter::workbookStream(grid), GrafeltoError);
    grid.SetCells(1, 1, QString(32767, u'x'));
    EXPECT_NO_THROW(XlsWriter::workbookStream(grid));
}

}  // namespace
