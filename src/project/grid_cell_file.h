#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/string_grid.h"

// The grid cell file: the binary file in which a grid keeps its size, its
// column widths and row heights and every cell that has text or cell
// properties. Sets saved by every installation of the program must load, so
// the bytes follow the one layout those sets use:
//
//   record  = "TPF0", class name (length byte + bytes), object name (length
//             byte + bytes), entries, 00 (end of entries), 00 (no children)
//   entry   = name (length byte + ASCII bytes), type byte, payload
//
// A file is one grid header record ("TGridPropIO"), then one "TGridCellIO"
// record per stored cell in column-major order, each followed by a
// "TGridCellPropIO" record when the cell has properties.
namespace GridCellFile {

// A grid file larger than this is refused before it is read.
constexpr qint64 kMaxFileSize = qint64(64) << 20;

// One cell record as read, at the position the file gives it.
struct StoredCell {
    std::int32_t col = 0;
    std::int32_t row = 0;
    QString text;
    std::optional<CellProperties> props;
};

// A decoded file, checked and ready to be put into a grid.
struct Contents {
    // True: the file holds the whole grid, and loading it clears and resizes
    // the grid. False: the cells are placed relative to the first one and the
    // grid keeps its size (no file of this program is written that way).
    bool fullGrid = false;
    std::int32_t colCount = 0;
    std::int32_t rowCount = 0;
    std::vector<int> colWidths;   // colCount entries when fullGrid
    std::vector<int> rowHeights;  // rowCount entries when fullGrid
    // One entry per cell, in the order each cell first appears. A cell
    // stored twice keeps the later text (and the later properties, when the
    // later record has any): what it replaced is not kept. A deque, so that
    // growing it never holds two copies.
    std::deque<StoredCell> cells;
};

// The bytes of a grid: all of it, fixed cells included.
QByteArray encode(const StringGrid& grid);

// Reads the bytes of a grid file. Throws GrafeltoError naming `fileName` when
// they are not a well-formed grid file: a missing signature, an entry its
// record does not have, a value of the wrong type, a length past the end, a
// grid beyond StringGrid's bounds, size lists shorter than the counts (values
// past a count are ignored), a cell outside the grid or a cell graphic.
Contents decode(const QByteArray& bytes, const QString& fileName);

// Throws the malformed-file GrafeltoError naming `fileName` when a file that
// does not hold the whole grid places a cell outside a grid of `colCount` x
// `rowCount`, counted from its first stored cell. A whole grid always fits.
void checkFits(const Contents& contents, int colCount, int rowCount, const QString& fileName);

// Puts decoded contents into a grid. A full grid clears every cell (text and
// properties), takes the file's size, widths and heights, then its cells.
// Otherwise the cells are placed relative to the first stored cell. Checks
// everything before it changes anything: on a GrafeltoError (a relative cell
// outside the grid) the grid is as it was.
void apply(const Contents& contents, StringGrid& grid, const QString& fileName);

// decode + apply.
void decodeInto(StringGrid& grid, const QByteArray& bytes, const QString& fileName);

}  // namespace GridCellFile

// Writes the whole grid to `path`, replacing any file there, whole or not at
// all. Throws GrafeltoError ("Cannot Create file <path>: ...") on failure.
void SaveToBinFile(const StringGrid& grid, const QString& path);

// Reads the grid file at `path` into the grid. The file is read and checked
// completely before the grid changes, so a file that fails leaves the grid as
// it was. Throws GrafeltoError naming the file when it cannot be read, is not
// a regular file, is larger than GridCellFile::kMaxFileSize or is not a
// well-formed grid file.
void LoadFromBinFile(StringGrid& grid, const QString& path);
