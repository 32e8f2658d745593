// The three exports of a full data table (100 points captured with clicks)
// through the main window's commands, each against a durable replace of the
// same bytes to the same folder, with the main thread's CPU time beside it.
#include <QFile>

#include <benchmark/benchmark.h>

#include <stdexcept>

#include "bench_windows.h"

namespace {

using namespace bench;

// A calibrated small picture and a full table, made once.
bool fullTable() {
    // The lambda runs on the first call only, and a failed calibration is remembered too: each
    // later benchmark then skips with an error instead of trying again.
    static const bool filled = [] {
        openPicture(bmpOfSize(200, 150));
        if (!calibrate(200, 150)) {
            return false;
        }
        for (int i = 0; i < 100; ++i) {
            // The remainders keep clicks inside the 200 x 150 picture: x stays in 20..179 and y in
            // 20..129. For i = 99 the click lands at (163, 97).
            click(Qt::LeftButton, 20 + (i * 37) % 160, 20 + (i * 53) % 110);
        }
        settle();
        return !windows().Form1->DataGrid->grid().Cells(1, 100).isEmpty();
    }();
    return filled;
}

QByteArray contentsOf(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        // Thrown inside the timing loop of timeExport, which catches it and ends the benchmark
        // with this message.
        throw std::runtime_error("the export wrote no file");
    }
    return in.readAll();
}

template <typename Command>
void timeExport(benchmark::State& state, const QString& name, Command command) {
    if (!fullTable()) {
        state.SkipWithError("the table could not be filled");
        return;
    }
    const QString file = pictures().path(name);
    // A separate name, such as plain-data.txt, keeps the reference write from replacing the export
    // it is compared with.
    const QString plain = pictures().path(QStringLiteral("plain-") + name);
    Samples ours;
    Samples cpu;
    Samples theirs;
    for (auto _ : state) {
        // Events still pending from the previous round are handled before the clocks start; the
        // settle after the command is timed, so work it leaves queued counts.
        settle();
        const double cpuStart = threadCpuMilliseconds();
        const Clock::time_point start = Clock::now();
        command(file);
        settle();
        const double elapsed = millisecondsSince(start);
        cpu.add(threadCpuMilliseconds() - cpuStart);
        ours.add(elapsed);
        // Manual time is given in seconds, so 250 ms becomes 0.25.
        state.SetIterationTime(elapsed / 1000.0);
        try {
            // Runs after the iteration time is set, so reading back and rewriting the bytes adds
            // nothing to the export's figure.
            theirs.add(timeFlushedWrite(plain, contentsOf(file), Writeback::FlushAtEnd));
        } catch (const std::runtime_error& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    report(state, "ours_ms", ours);
    report(state, "cpu_ms", cpu);
    report(state, "reference_ms", theirs);
}

void BM_ExportAscii(benchmark::State& state) {
    timeExport(state, QStringLiteral("data.txt"), [](const QString& file) {
        // The answer and file name must be in place before the click, and are cleared afterwards
        // so that none carries over.
        scripted().answer(MsgResult::Yes);
        scripted().chooseFile(file);
        windows().Form1->ASCIIToolButtonClick();
        scripted().clear();
    });
}
BENCHMARK(BM_ExportAscii)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

void BM_ExportExcel(benchmark::State& state) {
    timeExport(state, QStringLiteral("data.xls"),
               [](const QString& file) { windows().Form1->FileSaveAsExcelAccept(file); });
}
BENCHMARK(BM_ExportExcel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

void BM_ExportWord(benchmark::State& state) {
    timeExport(state, QStringLiteral("data.doc"),
               [](const QString& file) { windows().Form1->FileSaveAsWordAccept(file); });
}
BENCHMARK(BM_ExportWord)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

}  // namespace
