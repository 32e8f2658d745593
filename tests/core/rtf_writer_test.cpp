#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/string_grid.h"
#include "support/external_tool.h"
#include "table/data_table.h"
#include "table/rtf_writer.h"

namespace {

TEST(RtfWriterTest, EscapesWhatRtfGivesAMeaningAndEverythingOutsideAscii) {
    struct Case {
        QString text;
        QByteArray rtf;
    };
    const Case cases[] = {
        {QStringLiteral("X 1.5"), "X 1.5"},
        {QStringLiteral("a\\b{c}d"), "a\\\\b\\{c\\}d"},
        {QStringLiteral("a\tb"), "a\\tab b"},
        {QStringLiteral("a\r\nb\nc\rd"), "a\\line b\\line c\\line d"},
        {QStringLiteral("20 \u00B0C"), "20 \\u176\\'b0C"},      // in code page 1252
        {QStringLiteral("\u20AC"), "\\u8364\\'80"},             // code page 1252's extra
        {QStringLiteral("\u0394t"), "\\u916?t"},                // not in code page 1252
        {QStringLiteral("\u007F\u0085"), "\\u127?\\u133?"},     // controls
        {QStringLiteral("\uFF21"), "\\u-223?"},                 // above 32767: negative
        {QStringLiteral("\U0001F600"), "\\u-10179?\\u-8704?"},  // each surrogate on its own
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RtfWriter::escaped(c.text), c.rtf) << c.text.toStdString();
    }
}

// Widths no grid can show (a program may still set them) must not overflow
// the cell edges, which add up in twips.
TEST(RtfWriterTest, CellEdgesOfHugeColumnsStayInRange) {
    StringGrid grid(3, 1);
    for (int c = 0; c < 3; ++c) {
        grid.SetColWidths(c, 2000000000);
    }
    const QByteArray rtf = RtfWriter::document(grid);
    EXPECT_TRUE(rtf.contains("\\cellx491505") && rtf.contains("\\cellx1474515"))
        << rtf.left(400).toStdString();
}

// unrtf, an independent reader, renders each table row as one line with the
// cells separated by tabs; characters it shows in code page 1252.
TEST(RtfWriterTest, IndependentReaderShowsTheWholeTableInOrder) {
    StringGrid grid(3, 101);
    DataTable::configure(grid);
    DataTable::initialise(grid);
    grid.SetCells(1, 0, QStringLiteral("T {\u00B0C} \\ x"));
    grid.SetCells(2, 0, QStringLiteral("Y"));
    grid.SetCells(1, 1, QStringLiteral("0.5"));
    grid.SetCells(2, 1, QStringLiteral("12.25"));
    grid.SetCells(1, 2, QStringLiteral("1.75"));
    grid.SetCells(2, 2, QStringLiteral("3"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.doc"));
    RtfWriter::save(grid, path);
    const QByteArray text = rtfAsText(path);

    QList<QByteArray> rows;
    for (const QByteArray& line : text.split('\n')) {
        if (line.contains('\t')) {
            rows.append(line.trimmed());
        }
    }
    ASSERT_EQ(rows.size(), 101);
    EXPECT_EQ(rows[0], QByteArray("T {\xB0"
                                  "C} \\ x\tY"));
    EXPECT_EQ(rows[1], QByteArray("1\t0.5\t12.25"));
    EXPECT_EQ(rows[2], QByteArray("2\t1.75\t3"));
    for (int r = 3; r <= 100; ++r) {
        EXPECT_EQ(rows[r], QByteArray::number(r)) << r;  // empty cells, trimmed away
    }
}

}  // namespace
