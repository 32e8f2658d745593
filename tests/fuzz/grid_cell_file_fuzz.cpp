// Feeds arbitrary bytes to the grid cell file reader. Every input must either
// load or fail with GrafeltoError; whatever loads must save to a file that
// loads again into the same cells.
#include <QByteArray>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/string_grid.h"
#include "project/grid_cell_file.h"

namespace {

// Grids larger than this are decoded but not built, to keep each run small.
constexpr std::int64_t kMaxBuiltCells = 100000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    GridCellFile::Contents contents;
    try {
        contents = GridCellFile::decode(bytes, QStringLiteral("fuzz.dat"));
    } catch (const GrafeltoError&) {
        return 0;
    }
    if (contents.fullGrid && std::int64_t(contents.colCount) * contents.rowCount > kMaxBuiltCells) {
        return 0;
    }
    StringGrid grid(3, 3);
    try {
        GridCellFile::apply(contents, grid, QStringLiteral("fuzz.dat"));
    } catch (const GrafeltoError&) {
        return 0;
    }
    const QByteArray saved = GridCellFile::encode(grid);
    StringGrid back(1, 1);
    GridCellFile::decodeInto(back, saved, QStringLiteral("saved.dat"));  // must not throw
    if (back.ColCount() != grid.ColCount() || back.RowCount() != grid.RowCount()) {
        std::abort();
    }
    for (int c = 0; c < grid.ColCount(); ++c) {
        for (int r = 0; r < grid.RowCount(); ++r) {
            const CellProperties* a = grid.cellProperties(c, r);
            const CellProperties* b = back.cellProperties(c, r);
            if (back.Cells(c, r) != grid.Cells(c, r) || (a == nullptr) != (b == nullptr) ||
                (a && !(*a == *b))) {
                std::abort();
            }
        }
    }
    return 0;
}
