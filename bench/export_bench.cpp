#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "platform/string_grid.h"
#include "table/ascii_export.h"
#include "table/data_table.h"
#include "table/rtf_writer.h"
#include "table/xls_writer.h"

// Each export of a full data table (100 points), file written included,
// should take well under 5 ms.

namespace {

void fillFullTable(StringGrid& grid) {
    DataTable::configure(grid);
    DataTable::initialise(grid);
    for (int r = 1; r <= 100; ++r) {
        grid.SetCells(1, r, QString::number(r * 0.123456, 'g', 6));
        grid.SetCells(2, r, QString::number(r * r * 1.5e-3, 'g', 6));
    }
}

void BM_ExportAscii(benchmark::State& state) {
    StringGrid table(3, 101);
    fillFullTable(table);
    StringGrid staging(1, 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.txt"));
    for ([[maybe_unused]] auto _ : state) {
        AsciiExport::stage(table, 100, true, staging);
        staging.SaveToASCII(path);
    }
}
BENCHMARK(BM_ExportAscii)->Unit(benchmark::kMillisecond);

void BM_ExportExcel(benchmark::State& state) {
    StringGrid table(3, 101);
    fillFullTable(table);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.xls"));
    for ([[maybe_unused]] auto _ : state) {
        XlsWriter::save(table, path);
    }
}
BENCHMARK(BM_ExportExcel)->Unit(benchmark::kMillisecond);

void BM_ExportWord(benchmark::State& state) {
    StringGrid table(3, 101);
    fillFullTable(table);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.doc"));
    for ([[maybe_unused]] auto _ : state) {
        RtfWriter::save(table, path);
    }
}
BENCHMARK(BM_ExportWord)->Unit(benchmark::kMillisecond);

}  // namespace
