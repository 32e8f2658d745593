#pragma once

#include <QByteArray>
#include <QString>

#include "table/print_settings.h"

// The settings file.
//
// A UTF-8 text file with CR LF line ends (LF alone is read as well):
//
//     [Grafelto Print Settings]
//     Version=1
//     Borders=Single
//     MarginTop=2.5
//     Title=Run 4\nSecond line
//     ...
//
// The first line that is not blank or a comment (starting with ';' or '#')
// is the section line above. Every other line is Key=Value with nothing
// around the '='; the value is all that follows it, spaces included. Version
// must be 1. Each key may appear once; a key left out keeps its start value.
//
//     Borders                 None | Single | Outline | Horizontal | Vertical
//     BorderLine              Solid | Dash | Dot | DashDot
//     TableFontName           a family name (not empty, at most 100 characters)
//     TableFontHeight         1 to 200 (screen pixels)
//     TableFontStyle          Regular | Bold | Italic | BoldItalic
//     HeaderFontName, HeaderFontHeight, HeaderFontStyle, FooterFontName,
//     FooterFontHeight, FooterFontStyle: as for the table font
//     MarginTop, MarginLeft, MarginBottom, MarginRight,
//     ColumnSpacing, RowSpacing, TitleSpacing
//                             millimetres, 0 to 100, at most one decimal: 2.5
//     Title, DateFormat, PageNumberSeparator
//                             text (at most 1000 characters): "\n" is a line
//                             break and "\\" a backslash; no other escapes
//     TitlePosition, DatePosition, TimePosition, PageNumberPosition
//                             None | TopLeft | TopCenter | TopRight |
//                             BottomLeft | BottomCenter | BottomRight
//     Centered, RepeatFixedRows, RepeatFixedColumns, SizeToText
//                             Yes | No
//     Orientation             Portrait | Landscape
//     FitToPage               Never | ShrinkToWidth | FitToWidth | ShrinkToPage
//
// Anything else (an unknown or repeated key, a value out of range, a file of
// more than 64 KiB) makes the whole file invalid.
namespace PrintSettingsFile {

QByteArray toText(const PrintSettings& settings);

// Reads settings text. Throws GrafeltoError naming `nameForErrors` and the
// line at fault; nothing is returned for a bad text.
PrintSettings fromText(const QByteArray& text, const QString& nameForErrors);

// Writes the file whole or not at all; throws GrafeltoError
// ("Cannot Create file <path>") on failure.
void save(const PrintSettings& settings, const QString& path);

// Reads a regular file; throws GrafeltoError when it cannot be read or is not
// a valid settings file.
PrintSettings load(const QString& path);

}  // namespace PrintSettingsFile
