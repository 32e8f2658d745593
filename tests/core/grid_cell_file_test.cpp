/*
 * Pins the binary grid file format byte by byte and checks that reading it back restores the grid.
 * Writer tests encode a grid and compare either the whole file or the bytes that valueOf finds
 * after an entry's name. Reader tests assemble files by hand with the chained Bytes builder,
 * including shapes the writer does not produce, and decode them into a grid that often holds other
 * content first. loadError turns a refusal into its message, so a test can check both the reason
 * and that the grid was left alone.
 */
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <sys/stat.h>

#include "calibration/calibration_table.h"
#include "platform/errors.h"
#include "platform/string_grid.h"
#include "project/grid_cell_file.h"
#include "support/test_env.h"
#include "table/data_table.h"

namespace {

// Takes ints so that values such as 0xFF can be listed beside character literals without a
// narrowing error. Each value is cut to its low eight bits, so -1 becomes 0xFF.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) {
        out.append(char(v));
    }
    return out;
}

// Builds records field by field for the reader tests.
struct Bytes {
    // Grows as the calls are chained. Each method returns the same object, and a chain ends by
    // reading this field, which copies the bytes out before the temporary builder is destroyed.
    QByteArray b;

    // Adds no type or length byte, so callers can also use it to write payloads that disagree with
    // a length given earlier.
    Bytes& raw(const QByteArray& s) {
        b += s;
        return *this;
    }
    Bytes& u8(int v) {
        b.append(char(v));
        return *this;
    }
    // Writes the low 32 bits, lowest byte first: 256 gives 00 01 00 00. The conversion to unsigned
    // makes the shifts well defined for negatives, so -1 gives four FF bytes.
    Bytes& i32(qint64 v) {
        for (int s = 0; s < 32; s += 8) {
            b.append(char((quint64(v) >> s) & 0xFF));
        }
        return *this;
    }
    // Names carry a one-byte length, so this holds for at most 255 bytes.
    Bytes& name(const QByteArray& s) { return u8(int(s.size())).raw(s); }
    // A record opens with the signature, its class name and a zero byte, which is an empty object
    // name.
    Bytes& record(const QByteArray& cls) { return raw("TPF0").name(cls).u8(0); }
    // The first zero is an empty entry name that closes the entry list; the second closes an empty
    // list of nested objects.
    Bytes& end() { return u8(0).u8(0); }
    // Type 0x02 holds one signed byte, so v must lie in -128 to 127; -1 is stored as FF.
    Bytes& int8(const QByteArray& entry, int v) { return name(entry).u8(0x02).u8(v); }
    // Type 0x04 takes four bytes even for a small value. The writer would choose a shorter form
    // for those, so files built with this also check that the reader accepts the wider one.
    Bytes& int32(const QByteArray& entry, qint64 v) { return name(entry).u8(0x04).i32(v); }
    // Up to 255 bytes the length fits the single byte after type 0x06. Longer text needs type 0x0C
    // with a four-byte length, so 256 bytes start with 0C 00 01 00 00.
    Bytes& str(const QByteArray& entry, const QByteArray& s) {
        name(entry);
        if (s.size() > 255) {
            return u8(0x0C).i32(s.size()).raw(s);
        }
        return u8(0x06).u8(int(s.size())).raw(s);
    }
    // A boolean has no payload: the type byte itself is the value, 0x09 for true and 0x08 for
    // false.
    Bytes& boolean(const QByteArray& entry, bool v) { return name(entry).u8(v ? 0x09 : 0x08); }
    // Type 0x07 is followed by an identifier in the same length-prefixed form as an entry name.
    Bytes& ident(const QByteArray& entry, const QByteArray& v) {
        return name(entry).u8(0x07).name(v);
    }

    // A full-grid header of cols x rows, every size 10.
    Bytes& header(int cols, int rows, bool full = true) {
        // The counts use the four-byte form so that a test can ask for more than 127 columns or
        // rows. The size lists are built to match the counts, because a list shorter than its
        // count is refused.
        record("TGridPropIO").int32("ColCount", cols).int32("RowCount", rows);
        str("ColWidths", sizes(cols)).str("RowHeights", sizes(rows));
        return boolean("FullGrid", full).int8("ID", 1).end();
    }
    // Column and row must fit a signed byte. Empty text leaves the Cell entry out, as the writer
    // does. Passing true for hasProp promises a properties record, which the caller has to append
    // straight after this one.
    Bytes& cell(int col, int row, const QByteArray& text, bool hasProp = false) {
        record("TGridCellIO").int8("Col", col).int8("Row", row);
        if (!text.isEmpty()) {
            str("Cell", text);
        }
        return boolean("HasProp", hasProp).end();
    }

    // Joins n tens with commas and no trailing comma: 3 gives 10,10,10, and 0 gives an empty list.
    static QByteArray sizes(int n) {
        QByteArray s;
        for (int i = 0; i < n; ++i) {
            s += i ? ",10" : "10";
        }
        return s;
    }
};

// The bytes that follow an entry's name in an encoded file, up to `length`.
QByteArray valueOf(const QByteArray& file, const QByteArray& entry, qsizetype length,
                   qsizetype from = 0) {
    // The length byte is part of the search key. It keeps a search for Cell, stored as 04 and four
    // letters, from stopping inside CellProperties.Alignment, whose length byte is 0x18. The first
    // match at or after the start position is the one used.
    const QByteArray key = char(entry.size()) + entry;
    const qsizetype at = file.indexOf(key, from);
    if (at < 0) {
        return QByteArray("<absent>");
    }
    // Near the end of the file mid returns fewer bytes than asked for, so a value cut short fails
    // the comparison instead of reading past the data.
    return file.mid(at + key.size(), length);
}

// The grid is passed by reference so that the caller can look at it after a refusal. Only
// GrafeltoError is caught; another exception type would fail the test by itself. The file name
// given here is the one RefusesMalformedFiles looks for in its messages.
QString loadError(const QByteArray& file, StringGrid& grid) {
    try {
        GridCellFile::decodeInto(grid, file, QStringLiteral("test.dat"));
    } catch (const GrafeltoError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// The example record of one cell in column 1, row 3, with the text 12.5 and
// no properties.
const QByteArray kCellRecord = bytes({
    0x54, 0x50, 0x46, 0x30,                                              // "TPF0"
    0x0B, 'T',  'G',  'r',  'i',  'd',  'C',  'e', 'l',  'l', 'I', 'O',  // class name
    0x00,                                                                // object name
    0x03, 'C',  'o',  'l',  0x02, 0x01,                                  // Col = 1
    0x03, 'R',  'o',  'w',  0x02, 0x03,                                  // Row = 3
    0x04, 'C',  'e',  'l',  'l',  0x06, 0x04, '1', '2',  '.', '5',       // Cell = "12.5"
    0x07, 'H',  'a',  's',  'P',  'r',  'o',  'p', 0x08,                 // HasProp False
    0x00, 0x00,                                                          // end, no children
});

TEST(GridCellFile, WritesTheExampleCellRecord) {
    // Guards the hand-written bytes above: 4 for the signature, 12 and 1 for the names, 6 for Col,
    // 6 for Row, 11 for Cell, 9 for HasProp and 2 to close make 51.
    ASSERT_EQ(kCellRecord.size(), 51);
    // With 2 columns and 4 rows, cell (1, 3) is the last one in column order, and as the only
    // filled cell its record must end the file.
    StringGrid grid(2, 4);
    grid.SetCells(1, 3, QStringLiteral("12.5"));
    const QByteArray file = GridCellFile::encode(grid);
    ASSERT_TRUE(file.endsWith(kCellRecord));

    // The target has another size on purpose: the file's own counts must replace 7 by 7.
    StringGrid back(7, 7);
    GridCellFile::decodeInto(back, file, QStringLiteral("x.dat"));
    EXPECT_EQ(back.Cells(1, 3), QStringLiteral("12.5"));
    EXPECT_FALSE(back.hasCellProperties(1, 3));
}

TEST(GridCellFile, WritesIntegersInTheirSmallestForm) {
    struct Case {
        int value;
        QByteArray expected;
    } cases[] = {
        {-1, bytes({0x02, 0xFF})},
        {0, bytes({0x02, 0x00})},
        {127, bytes({0x02, 0x7F})},
        {-128, bytes({0x02, 0x80})},
        {128, bytes({0x03, 0x80, 0x00})},
        {200, bytes({0x03, 0xC8, 0x00})},
        {-32768, bytes({0x03, 0x00, 0x80})},
        {32768, bytes({0x04, 0x00, 0x80, 0x00, 0x00})},
        {40000, bytes({0x04, 0x40, 0x9C, 0x00, 0x00})},
        {-40000, bytes({0x04, 0xC0, 0x63, 0xFF, 0xFF})},
    };
    // The form grows only when the signed range runs out. 127 fits one byte, but 128 would read
    // back as -128 there, so it takes type 0x03 with two bytes. 32768 passes the two-byte limit in
    // the same way and takes type 0x04 with four. NodeLevel serves as the carrier because it
    // accepts negative numbers.
    for (const Case& c : cases) {
        StringGrid grid(1, 1);
        grid.ensureCellProperties(0, 0).NodeLevel = c.value;
        const QByteArray file = GridCellFile::encode(grid);
        EXPECT_EQ(valueOf(file, "CellProperties.NodeLevel", c.expected.size()), c.expected)
            << c.value;
        StringGrid back(1, 1);
        GridCellFile::decodeInto(back, file, QStringLiteral("x.dat"));
        ASSERT_TRUE(back.hasCellProperties(0, 0));
        EXPECT_EQ(back.cellProperties(0, 0)->NodeLevel, c.value);
    }
}

TEST(GridCellFile, WritesEachStringInItsForm) {
    // These two lengths sit on either side of the limit of the one-byte length: 255 still uses
    // type 0x06, and 256 moves to type 0x0C.
    const QString ascii255(255, u'a');
    const QString ascii256(256, u'b');
    struct Case {
        QString text;
        QByteArray expected;  // type byte, length, start of the payload
    } cases[] = {
        {QStringLiteral("12.5"), bytes({0x06, 0x04, '1', '2', '.', '5'})},
        {ascii255, bytes({0x06, 0xFF, 'a'})},
        {ascii256, bytes({0x0C, 0x00, 0x01, 0x00, 0x00, 'b'})},
        // UTF-8 (9 bytes) is shorter than UTF-16 (16 bytes).
        {QStringLiteral("Temp. \u00B0C"),
         bytes({0x14, 0x09, 0x00, 0x00, 0x00, 'T', 'e', 'm', 'p', '.', ' ', 0xC2, 0xB0, 'C'})},
        // UTF-8 (2 bytes) is not shorter than UTF-16 (2 bytes).
        {QStringLiteral("\u00B0"), bytes({0x12, 0x01, 0x00, 0x00, 0x00, 0xB0, 0x00})},
        {QStringLiteral("\u20AC\u20AC"),
         bytes({0x12, 0x02, 0x00, 0x00, 0x00, 0xAC, 0x20, 0xAC, 0x20})},
        // A lone surrogate has no UTF-8 form, so the text stays UTF-16.
        {QStringLiteral("abc") + QChar(0xD800),
         bytes({0x12, 0x04, 0x00, 0x00, 0x00, 'a', 0x00, 'b', 0x00, 'c', 0x00, 0x00, 0xD8})},
    };
    // Plain ASCII uses 0x06 or 0x0C. Other text uses 0x14 with a length in bytes when UTF-8 is
    // shorter, else 0x12 with a length in 16-bit units. Two euro signs take 6 bytes in UTF-8 and 4
    // in UTF-16, so they are stored as 0x12 with length 2.
    for (const Case& c : cases) {
        StringGrid grid(1, 1);
        grid.SetCells(0, 0, c.text);
        const QByteArray file = GridCellFile::encode(grid);
        // Only as many bytes as expected lists are compared, so for the two long texts this checks
        // the type, the length and the first letter. The round trip below covers the rest of the
        // text.
        EXPECT_EQ(valueOf(file, "Cell", c.expected.size()), c.expected) << c.text.size();
        StringGrid back(1, 1);
        GridCellFile::decodeInto(back, file, QStringLiteral("x.dat"));
        EXPECT_EQ(back.Cells(0, 0), c.text);
    }
}

TEST(GridCellFile, LeavesOutEmptyStringsAndWritesCellsWithPropertiesOnly) {
    StringGrid grid(1, 1);
    // Setting the alignment gives the cell properties but no text. It must still get a record, or
    // the alignment would be lost on loading.
    grid.SetAlignments(0, 0, TAlignment::taRightJustify);
    const QByteArray file = GridCellFile::encode(grid);
    EXPECT_EQ(valueOf(file, "Cell", 1), QByteArray("<absent>"));
    EXPECT_EQ(valueOf(file, "CellProperties.FontName", 1), QByteArray("<absent>"));
    // HasProp is true here, which tells a reader that a properties record follows the cell's.
    EXPECT_EQ(valueOf(file, "HasProp", 1), bytes({0x09}));
    EXPECT_EQ(
        valueOf(file, "CellProperties.Alignment", 16),
        bytes({0x07, 14, 't', 'a', 'R', 'i', 'g', 'h', 't', 'J', 'u', 's', 't', 'i', 'f', 'y'}));
}

TEST(GridCellFile, WritesColoursByNameWhereTheyHaveOneAndSetsAsNames) {
    StringGrid grid(1, 1);
    CellProperties& p = grid.ensureCellProperties(0, 0);
    p.BorderColor = 0x80000005;  // clWindow, a system colour
    p.BrushColor = 0x123456;     // no name: an integer
    p.FontColor = clNone;
    p.FontStyle = fsBold | fsUnderline;
    const QByteArray file = GridCellFile::encode(grid);
    EXPECT_EQ(valueOf(file, "CellProperties.BorderColor", 10),
              bytes({0x07, 8, 'c', 'l', 'W', 'i', 'n', 'd', 'o', 'w'}));
    // 0x123456 does not fit 16 bits, so it takes the four-byte form, lowest byte first: 04 56 34
    // 12 00.
    EXPECT_EQ(valueOf(file, "CellProperties.BrushColor", 5), bytes({0x04, 0x56, 0x34, 0x12, 0x00}));
    EXPECT_EQ(valueOf(file, "CellProperties.FontColor", 8),
              bytes({0x07, 6, 'c', 'l', 'N', 'o', 'n', 'e'}));
    // A set is type 0x0B followed by the length-prefixed name of each member and a zero byte that
    // ends the list. Bold and underline together take 1 + 7 + 12 + 1 = 21 bytes.
    EXPECT_EQ(valueOf(file, "CellProperties.FontStyle", 21),
              bytes({0x0B, 6,   'f', 's', 'B', 'o', 'l', 'd', 11,  'f', 's',
                     'U',  'n', 'd', 'e', 'r', 'l', 'i', 'n', 'e', 0x00}));

    StringGrid back(1, 1);
    GridCellFile::decodeInto(back, file, QStringLiteral("x.dat"));
    ASSERT_TRUE(back.hasCellProperties(0, 0));
    EXPECT_EQ(*back.cellProperties(0, 0), p);
}

TEST(GridCellFile, RoundTripsEveryPropertyValue) {
    StringGrid grid(2, 2);
    // The values exercise different stored forms: 70000 needs four bytes, -200 needs two, -11 fits
    // one, and the accented font name goes out as UTF-8. The enumerated values and the two-member
    // set go through their names.
    CellProperties p;
    p.IsBaseCell = false;
    p.CellSpanX = 3;
    p.CellSpanY = 70000;
    p.OwnerCol = 1;
    p.OwnerRow = 0;
    p.Alignment = TAlignment::taCenter;
    p.BorderColor = clRed;
    p.BorderWidth = 2;
    p.BrushColor = 0xFFFFFFFF;
    p.BrushStyle = TBrushStyle::bsDiagCross;
    p.FontColor = clDefault;
    p.FontName = QStringLiteral("Tahoma \u00E9");
    p.FontSize = -11;
    p.FontStyle = fsItalic | fsStrikeOut;
    p.Editor = TEditorType::edRichEdit;
    p.ReadOnly = true;
    p.VAlignment = TVAlignment::vtaBottom;
    p.WordWrap = true;
    p.NodeLevel = -200;
    grid.setCellProperties(1, 0, p);
    // Starting from 1 by 1, the grid has to grow before cell (1, 0) exists, so the sizes must be
    // applied ahead of the properties.
    StringGrid back(1, 1);
    GridCellFile::decodeInto(back, GridCellFile::encode(grid), QStringLiteral("x.dat"));
    ASSERT_TRUE(back.hasCellProperties(1, 0));
    EXPECT_EQ(*back.cellProperties(1, 0), p);
}

// The calibration table's file, field by field: the header, the seven
// header cells with their properties in column-major order, then the
// entered values without properties.
TEST(GridCellFile, WritesTheCalibrationTableExactly) {
    StringGrid grid;
    CalibrationTable::configure(grid);
    CalibrationTable::initialise(grid);
    grid.SetCells(1, 1, QStringLiteral("52"));
    grid.SetCells(3, 1, QStringLiteral("0"));
    // The ID entry takes the integer's smallest form. The expected header spells it as type 0x04
    // with four bytes, which holds only for an id of 32768 or more; a smaller id would make the
    // comparison below fail for no fault in the format.
    ASSERT_GE(grid.handleId(), 32768);

    // Unsigned, so that the shifts that split it into four bytes, lowest first, bring in no sign
    // bits.
    const auto id = quint32(grid.handleId());
    QByteArray expected = bytes({
        'T',
        'P',
        'F',
        '0',
        11,
        'T',
        'G',
        'r',
        'i',
        'd',
        'P',
        'r',
        'o',
        'p',
        'I',
        'O',
        0,
        8,
        'C',
        'o',
        'l',
        'C',
        'o',
        'u',
        'n',
        't',
        0x02,
        5,
        8,
        'R',
        'o',
        'w',
        'C',
        'o',
        'u',
        'n',
        't',
        0x02,
        4,
        9,
        'C',
        'o',
        'l',
        'W',
        'i',
        'd',
        't',
        'h',
        's',
        0x06,
        15,
        '1',
        '0',
        '0',
        ',',
        '6',
        '0',
        ',',
        '6',
        '0',
        ',',
        '6',
        '0',
        ',',
        '6',
        '0',
        10,
        'R',
        'o',
        'w',
        'H',
        'e',
        'i',
        'g',
        'h',
        't',
        's',
        0x06,
        11,
        '2',
        '1',
        ',',
        '2',
        '1',
        ',',
        '2',
        '1',
        ',',
        '2',
        '1',
        8,
        'F',
        'u',
        'l',
        'l',
        'G',
        'r',
        'i',
        'd',
        0x09,
        2,
        'I',
        'D',
        0x04,
        int(id & 0xFF),
        int((id >> 8) & 0xFF),
        int((id >> 16) & 0xFF),
        int(id >> 24),
        0,
        0,
    });
    // The properties record of a header cell at (col, row).
    auto props = [](int col, int row) -> QByteArray {
        // The literals are split after a hex escape because the escape takes in any hex digits
        // that follow: the C of CellProperties would otherwise join \x19. Zero bytes are added as
        // char(0), since a QByteArray made from a C string stops at the first zero. No FontName
        // entry appears, as the name is empty and empty strings are left out.
        return bytes({'T', 'P', 'F', '0', 15,  'T', 'G', 'r', 'i', 'd', 'C',
                      'e', 'l', 'l', 'P', 'r', 'o', 'p', 'I', 'O', 0}) +
               QByteArray("\x19"
                          "CellProperties.IsBaseCell"
                          "\x09") +
               QByteArray("\x18"
                          "CellProperties.CellSpanX"
                          "\x02\xFF") +
               QByteArray("\x18"
                          "CellProperties.CellSpanY"
                          "\x02\xFF") +
               QByteArray("\x17"
                          "CellProperties.OwnerCol"
                          "\x02") +
               char(col) +
               QByteArray("\x17"
                          "CellProperties.OwnerRow"
                          "\x02") +
               char(row) +
               QByteArray("\x18"
                          "CellProperties.Alignment"
                          "\x07\x08"
                          "taCenter") +
               QByteArray("\x1A"
                          "CellProperties.BorderColor"
                          "\x07\x07"
                          "clBlack") +
               QByteArray("\x1A"
                          "CellProperties.BorderWidth"
                          "\x02") +
               char(0) +
               QByteArray("\x19"
                          "CellProperties.BrushColor"
                          "\x07\x06"
                          "clNone") +
               QByteArray("\x19"
                          "CellProperties.BrushStyle"
                          "\x07\x07"
                          "bsSolid") +
               QByteArray("\x18"
                          "CellProperties.FontColor"
                          "\x07\x06"
                          "clNone") +
               QByteArray("\x17"
                          "CellProperties.FontSize"
                          "\x02") +
               char(0) +
               QByteArray("\x18"
                          "CellProperties.FontStyle"
                          "\x0B") +
               char(0) +
               QByteArray("\x15"
                          "CellProperties.Editor"
                          "\x07\x08"
                          "edNormal") +
               QByteArray("\x17"
                          "CellProperties.ReadOnly"
                          "\x08") +
               QByteArray("\x19"
                          "CellProperties.VAlignment"
                          "\x07\x06"
                          "vtaTop") +
               QByteArray("\x17"
                          "CellProperties.WordWrap"
                          "\x08") +
               QByteArray("\x18"
                          "CellProperties.NodeLevel"
                          "\x02") +
               char(0) +
               QByteArray("\x0A"
                          "HasGraphic"
                          "\x08") +
               QByteArray(2, '\0');
    };
    // Builds the expected bytes apart from the Bytes helper. Column, row and text length are
    // single bytes here, enough for this small table. When hasProp is true the caller adds the
    // matching props record right after.
    auto cell = [](int col, int row, const QByteArray& text, bool hasProp) -> QByteArray {
        return bytes({'T', 'P', 'F', '0',  11,  'T', 'G', 'r', 'i', 'd',  'C',  'e',
                      'l', 'l', 'I', 'O',  0,   3,   'C', 'o', 'l', 0x02, col,  3,
                      'R', 'o', 'w', 0x02, row, 4,   'C', 'e', 'l', 'l',  0x06, int(text.size())}) +
               text +
               QByteArray("\x07"
                          "HasProp") +
               char(hasProp ? 0x09 : 0x08) + QByteArray(2, '\0');
    };
    // Records run down each column before the next begins, so row headings come first and 52 at
    // (1, 1) follows the heading at (1, 0). Cell (0, 0) and the unfilled value cells have neither
    // text nor properties and therefore no record.
    expected += cell(0, 1, "1st Point", true) + props(0, 1);
    expected += cell(0, 2, "2nd Point", true) + props(0, 2);
    expected += cell(0, 3, "3rd Point", true) + props(0, 3);
    expected += cell(1, 0, "Pixel X", true) + props(1, 0);
    expected += cell(1, 1, "52", false);
    expected += cell(2, 0, "Pixel Y", true) + props(2, 0);
    expected += cell(3, 0, "Data X", true) + props(3, 0);
    expected += cell(3, 1, "0", false);
    expected += cell(4, 0, "Data Y", true) + props(4, 0);

    const QByteArray file = GridCellFile::encode(grid);
    // Compared as spaced hex so that a failure prints readable bytes and shows where the two files
    // part.
    EXPECT_EQ(file.toHex(' '), expected.toHex(' '));
}

TEST(GridCellFile, WritesTheDataTableRowNumbersFirstAndHeightsAsALongString) {
    StringGrid grid;
    DataTable::configure(grid);
    DataTable::initialise(grid);
    grid.SetCells(1, 0, QStringLiteral("Temp. \u00B0C"));
    grid.SetCells(1, 1, QStringLiteral("1.5"));
    grid.SetCells(2, 1, QStringLiteral("-3"));
    grid.SetCells(1, 2, QStringLiteral("2"));
    grid.SetCells(2, 2, QStringLiteral("4E-6"));
    const QByteArray file = GridCellFile::encode(grid);

    EXPECT_EQ(valueOf(file, "ColCount", 2), bytes({0x02, 3}));
    // 101 rows are one heading row and 100 numbered ones; the count is below 128, so it still fits
    // the one-byte form.
    EXPECT_EQ(valueOf(file, "RowCount", 2), bytes({0x02, 101}));
    EXPECT_EQ(valueOf(file, "ColWidths", 10), QByteArray("\x06\x08"
                                                         "50,70,70"));
    // The first height has two characters and each of the other 100 adds three, making 302.
    QByteArray heights = "21";
    for (int i = 1; i < 101; ++i) {
        heights += ",21";
    }
    ASSERT_EQ(heights.size(), 302);
    // 302 is past the 255 a short string can hold, so the list is a long string. Its length is
    // 0x12E, stored as 2E 01 00 00, and the five bytes of type and length come before the text.
    EXPECT_EQ(valueOf(file, "RowHeights", 5 + 302),
              bytes({0x0C, 0x2E, 0x01, 0x00, 0x00}) + heights);

    // Walk the cell records: (col, row, text, has properties) in file order.
    const GridCellFile::Contents c = GridCellFile::decode(file, QStringLiteral("x_data.dat"));
    // 100 row numbers, 2 column headings and 4 values; empty cells without properties have no
    // record.
    ASSERT_EQ(c.cells.size(), 100u + 2 + 4);
    for (int r = 1; r <= 100; ++r) {
        // Column 0 is written first and its row 0 has no record, so row r is found at index r - 1.
        const GridCellFile::StoredCell& cell = c.cells[std::size_t(r - 1)];
        EXPECT_EQ(cell.col, 0);
        EXPECT_EQ(cell.row, r);
        EXPECT_EQ(cell.text, QString::number(r));
        ASSERT_TRUE(cell.props.has_value());
        EXPECT_EQ(cell.props->Alignment, TAlignment::taCenter);
        EXPECT_EQ(cell.props->OwnerRow, r);
    }
    struct Expected {
        int col;
        int row;
        QString text;
        bool props;
    } rest[] = {
        {1, 0, QStringLiteral("Temp. \u00B0C"), true},
        {1, 1, QStringLiteral("1.5"), false},
        {1, 2, QStringLiteral("2"), false},
        {2, 0, QStringLiteral("Y"), true},
        {2, 1, QStringLiteral("-3"), false},
        {2, 2, QStringLiteral("4E-6"), false},
    };
    // The records after the first 100 belong to columns 1 and 2, each with its heading first. Only
    // the headings carry properties; entered values are stored without them.
    for (std::size_t i = 0; i < std::size(rest); ++i) {
        const GridCellFile::StoredCell& cell = c.cells[100 + i];
        EXPECT_EQ(cell.col, rest[i].col) << i;
        EXPECT_EQ(cell.row, rest[i].row) << i;
        EXPECT_EQ(cell.text, rest[i].text) << i;
        EXPECT_EQ(cell.props.has_value(), rest[i].props) << i;
    }
}

// Both tables come back whole into a grid of another size that held other
// text and properties.
TEST(GridCellFile, RoundTripsBothTablesIntoAGridOfAnotherSize) {
    StringGrid data;
    DataTable::configure(data);
    DataTable::initialise(data);
    data.SetCells(2, 0, QStringLiteral("\u00B0"));
    // Sizes that differ from the rest of the table, so that a reader that fell back on default
    // widths or heights would be noticed.
    data.SetColWidths(1, 123);
    data.SetRowHeights(100, 40);
    for (int r = 1; r <= 100; ++r) {
        data.SetCells(1, r, QString::number(r * 1.5));
        data.SetCells(2, r, QString::number(-r));
    }
    StringGrid cal;
    CalibrationTable::configure(cal);
    CalibrationTable::initialise(cal);
    cal.SetCells(1, 1, QStringLiteral("10"));
    cal.SetCells(4, 3, QStringLiteral("1E3"));

    for (const StringGrid* source : {&data, &cal}) {
        // From 7 by 2 the grid must lose columns and gain rows for both sources: 3 by 101 for the
        // data table and 5 by 4 for the calibration table. The stale text and alignment sit in
        // columns that are dropped.
        StringGrid back(7, 2);
        back.SetCells(6, 1, QStringLiteral("stale"));
        back.SetAlignments(5, 0, TAlignment::taCenter);
        GridCellFile::decodeInto(back, GridCellFile::encode(*source), QStringLiteral("x.dat"));
        ASSERT_EQ(back.ColCount(), source->ColCount());
        ASSERT_EQ(back.RowCount(), source->RowCount());
        for (int c = 0; c < back.ColCount(); ++c) {
            EXPECT_EQ(back.ColWidths(c), source->ColWidths(c));
            for (int r = 0; r < back.RowCount(); ++r) {
                EXPECT_EQ(back.Cells(c, r), source->Cells(c, r)) << c << "," << r;
                const CellProperties* a = source->cellProperties(c, r);
                const CellProperties* b = back.cellProperties(c, r);
                // Both cells must have properties or both lack them. The assertion stops the test
                // before a null pointer could be followed below.
                ASSERT_EQ(a != nullptr, b != nullptr) << c << "," << r;
                if (a) {
                    EXPECT_EQ(*a, *b);
                }
            }
        }
        for (int r = 0; r < back.RowCount(); ++r) {
            EXPECT_EQ(back.RowHeights(r), source->RowHeights(r));
        }
    }
}

// A cell stored twice keeps the later record's text, and its properties
// unless the later record has none; what was replaced is not kept.
TEST(GridCellFile, ALaterRecordOfACellReplacesTheEarlierOne) {
    // Cell (1, 1) is stored three times and (2, 2) twice. The second record of (2, 2) has no Cell
    // entry at all, yet it still has to replace the earlier text with an empty one.
    const QByteArray file = Bytes{}
                                .header(3, 3)
                                .cell(1, 1, "a")
                                .cell(2, 2, "c")
                                .cell(1, 1, "b")
                                .cell(2, 2, "")
                                .cell(1, 1, "last")
                                .b;
    const GridCellFile::Contents c = GridCellFile::decode(file, QStringLiteral("t.dat"));
    // Five records give two entries: repeats are merged while decoding, before a grid is involved.
    ASSERT_EQ(c.cells.size(), 2U);
    EXPECT_EQ(c.cells[0].text, QStringLiteral("last"));
    EXPECT_EQ(c.cells[1].text, QString());
    StringGrid grid(1, 1);
    GridCellFile::apply(c, grid, QStringLiteral("t.dat"));
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("last"));
    EXPECT_EQ(grid.Cells(2, 2), QString());
}

TEST(GridCellFile, AHeaderAloneClearsAndResizesTheGrid) {
    // Nothing is entered in this grid, so its file is a header with no cell records.
    StringGrid empty(4, 6);
    empty.SetColWidths(2, 33);
    const QByteArray file = GridCellFile::encode(empty);
    StringGrid grid(2, 2);
    grid.SetCells(1, 1, QStringLiteral("old"));
    // Text in row 0 and column 0 is cleared like the rest: loading a full grid keeps nothing of
    // the old content, headings and properties included.
    grid.SetCells(0, 0, QStringLiteral("fixed"));
    grid.SetAlignments(0, 1, TAlignment::taCenter);
    GridCellFile::decodeInto(grid, file, QStringLiteral("x.dat"));
    EXPECT_EQ(grid.ColCount(), 4);
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.ColWidths(2), 33);
    EXPECT_EQ(grid.Cells(1, 1), QString());
    EXPECT_EQ(grid.Cells(0, 0), QString());
    EXPECT_FALSE(grid.hasCellProperties(0, 1));
}

TEST(GridCellFile, ReadsAPartialGridRelativeToItsFirstCell) {
    // With FullGrid false the counts of 99 are not applied. The first cell, (5, 7), is placed at
    // (0, 0) and the others keep their distance from it, so (6, 9) lands at (1, 2) together with
    // its properties.
    const QByteArray file = Bytes{}
                                .header(99, 99, false)
                                .cell(5, 7, "a")
                                .cell(6, 9, "b", true)
                                .record("TGridCellPropIO")
                                .ident("CellProperties.Alignment", "taCenter")
                                .end()
                                .b;
    StringGrid grid(3, 3);
    grid.SetCells(2, 0, QStringLiteral("kept"));
    GridCellFile::decodeInto(grid, file, QStringLiteral("x.dat"));
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("a"));
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("b"));
    EXPECT_EQ(grid.Alignments(1, 2), TAlignment::taCenter);
    // A partial load touches only the cells it names.
    EXPECT_EQ(grid.Cells(2, 0), QStringLiteral("kept"));

    // A cell that falls outside the grid is refused and nothing changes.
    const QByteArray tooFar = Bytes{}.header(1, 1, false).cell(0, 0, "x").cell(3, 0, "y").b;
    StringGrid small(3, 3);
    // The first cell sets the origin at (0, 0), so the second lands at column 3, one past the last
    // column of a grid with 3.
    EXPECT_NE(loadError(tooFar, small).indexOf(QStringLiteral("(3, 0) lies outside")), -1);
    // The first record was valid by itself. Its text must not appear, so the positions have to be
    // checked before anything is written.
    EXPECT_EQ(small.Cells(0, 0), QString());
}

// Column k takes the k-th width, row k the k-th height: a list longer than
// its count loads, and what lies past the count is never looked at.
TEST(GridCellFile, IgnoresSizesPastTheCounts) {
    struct Case {
        const char* what;
        const char* widths;
        const char* heights;
    } cases[] = {
        {"more widths", "7,8,9,10", "5,6"},
        {"more heights", "7,8", "5,6,11,12,13"},
        {"both, the extra ones not numbers", "7,8,x", "5,6,,y"},
    };
    // With counts of 2 and 2, only the first two entries of each list are read. In the last case
    // the extra entries are empty or letters, which would be refused if they were parsed.
    for (const Case& c : cases) {
        const QByteArray file = Bytes{}
                                    .record("TGridPropIO")
                                    .int8("ColCount", 2)
                                    .int8("RowCount", 2)
                                    .str("ColWidths", c.widths)
                                    .str("RowHeights", c.heights)
                                    .boolean("FullGrid", true)
                                    .end()
                                    .cell(1, 1, "v")
                                    .b;
        StringGrid grid(4, 4);
        EXPECT_EQ(loadError(file, grid), QStringLiteral("<no error>")) << c.what;
        EXPECT_EQ(grid.ColCount(), 2) << c.what;
        EXPECT_EQ(grid.RowCount(), 2) << c.what;
        EXPECT_EQ(grid.ColWidths(0), 7) << c.what;
        EXPECT_EQ(grid.ColWidths(1), 8) << c.what;
        EXPECT_EQ(grid.RowHeights(0), 5) << c.what;
        EXPECT_EQ(grid.RowHeights(1), 6) << c.what;
        EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("v")) << c.what;
    }
}

TEST(GridCellFile, DecodesEightBitTextAsWindows1252) {
    // The short string form carries bytes without a stated encoding. Under Windows-1252, 80 is the
    // euro sign, 93 an opening quote and 9F a Y with diaeresis, while 81 has no character there
    // and must come through as U+0081. The A stands in its own literal so that the escape before
    // it does not take it in as a hex digit.
    const QByteArray file = Bytes{}
                                .header(1, 1)
                                .cell(0, 0,
                                      QByteArray("\x80\x93\xE9\x81\x9F\xFF"
                                                 "A"))
                                .b;
    StringGrid grid(1, 1);
    GridCellFile::decodeInto(grid, file, QStringLiteral("x.dat"));
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("\u20AC\u201C\u00E9\u0081\u0178\u00FF"
                                               "A"));
}

TEST(GridCellFile, IgnoresOneTrailingByteButNotTwo) {
    const QByteArray good = Bytes{}.header(2, 2).cell(1, 1, "v").b;
    StringGrid grid(1, 1);
    // A single leftover byte is tolerated after the last record.
    GridCellFile::decodeInto(grid, good + '\0', QStringLiteral("x.dat"));
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("v"));
    // Two leftover bytes are read as the start of another record, which then runs out of data.
    EXPECT_NE(loadError(good + QByteArray(2, '\0'), grid).indexOf(QStringLiteral("ends inside")),
              -1);
}

// Hostile and damaged files: each is refused with a message that names the
// file and says what is wrong, and the grid keeps what it held.
TEST(GridCellFile, RefusesMalformedFiles) {
    // A valid header for 2 by 2 cells. Cases about cell records put it first, so that the reader
    // gets past the header and the refusal comes from the part under test.
    const QByteArray header = Bytes{}.header(2, 2).b;
    // Wraps loose entries in a properly opened and closed cell record. A case whose string claims
    // too many bytes can also swallow closing zeros: a UTF-8 length of 5 over abcd takes in the
    // first zero, leaving one where two are needed.
    auto withCell = [&](const QByteArray& cellEntries) -> QByteArray {
        return header + Bytes{}.record("TGridCellIO").raw(cellEntries).end().b;
    };
    struct Case {
        const char* what;
        // Several files sit at a limit. 4096 columns by 1048576 rows are 2 to the 32nd cells, a
        // product that wraps to 0 in 32 bits. 4097 rows of 32767 pixels add up to 134246399, just
        // over the allowed 134217728, while 4096 such rows would stay under it. A cell that takes
        // the place of a promised properties record is read as one, so its Col entry is the
        // unknown name.
        QByteArray file;
        // A fragment that must occur in the message, so the wording around it may change. The
        // counts, names and positions in the fragments tie each refusal to its intended cause.
        const char* message;
    } cases[] = {
        {"empty file", QByteArray(), "ends inside a record"},
        {"bad signature", QByteArray("TPF1") + header.mid(4), "does not begin with \"TPF0\""},
        {"truncated header", header.left(header.size() - 3), "ends inside a record"},
        {"unknown header entry", Bytes{}.record("TGridPropIO").int8("Colour", 1).end().b,
         "\"Colour\" is not one this record has"},
        {"unknown value type", Bytes{}.record("TGridPropIO").name("ColCount").u8(0x05).b,
         "unknown type 05"},
        {"count as a string", Bytes{}.record("TGridPropIO").str("ColCount", "2").end().b,
         "\"ColCount\" holds a value of the wrong type"},
        {"nested objects", Bytes{}.record("TGridPropIO").u8(0).u8(1).b, "nested objects"},
        {"no column count", Bytes{}.record("TGridPropIO").boolean("FullGrid", true).end().b,
         "0 columns and 0 rows"},
        {"too many columns", Bytes{}.header(StringGrid::kMaxColCount + 1, 1).b,
         "4097 columns and 1 rows"},
        {"too many cells",
         Bytes{}
             .record("TGridPropIO")
             .int32("ColCount", 4096)
             .int32("RowCount", 1 << 20)
             .boolean("FullGrid", true)
             .end()
             .b,
         "4096 columns and 1048576 rows"},
        {"fewer widths",
         Bytes{}
             .record("TGridPropIO")
             .int8("ColCount", 3)
             .int8("RowCount", 1)
             .str("ColWidths", "1,2")
             .str("RowHeights", "5")
             .boolean("FullGrid", true)
             .end()
             .b,
         "column widths list has fewer entries than its count of 3"},
        {"width beyond a grid's reach",
         Bytes{}
             .record("TGridPropIO")
             .int8("ColCount", 2)
             .int8("RowCount", 1)
             .str("ColWidths", "64,2000000000")
             .str("RowHeights", "5")
             .boolean("FullGrid", true)
             .end()
             .b,
         "column widths list holds the size 2000000000, outside 0 to 32767"},
        {"negative height",
         Bytes{}
             .record("TGridPropIO")
             .int8("ColCount", 1)
             .int8("RowCount", 2)
             .str("ColWidths", "64")
             .str("RowHeights", "21,-1")
             .boolean("FullGrid", true)
             .end()
             .b,
         "row heights list holds the size -1, outside 0 to 32767"},
        {"rows taller than a grid can be",
         Bytes{}
             .record("TGridPropIO")
             .int8("ColCount", 1)
             .int32("RowCount", 4097)
             .str("ColWidths", "64")
             .str("RowHeights", QByteArray("32767,").repeated(4096) + "32767")
             .boolean("FullGrid", true)
             .end()
             .b,
         "row heights add up to more than 134217728 pixels"},
        {"width not a number",
         Bytes{}
             .record("TGridPropIO")
             .int8("ColCount", 2)
             .int8("RowCount", 1)
             .str("ColWidths", "1,x")
             .str("RowHeights", "5")
             .boolean("FullGrid", true)
             .end()
             .b,
         "column widths list holds something that is not a number"},
        {"cell outside", header + Bytes{}.cell(2, 0, "x").b, "the cell (2, 0) lies outside"},
        {"negative cell", header + Bytes{}.cell(-1, 0, "x").b, "the cell (-1, 0) lies outside"},
        {"short string past the end", withCell(Bytes{}.name("Cell").u8(0x06).u8(200).raw("ab").b),
         "ends inside a record"},
        {"long string past the end",
         withCell(Bytes{}.name("Cell").u8(0x0C).i32(0x7FFFFFFF).raw("ab").b),
         "ends inside a record"},
        {"negative long string", withCell(Bytes{}.name("Cell").u8(0x0C).i32(-1).b),
         "negative length"},
        // 0x7FFFFFFF UTF-16 units are 0xFFFFFFFE bytes: more than 32 bits hold.
        {"wide string past the end",
         withCell(Bytes{}.name("Cell").u8(0x12).i32(0x7FFFFFFF).raw("abcd").b),
         "ends inside a record"},
        {"UTF-8 string past the end", withCell(Bytes{}.name("Cell").u8(0x14).i32(5).raw("abcd").b),
         "ends inside a record"},
        {"unknown cell entry", withCell(Bytes{}.int8("Column", 1).b),
         "\"Column\" is not one this record has"},
        {"boolean as integer", withCell(Bytes{}.int8("HasProp", 1).b),
         "\"HasProp\" holds a value of the wrong type"},
        {"properties missing", header + Bytes{}.cell(1, 1, "x", true).b, "ends inside a record"},
        {"properties record of a cell", header + Bytes{}.cell(1, 1, "x", true).cell(1, 0, "y").b,
         "\"Col\" is not one this record has"},
        {"unknown alignment",
         header + Bytes{}
                      .cell(1, 1, "x", true)
                      .record("TGridCellPropIO")
                      .ident("CellProperties.Alignment", "taJustify")
                      .end()
                      .b,
         "\"taJustify\" is not a value of the entry \"CellProperties.Alignment\""},
        {"unknown colour",
         header + Bytes{}
                      .cell(1, 1, "x", true)
                      .record("TGridCellPropIO")
                      .ident("CellProperties.BrushColor", "clPink")
                      .end()
                      .b,
         "\"clPink\" is not a value"},
        {"unknown style",
         header + Bytes{}
                      .cell(1, 1, "x", true)
                      .record("TGridCellPropIO")
                      .name("CellProperties.FontStyle")
                      .u8(0x0B)
                      .name("fsShadow")
                      .u8(0)
                      .end()
                      .b,
         "\"fsShadow\" is not a value"},
        {"graphic",
         header + Bytes{}
                      .cell(1, 1, "x", true)
                      .record("TGridCellPropIO")
                      .boolean("HasGraphic", true)
                      .end()
                      .b,
         "holds cell graphics"},
    };
    for (const Case& c : cases) {
        // 3 by 3, unlike the valid 2 by 2 header that many cases begin with, so that resizing
        // before the file had been read to its end would show in the column count.
        StringGrid grid(3, 3);
        grid.SetCells(1, 1, QStringLiteral("before"));
        const QString message = loadError(c.file, grid);
        EXPECT_NE(message.indexOf(QString::fromUtf8(c.message)), -1)
            << c.what << ": " << message.toStdString();
        // The name has to appear in quotes, exactly as loadError passed it in.
        EXPECT_NE(message.indexOf(QStringLiteral("\"test.dat\"")), -1) << c.what;
        EXPECT_EQ(grid.ColCount(), 3) << c.what;
        EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("before")) << c.what;
    }
}

TEST(GridCellFile, SavesAndLoadsThroughFiles) {
    ScopedWorkingFolder folder;
    StringGrid grid;
    CalibrationTable::configure(grid);
    CalibrationTable::initialise(grid);
    grid.SetCells(2, 2, QStringLiteral("77"));
    const QString path = folder.file(QStringLiteral("run_cal.dat"));
    SaveToBinFile(grid, path);
    StringGrid back(1, 1);
    LoadFromBinFile(back, path);
    EXPECT_EQ(back.Cells(2, 2), QStringLiteral("77"));
    EXPECT_EQ(back.Cells(3, 0), QStringLiteral("Data X"));

    // Each call loads into the same grid that already holds the good file, which lets the check
    // after the last refusal cover these failures together. The message must name the path as well
    // as the reason. The return in the handler skips the failure recorded for a load that did not
    // throw.
    auto loadFails = [&](const QString& p, const QString& reason) {
        try {
            LoadFromBinFile(back, p);
        } catch (const GrafeltoError& e) {
            EXPECT_NE(e.message().indexOf(p), -1) << e.message().toStdString();
            EXPECT_NE(e.message().indexOf(reason), -1) << e.message().toStdString();
            return;
        }
        ADD_FAILURE() << "no error for " << p.toStdString();
    };
    loadFails(folder.file(QStringLiteral("missing.dat")), QStringLiteral("Cannot open file"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.dat")));
    loadFails(folder.file(QStringLiteral("folder.dat")), QStringLiteral("not a regular file"));
    const QString fifo = folder.file(QStringLiteral("pipe.dat"));
    // Opening a named pipe to read normally waits for a writer, and none exists here. The type
    // therefore has to be refused without such a wait, or the test would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    loadFails(fifo, QStringLiteral("not a regular file"));
    // A sparse file one byte over the limit costs no disk space.
    QFile big(folder.file(QStringLiteral("big.dat")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Sets the length to one byte more than the limit without writing any content, so the refusal
    // has to come from the file's size.
    ASSERT_TRUE(big.resize(GridCellFile::kMaxFileSize + 1));
    big.close();
    loadFails(big.fileName(), QStringLiteral("larger than"));
    // The loads refused above must have left the first file's value in place.
    EXPECT_EQ(back.Cells(2, 2), QStringLiteral("77"));

    try {
        // The folder does not exist, so the save has to throw. Only the start of the message is
        // compared, since the system's own reason follows it.
        SaveToBinFile(grid, folder.file(QStringLiteral("no such folder/x.dat")));
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const GrafeltoError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot Create file ") +
                                           folder.file(QStringLiteral("no such folder/x.dat"))));
    }
}

}  // namespace
