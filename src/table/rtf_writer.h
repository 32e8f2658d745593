#pragma once

#include <QByteArray>
#include <QString>

class StringGrid;

// Writes a grid as a word-processor document: a Rich Text Format file with
// one table that has a row for every grid row and a cell for every column,
// the fixed header row in bold. Word and LibreOffice Writer open it under
// any name, the ".doc" export's included.
namespace RtfWriter {

// `text` as RTF body text: \ { } escaped, tabs and line breaks as control
// words, everything outside printable ASCII as \uN (N the signed 16-bit
// value of each UTF-16 unit) followed by the character readers without
// Unicode show instead: its code page 1252 byte as \'hh, or "?".
QByteArray escaped(const QString& text);

// The whole document; pure ASCII.
QByteArray document(const StringGrid& grid);

// Writes the document whole or not at all; throws GrafeltoError
// ("Cannot Create file <path>") when it cannot be written.
void save(const StringGrid& grid, const QString& path);

}  // namespace RtfWriter
