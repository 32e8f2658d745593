#include "table/rtf_writer.h"

#include <algorithm>

#include "platform/string_grid.h"
#include "table/export_file.h"

namespace RtfWriter {

namespace {

// Grid widths are screen pixels; a pixel at 96 dots per inch is 15 twips.
constexpr int kTwipsPerPixel = 15;
// Space between a cell's border and its text, each side, in twips.
constexpr int kCellGap = 60;

// The characters of Windows code page 1252 in 0x80..0x9F and their bytes;
// 0xA0..0xFF are the same as in Unicode.
struct AnsiExtra {
    char16_t unicode;
    unsigned char byte;
};
constexpr AnsiExtra kAnsiExtras[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

// The code page 1252 byte of a character, or 0 when the code page lacks it.
unsigned char ansiByte(char16_t u) {
    if (u >= 0xA0 && u <= 0xFF) {
        return static_cast<unsigned char>(u);
    }
    for (const AnsiExtra& e : kAnsiExtras) {
        if (e.unicode == u) {
            return e.byte;
        }
    }
    return 0;
}

const char kCellBorders[] = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                            "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";

}  // namespace

QByteArray escaped(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out.append('\\');
            out.append(char(u));
        } else if (u == u'\t') {
            out.append("\\tab ");
        } else if (u == u'\r' || u == u'\n') {
            if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;  // CR LF is one line break
            }
            out.append("\\line ");
        } else if (u >= 0x20 && u < 0x7F) {
            out.append(char(u));
        } else {
            // \u takes a signed 16-bit number; units above 32767 are written
            // negative. Each half of a surrogate pair is written on its own.
            // The one fallback character (\uc1) that readers without Unicode
            // show instead is the code page 1252 byte where there is one.
            const int n = u < 0x8000 ? int(u) : int(u) - 0x10000;
            out.append("\\u");
            out.append(QByteArray::number(n));
            if (const unsigned char ansi = ansiByte(u); ansi != 0) {
                static constexpr char kHex[] = "0123456789abcdef";
                out.append("\\'");
                out.append(kHex[ansi >> 4]);
                out.append(kHex[ansi & 0xF]);
            } else {
                out.append('?');
            }
        }
    }
    return out;
}

QByteArray document(const StringGrid& grid) {
    QByteArray out;
    out.append("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
               "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
               "\\f0\\fs20\r\n");
    QByteArray cellDefs;
    // In 64 bits and each width within what a grid can show, so that no
    // width set in a program can overflow the twips.
    std::int64_t right = 0;
    for (int c = 0; c < grid.ColCount(); ++c) {
        right += std::int64_t(std::clamp(grid.ColWidths(c), 1, StringGrid::kMaxSectionSize)) *
                 kTwipsPerPixel;
        cellDefs.append(kCellBorders);
        cellDefs.append("\\cellx");
        cellDefs.append(QByteArray::number(right));
    }
    for (int r = 0; r < grid.RowCount(); ++r) {
        const bool header = r < grid.FixedRows();
        out.append("\\trowd\\trgaph");
        out.append(QByteArray::number(kCellGap));
        out.append("\\trleft0");
        if (header) {
            out.append("\\trhdr");  // repeated at the top of every page
        }
        out.append(cellDefs);
        out.append("\r\n\\pard\\intbl");
        for (int c = 0; c < grid.ColCount(); ++c) {
            out.append(header ? "{\\b " : "{");
            out.append(escaped(grid.Cells(c, r)));
            out.append("}\\cell");
        }
        out.append("\\row\r\n");
    }
    out.append("\\pard\\par\r\n}\r\n");
    return out;
}

void save(const StringGrid& grid, const QString& path) {
    writeExportFile(path, document(grid));
}

}  // namespace RtfWriter
