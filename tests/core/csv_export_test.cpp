#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/errors.h"
#include "platform/string_grid.h"
#include "support/external_tool.h"
#include "table/csv_export.h"
#include "table/data_table.h"
#include "table/export_file.h"
#include "table/resampler.h"

namespace {

struct Row {
    QString x;
    QString y;
};

std::unique_ptr<StringGrid> dataTable(const std::vector<Row>& rows,
                                      const QString& xLabel = QStringLiteral("X"),
                                      const QString& yLabel = QStringLiteral("Y")) {
    auto table = std::make_unique<StringGrid>(DataTable::kColCount, DataTable::kRowCount);
    StringGrid& grid = *table;
    DataTable::configure(grid);
    DataTable::initialise(grid);
    grid.SetCells(1, 0, xLabel);
    grid.SetCells(2, 0, yLabel);
    for (size_t i = 0; i < rows.size(); ++i) {
        grid.SetCells(1, int(i) + 1, rows[i].x);
        grid.SetCells(2, int(i) + 1, rows[i].y);
    }
    return table;
}

TEST(CsvExportTest, BytesAreRfc4180) {
    const auto grid = dataTable({{QStringLiteral("1.5"), QStringLiteral("2")},
                                 {QStringLiteral("a,b"), QStringLiteral("say \"hi\"")},
                                 {QStringLiteral("two\nlines"), QString()}},
                                QStringLiteral("Zeit (s)"), QStringLiteral("Wert"));
    // Row numbers are left out, only the captured rows are written, and the
    // header holds the user's labels.
    EXPECT_EQ(CsvExport::table(*grid, 3),
              QByteArray("Zeit (s),Wert\r\n1.5,2\r\n\"a,b\",\"say \"\"hi\"\"\"\r\n"
                         "\"two\nlines\",\r\n"));
    EXPECT_EQ(CsvExport::table(*grid, 0), QByteArray("Zeit (s),Wert\r\n"));
}

// A text that a spreadsheet would run as a formula gets a leading
// apostrophe; numbers, signs and all, stay as they are.
TEST(CsvExportTest, TextsThatWouldRunAsFormulasAreKeptText) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"+SUM(1)", "'+SUM(1)"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\r=1", "\"'\r=1\""},
        {"=1,2", "\"'=1,2\""},
        {"-0.5", "-0.5"},
        {"+3", "+3"},
        {"-1.234E-5", "-1.234E-5"},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvExport::record({QString::fromUtf8(c.text)}),
                  QByteArray(c.field) + "\r\n")
            << c.text;
    }
    // The header of the table and of the resampled file alike.
    const auto grid = dataTable({{QStringLiteral("1"), QStringLiteral("2")}},
                                QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("@y"));
    EXPECT_EQ(CsvExport::table(*grid, 1),
              QByteArray("\"'=HYPERLINK(\"\"x\"\")\",'@y\r\n1,2\r\n"));
}

// Python's csv module, the reader most scripts use, gets back exactly the
// texts of the table, whatever characters they hold.
TEST(CsvExportTest, PythonReadsBackTheTableTexts) {
    const std::vector<Row> rows = {
        {QStringLiteral("0.5"), QStringLiteral("-1.234E-5")},
        {QStringLiteral("1,5"), QStringLiteral("\"quoted\"")},
        {QStringLiteral("cr\r\nlf"), QStringLiteral("µ ÿ €")},
        {QString(), QStringLiteral(" blank ")},
    };
    const auto grid = dataTable(rows, QStringLiteral("Länge"), QStringLiteral("Y, mm"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.csv"));
    writeExportFile(path, CsvExport::table(*grid, int(rows.size())));

    const QJsonObject read = readCsv(path);
    EXPECT_FALSE(read.value(QStringLiteral("bom")).toBool(true));
    EXPECT_TRUE(read.value(QStringLiteral("crlf_only")).toBool(false));
    const QJsonArray records = read.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(records.size(), qsizetype(rows.size()) + 1);
    EXPECT_EQ(records[0].toArray()[0].toString(), QStringLiteral("Länge"));
    EXPECT_EQ(records[0].toArray()[1].toString(), QStringLiteral("Y, mm"));
    for (size_t i = 0; i < rows.size(); ++i) {
        const QJsonArray r = records[qsizetype(i) + 1].toArray();
        ASSERT_EQ(r.size(), 2) << i;
        EXPECT_EQ(r[0].toString(), rows[i].x) << i;
        EXPECT_EQ(r[1].toString(), rows[i].y) << i;
    }
}

TEST(ResamplerTest, RequestedXs) {
    struct Case {
        const char* from;
        const char* to;
        const char* step;
        const char* list;
        std::vector<double> xs;
    };
    const Case cases[] = {
        {"0", "1", "0.25", "", {0, 0.25, 0.5, 0.75, 1}},
        // To reached only up to rounding noise is kept: 0.1 is not exact.
        {"0", "0.3", "0.1", "", {0, 0.1, 0.2, 0.30000000000000004}},
        // A To that the steps do not reach ends the list before it.
        {"1", "2", "0.4", "", {1, 1.4, 1.8}},
        {"3", "1", "1", "", {3, 2, 1}},
        {"5", "5", "1", "", {5}},
        // The list wins; blanks, semicolons and commas separate its values.
        {"0", "1", "0.5", " 3; 1e1,-2\t7 ", {3, 10, -2, 7}},
        {"", "", "", "4", {4}},
    };
    for (const Case& c : cases) {
        const auto xs =
            Resampler::requestedXs(QString::fromUtf8(c.from), QString::fromUtf8(c.to),
                                   QString::fromUtf8(c.step), QString::fromUtf8(c.list));
        ASSERT_EQ(xs.size(), c.xs.size())
            << c.from << ' ' << c.to << ' ' << c.step << ' ' << c.list;
        for (size_t i = 0; i < xs.size(); ++i) {
            EXPECT_NEAR(xs[i], c.xs[i], 1e-12) << c.from << ' ' << c.list << ' ' << i;
        }
    }
}

TEST(ResamplerTest, RefusesBadRequestsWithAMessage) {
    struct Case {
        const char* from;
        const char* to;
        const char* step;
        const char* list;
        const char* message;
    };
    const Case cases[] = {
        {"", "", "", "  ", "Enter From X, To X and Step, or a list of X values."},
        {"0", "1", "0", "", "The step must be greater than zero."},
        {"0", "1", "-1", "", "The step must be greater than zero."},
        {"0", "1", "1e-9", "",
         "The step is too small: from 0 to 1 it gives more than 100000 X values."},
        {"a", "1", "1", "", "From X: 'a' is not a valid floating point value"},
        {"0", "", "1", "", "To X: '' is not a valid floating point value"},
        {"0", "1", "1", "2 x", "X values: 'x' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        try {
            Resampler::requestedXs(QString::fromUtf8(c.from), QString::fromUtf8(c.to),
                                   QString::fromUtf8(c.step), QString::fromUtf8(c.list));
            ADD_FAILURE() << "accepted " << c.from << ' ' << c.to << ' ' << c.step;
        } catch (const GrafeltoError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(ResamplerTest, ReportsABadCellByRow) {
    const auto grid = dataTable(
        {{QStringLiteral("1"), QStringLiteral("2")}, {QStringLiteral("2"), QStringLiteral("x7")}},
        QStringLiteral("t"), QStringLiteral("v"));
    try {
        Resampler::readPoints(*grid, 2, false, false);
        ADD_FAILURE() << "read a bad cell";
    } catch (const GrafeltoError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Row 2, column v: 'x7' is not a valid floating point value"));
    }
    const auto negative = dataTable({{QStringLiteral("-1"), QStringLiteral("2")}});
    EXPECT_NO_THROW(Resampler::readPoints(*negative, 1, false, true));
    try {
        Resampler::readPoints(*negative, 1, true, false);
        ADD_FAILURE() << "read a negative X on a log axis";
    } catch (const GrafeltoError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Row 1, column X: '-1' is not positive, so it has "
                                              "no place on a logarithmic axis."));
    }
}

// Hand-computed values: straight lines in the axis space of each plot type.
TEST(ResamplerTest, InterpolatesInAxisSpace) {
    struct Case {
        const char* name;
        bool logX;
        bool logY;
        std::vector<Resampler::Point> captured;  // deliberately out of X order
        std::vector<double> xs;
        std::vector<Resampler::Point> expected;
    };
    const Case cases[] = {
        // Linear: (0,0)-(2,4)-(4,0). Outside 0..4 left out; a captured X exact.
        {"linear",
         false,
         false,
         {{4, 0}, {0, 0}, {2, 4}},
         {-1, 0, 1, 2, 3.5, 4, 4.5},
         {{0, 0}, {1, 2}, {2, 4}, {3.5, 1}, {4, 0}}},
        // Semi-log X: (1,0)-(100,2): y = log10(x), so x = 10 gives 1.
        {"semilog x", true, false, {{100, 2}, {1, 0}}, {0.5, 10, 1000}, {{10, 1}}},
        // Semi-log Y: (0,1)-(2,100): y = 10^x, so x = 1 gives 10 (linear: 50.5).
        {"semilog y", false, true, {{0, 1}, {2, 100}}, {1, 0.5}, {{1, 10}, {0.5, std::sqrt(10.0)}}},
        // Log-log: (1,1)-(100,10000): y = x^2, so x = 10 gives 100.
        {"log-log", true, true, {{1, 1}, {100, 10000}}, {10, 2}, {{10, 100}, {2, 4}}},
        // Two points at one X: the first captured one's Y is taken there, and
        // either side interpolates with its own neighbour.
        {"same x",
         false,
         false,
         {{0, 0}, {1, 5}, {1, 7}, {2, 9}},
         {0.5, 1, 1.5},
         {{0.5, 2.5}, {1, 5}, {1.5, 8}}},
        {"one point", false, false, {{3, 1}}, {2, 3, 4}, {{3, 1}}},
        {"no points", false, false, {}, {1}, {}},
    };
    for (const Case& c : cases) {
        const auto out = Resampler::interpolate(c.captured, c.xs, c.logX, c.logY);
        ASSERT_EQ(out.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_DOUBLE_EQ(out[i].x, c.expected[i].x) << c.name << ' ' << i;
            EXPECT_NEAR(out[i].y, c.expected[i].y, 1e-9 * std::max(1.0, std::fabs(c.expected[i].y)))
                << c.name << ' ' << i;
        }
    }
}

TEST(ResamplerTest, WritesTheTableLabelsAndTableDigits) {
    const auto grid = dataTable({}, QStringLiteral("f, Hz"), QStringLiteral("dB"));
    EXPECT_EQ(Resampler::csv(*grid, {{0.1, 1.0 / 3.0}, {1234567, -2}}),
              QByteArray("\"f, Hz\",dB\r\n0.1,0.333333\r\n1234567,-2\r\n"));
}

// Every curve in the tidy long form, and every curve resampled at the same
// X values side by side: names quoted as RFC 4180 says, a cell left empty
// where a curve does not reach an X, and an X no curve reaches left out.
TEST(CsvAllCurves, LongFormAndResampledSideBySide) {
    const std::vector<CsvExport::CurveRows> curves{
        {QStringLiteral("Lower"), {{QStringLiteral("1"), QStringLiteral("2")}}},
        {QStringLiteral("Run \"B\", hot"),
         {{QStringLiteral("3"), QStringLiteral("4")}, {QStringLiteral("5"), QStringLiteral("6")}}},
    };
    EXPECT_EQ(CsvExport::allCurves(curves),
              QByteArray("Curve,X,Y\r\nLower,1,2\r\n\"Run \"\"B\"\", hot\",3,4\r\n"
                         "\"Run \"\"B\"\", hot\",5,6\r\n"));

    const std::vector<Resampler::Column> columns{
        {QStringLiteral("a"), {{0, 0}, {10, 100}}},
        {QStringLiteral("b"), {{5, 1}, {20, 4}}},
    };
    int rows = 0;
    EXPECT_EQ(Resampler::csvAll(QStringLiteral("X"), columns, {2, 5, 15, 30}, false, false, &rows),
              QByteArray("X,a,b\r\n2,20,\r\n5,50,1\r\n15,,3\r\n"));
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(Resampler::csvAll(QStringLiteral("X"), columns, {-1, 40}, false, false, &rows)
                    .isEmpty());
    EXPECT_EQ(rows, 0);
}

}  // namespace
