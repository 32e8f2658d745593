#pragma once

#include <QByteArray>
#include <QString>

#include <span>
#include <vector>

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

// One worksheet of a workbook of several: its name and its grid.
struct Sheet {
    QString name;
    const StringGrid* grid = nullptr;
};
// Excel's longest sheet name.
constexpr int kMaxSheetName = 31;

// The Workbook stream: the BIFF8 records alone.
QByteArray workbookStream(const StringGrid& grid);
// The same with one worksheet per sheet, in order, the first one shown.
QByteArray workbookStream(std::span<const Sheet> sheets);
QByteArray workbookFile(std::span<const Sheet> sheets);
void save(std::span<const Sheet> sheets, const QString& path);

// A sheet name as Excel takes it, from `wanted`: characters it refuses made
// "_", at most 31 characters, no apostrophe at either end, never empty, and
// unlike every name of `taken` in any case (" (2)" and on added).
QString sheetName(const QString& wanted, const std::vector<QString>& taken);

// The whole .xls file: the Workbook stream inside its compound file.
QByteArray workbookFile(const StringGrid& grid);

// Writes the .xls file whole or not at all; throws GrafeltoError
// ("Cannot Create file <path>") when it cannot be written.
void save(const StringGrid& grid, const QString& path);

}  // namespace XlsWriter
