#pragma once

#include <QByteArray>
#include <QString>

class StringGrid;

// Writes a grid as an Excel 97-2003 workbook (BIFF8 records in a compound
// file) with one worksheet that holds every cell of the grid at the same row
// and column, fixed cells included. A text that reads completely as a number
// in the user's format (textToReal: the locale's decimal separator) becomes a
// number cell, so that the spreadsheet can compute with it; any other text
// becomes a text cell; an empty cell is not written at all.
namespace XlsWriter {

// The name of the one worksheet.
inline const QString kSheetName = QStringLiteral("Data");

// The Workbook stream: the BIFF8 records alone.
QByteArray workbookStream(const StringGrid& grid);

// The whole .xls file: the Workbook stream inside its compound file.
QByteArray workbookFile(const StringGrid& grid);

// Writes the .xls file whole or not at all; throws GrafeltoError
// ("Cannot Create file <path>") when it cannot be written.
void save(const StringGrid& grid, const QString& path);

}  // namespace XlsWriter
