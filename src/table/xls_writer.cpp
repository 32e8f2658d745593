#include "table/xls_writer.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/number_text.h"
#include "platform/errors.h"
#include "platform/string_grid.h"
#include "table/compound_file.h"
#include "table/export_file.h"
#include "table/little_endian.h"

using namespace LittleEndian;

namespace XlsWriter {

namespace {

// Record types.
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kWindow1 = 0x003D;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kStyle = 0x0293;
constexpr std::uint16_t kBoundSheet8 = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kWindow2 = 0x023E;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kLabelSst = 0x00FD;

// The longest record body; longer data goes on in CONTINUE records.
constexpr qsizetype kMaxRecordData = 8224;

// What one worksheet of the format can hold.
constexpr int kMaxRows = 65536;
constexpr int kMaxCols = 256;
constexpr qsizetype kMaxTextLength = 32767;

// The cell formats: 15 style formats that readers expect before any cell
// format, then the plain cell format and a bold one for the header row.
constexpr int kStyleXfCount = 15;
constexpr std::uint16_t kPlainXf = 15;
constexpr std::uint16_t kBoldXf = 16;
// Font indexes skip 4, so the fifth FONT record has index 5.
constexpr std::uint16_t kBoldFont = 5;

void putRecord(QByteArray& out, std::uint16_t type, const QByteArray& body) {
    Q_ASSERT(body.size() <= kMaxRecordData);
    put<quint16>(out, type);
    put<quint16>(out, std::uint16_t(body.size()));
    out.append(body);
}

bool isLatin1(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Characters of `text` from `from`, `count` of them, one byte each when
// `compressed` (every character below 256), two bytes otherwise.
void putChars(QByteArray& out, const QString& text, qsizetype from, qsizetype count,
              bool compressed) {
    for (qsizetype i = from; i < from + count; ++i) {
        if (compressed) {
            put<quint8>(out, std::uint8_t(text[i].unicode()));
        } else {
            put<quint16>(out, text[i].unicode());
        }
    }
}

// A short string with a one-byte length (font and sheet names): one byte a
// character where every character fits one, else two.
void putShortString(QByteArray& out, const QString& text) {
    const bool compressed =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
    put<quint8>(out, std::uint8_t(text.size()));
    put<quint8>(out, compressed ? 0 : 1);
    putChars(out, text, 0, text.size(), compressed);
}

QByteArray bof(std::uint16_t substreamType) {
    QByteArray b;
    put<quint16>(b, 0x0600);  // BIFF8
    put<quint16>(b, substreamType);
    put<quint16>(b, 0x0DBB);      // build
    put<quint16>(b, 0x07CC);      // year
    put<quint32>(b, 0x00000009);  // written on Windows, by a Windows version
    put<quint32>(b, 0x00000006);  // lowest BIFF version that can read it: BIFF8
    return b;
}

QByteArray font(bool bold) {
    QByteArray b;
    put<quint16>(b, 200);     // 10 points, in twips
    put<quint16>(b, 0);       // not italic, struck out, outlined or shadowed
    put<quint16>(b, 0x7FFF);  // the automatic colour
    put<quint16>(b, bold ? 700 : 400);
    put<quint16>(b, 0);  // no super- or subscript
    put<quint8>(b, 0);   // no underline
    put<quint8>(b, 0);   // family: not specified
    put<quint8>(b, 0);   // character set: ANSI
    put<quint8>(b, 0);
    putShortString(b, QStringLiteral("Arial"));
    return b;
}

// An XF record. `usedAttributes` holds the six attribute-group flags (number
// format, font, alignment, border, pattern, protection): in a style format a
// set flag means "not part of this style", in a cell format it means "this
// format's own value replaces the style's".
QByteArray xf(std::uint16_t fontIndex, bool style, std::uint8_t usedAttributes) {
    QByteArray b;
    put<quint16>(b, fontIndex);
    put<quint16>(b, 0);  // number format: General
    // Locked; a style format has the parent 0xFFF, a cell format the Normal style 0.
    put<quint16>(b, style ? 0xFFF5 : 0x0001);
    put<quint8>(b, 0x20);  // general horizontal alignment, bottom vertical alignment
    put<quint8>(b, 0);     // no rotation
    put<quint8>(b, 0);     // no indent, left-to-right context
    put<quint8>(b, std::uint8_t(usedAttributes << 2));
    put<quint32>(b, 0);       // no borders
    put<quint32>(b, 0);       // no border colours, no diagonal, no fill pattern
    put<quint16>(b, 0x20C0);  // pattern colours: the system window text and background
    return b;
}

QByteArray window1() {
    QByteArray b;
    put<quint16>(b, 0x0000);  // left, in twips
    put<quint16>(b, 0x0000);  // top
    put<quint16>(b, 0x4000);  // width
    put<quint16>(b, 0x2000);  // height
    put<quint16>(b, 0x0038);  // scroll bars and sheet tabs shown
    put<quint16>(b, 0);       // the active sheet
    put<quint16>(b, 0);       // the first visible tab
    put<quint16>(b, 1);       // one selected sheet
    put<quint16>(b, 600);     // tab bar width: 60% of the scroll bar
    return b;
}

QByteArray window2(bool first) {
    QByteArray b;
    // Grid lines, row and column headings, zeros, automatic grid colour,
    // outline symbols; the first sheet is selected and shown.
    put<quint16>(b, first ? 0x06B6 : 0x00B6);
    put<quint16>(b, 0);     // top row
    put<quint16>(b, 0);     // left column
    put<quint16>(b, 0x40);  // grid line colour: automatic
    put<quint16>(b, 0);
    put<quint16>(b, 0);  // zoom of the page break preview: default
    put<quint16>(b, 0);  // zoom of the normal view: default
    put<quint16>(b, 0);
    put<quint16>(b, 0);
    return b;
}

// A cell as it goes into the sheet.
struct Cell {
    int row;
    int col;
    std::uint16_t xf;
    std::optional<double> number;  // a number cell
    std::uint32_t stringIndex;     // a text cell: its index in the string table
};

std::optional<double> numberIn(const QString& text) {
    try {
        return textToReal(text);
    } catch (const GrafeltoError&) {
        return std::nullopt;  // not a number in the user's format: a text cell
    }
}

// The shared string table in an SST record and as many CONTINUE records as
// it needs, followed by its EXTSST index. A string's header never splits; a
// string that runs on into a CONTINUE record starts it with its flags byte
// again, and a split never falls inside a surrogate pair.
void putStringTable(QByteArray& out, const QStringList& strings, std::uint32_t totalRefs) {
    // EXTSST lists the position of every `perBucket`-th string, in at most
    // 128 buckets and never fewer than 8 strings to a bucket.
    const qsizetype perBucket = std::max<qsizetype>(8, (strings.size() + 127) / 128);
    QByteArray extSst;
    put<quint16>(extSst, std::uint16_t(perBucket));

    qsizetype recordStart = out.size();  // where the current record's header goes
    std::uint16_t recordType = kSst;
    QByteArray body;
    put<quint32>(body, totalRefs);
    put<quint32>(body, std::uint32_t(strings.size()));
    auto flush = [&] {
        recordStart += 4 + body.size();
        putRecord(out, recordType, body);
        recordType = kContinue;
        body.clear();
    };

    for (qsizetype s = 0; s < strings.size(); ++s) {
        const QString& text = strings[s];
        const bool compressed = isLatin1(text);
        const qsizetype charSize = compressed ? 1 : 2;
        const std::uint8_t flags = compressed ? 0x00 : 0x01;
        if (body.size() + 3 + charSize > kMaxRecordData) {
            flush();
        }
        if (s % perBucket == 0) {
            put<quint32>(extSst, std::uint32_t(recordStart + 4 + body.size()));  // stream position
            put<quint16>(extSst,
                         std::uint16_t(4 + body.size()));  // offset in its record, header included
            put<quint16>(extSst, 0);
        }
        put<quint16>(body, std::uint16_t(text.size()));
        put<quint8>(body, flags);
        qsizetype done = 0;
        while (done < text.size()) {
            const qsizetype room = (kMaxRecordData - body.size()) / charSize;
            qsizetype count = std::min(room, text.size() - done);
            if (count > 0 && done + count < text.size() &&
                text[done + count - 1].isHighSurrogate()) {
                --count;  // the pair goes on whole in the next record
            }
            if (count == 0) {
                flush();
                put<quint8>(body, flags);
                continue;
            }
            putChars(body, text, done, count, compressed);
            done += count;
        }
    }
    flush();
    putRecord(out, kExtSst, extSst);
}

}  // namespace

QByteArray workbookStream(const StringGrid& grid) {
    const Sheet sheet{kSheetName, &grid};
    return workbookStream(std::span(&sheet, 1));
}

QByteArray workbookStream(std::span<const Sheet> sheets) {
    // The cells to write of each sheet, row by row, and the one string
    // table of all their texts.
    struct Cells {
        std::vector<Cell> cells;
        int firstRow = -1, lastRow = -1, firstCol = -1, lastCol = -1;
    };
    std::vector<Cells> perSheet(sheets.size());
    QStringList strings;
    QHash<QString, std::uint32_t> stringIndex;
    std::uint32_t textCells = 0;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const StringGrid& grid = *sheets[s].grid;
        Cells& sheet = perSheet[s];
        for (int r = 0; r < grid.RowCount(); ++r) {
            for (int c = 0; c < grid.ColCount(); ++c) {
                const QString text = grid.Cells(c, r);
                if (text.isEmpty()) {
                    continue;
                }
                if (r >= kMaxRows || c >= kMaxCols) {
                    throw GrafeltoError(
                        QStringLiteral("The table is too large for an Excel 97-2003 workbook."));
                }
                Cell cell{r, c, r < grid.FixedRows() ? kBoldXf : kPlainXf, numberIn(text), 0};
                if (!cell.number) {
                    if (text.size() > kMaxTextLength) {
                        throw GrafeltoError(QStringLiteral(
                            "A cell holds more text than an Excel 97-2003 workbook allows."));
                    }
                    auto found = stringIndex.constFind(text);
                    if (found == stringIndex.cend()) {
                        found = stringIndex.insert(text, std::uint32_t(strings.size()));
                        strings.append(text);
                    }
                    cell.stringIndex = *found;
                    ++textCells;
                }
                sheet.cells.push_back(cell);
                sheet.firstRow = sheet.firstRow < 0 ? r : sheet.firstRow;
                sheet.lastRow = r;
                sheet.firstCol = sheet.firstCol < 0 ? c : std::min(sheet.firstCol, c);
                sheet.lastCol = std::max(sheet.lastCol, c);
            }
        }
    }
    QByteArray out;
    // Workbook globals.
    putRecord(out, kBof, bof(0x0005));
    {
        QByteArray b;
        put<quint16>(b, 1200);  // strings are UTF-16
        putRecord(out, kCodePage, b);
    }
    putRecord(out, kWindow1, window1());
    for (int i = 0; i < 4; ++i) {
        putRecord(out, kFont, font(false));  // indexes 0 to 3
    }
    putRecord(out, kFont, font(true));  // index 5 (kBoldFont)
    for (int i = 0; i < kStyleXfCount; ++i) {
        // The Normal style first; then the built-in styles' formats with
        // the fonts readers expect of them, valid for their font only.
        const std::uint16_t styleFont = (i == 1 || i == 2) ? 1 : (i == 3 || i == 4) ? 2 : 0;
        putRecord(out, kXf, xf(styleFont, true, i == 0 ? 0x00 : 0x3D));
    }
    putRecord(out, kXf, xf(0, false, 0x00));          // kPlainXf
    putRecord(out, kXf, xf(kBoldFont, false, 0x02));  // kBoldXf: its own font
    {
        QByteArray b;
        put<quint16>(b, 0x8000);  // built-in style on format 0
        put<quint8>(b, 0);        // Normal
        put<quint8>(b, 0xFF);     // no outline level
        putRecord(out, kStyle, b);
    }
    std::vector<qsizetype> sheetOffsetAt;
    for (const Sheet& sheet : sheets) {
        QByteArray b;
        put<quint32>(b, 0);  // the sheet's stream position, filled in below
        put<quint8>(b, 0);   // visible
        put<quint8>(b, 0);   // a worksheet
        putShortString(b, sheet.name);
        sheetOffsetAt.push_back(out.size() + 4);
        putRecord(out, kBoundSheet8, b);
    }
    putStringTable(out, strings, textCells);
    putRecord(out, kEof, QByteArray());

    // The worksheets.
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const Cells& sheet = perSheet[s];
        qToLittleEndian<quint32>(std::uint32_t(out.size()), out.data() + sheetOffsetAt[s]);
        putRecord(out, kBof, bof(0x0010));
        {
            QByteArray b;
            const bool any = !sheet.cells.empty();
            put<quint32>(b, any ? std::uint32_t(sheet.firstRow) : 0);
            put<quint32>(b, any ? std::uint32_t(sheet.lastRow + 1) : 0);
            put<quint16>(b, any ? std::uint16_t(sheet.firstCol) : 0);
            put<quint16>(b, any ? std::uint16_t(sheet.lastCol + 1) : 0);
            put<quint16>(b, 0);
            putRecord(out, kDimensions, b);
        }
        for (const Cell& cell : sheet.cells) {
            QByteArray b;
            put<quint16>(b, std::uint16_t(cell.row));
            put<quint16>(b, std::uint16_t(cell.col));
            put<quint16>(b, cell.xf);
            if (cell.number) {
                put<double>(b, *cell.number);
                putRecord(out, kNumber, b);
            } else {
                put<quint32>(b, cell.stringIndex);
                putRecord(out, kLabelSst, b);
            }
        }
        putRecord(out, kWindow2, window2(s == 0));
        putRecord(out, kEof, QByteArray());
    }
    return out;
}

QString sheetName(const QString& wanted, const std::vector<QString>& taken) {
    // Excel's rules: at most 31 characters, none of : \ / ? * [ ], no
    // apostrophe at either end, not empty, and no two alike in any case.
    QString name;
    for (const QChar c : wanted) {
        name += QStringLiteral(":\\/?*[]").contains(c) || c.unicode() < 0x20 ? u'_' : c;
    }
    name = name.trimmed();
    while (name.startsWith(u'\'')) {
        name.remove(0, 1);
    }
    name.truncate(kMaxSheetName);
    while (name.endsWith(u'\'')) {
        name.chop(1);
    }
    if (name.isEmpty()) {
        name = QStringLiteral("Sheet");
    }
    const auto isTaken = [&](const QString& n) {
        return std::any_of(taken.begin(), taken.end(), [&](const QString& t) {
            return t.compare(n, Qt::CaseInsensitive) == 0;
        });
    };
    QString unique = name;
    for (int n = 2; isTaken(unique); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        unique = name.left(kMaxSheetName - int(suffix.size())) + suffix;
    }
    return unique;
}

QByteArray workbookFile(std::span<const Sheet> sheets) {
    return CompoundFile::build(QStringLiteral("Workbook"), workbookStream(sheets));
}

void save(std::span<const Sheet> sheets, const QString& path) {
    writeExportFile(path, workbookFile(sheets));
}

QByteArray workbookFile(const StringGrid& grid) {
    return CompoundFile::build(QStringLiteral("Workbook"), workbookStream(grid));
}

void save(const StringGrid& grid, const QString& path) {
    writeExportFile(path, workbookFile(grid));
}

}  // namespace XlsWriter
