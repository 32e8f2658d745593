// Saving and opening a project whose picture is 6000 x 4000 pixels with a
// full table, through the main window's commands, against writing (sent on
// to the disk as written and synced, as the save does with each file) and
// reading the same files' bytes; and the grid cell files on their own
// against a durable replace and a plain read of their bytes, with the main
// thread's CPU time beside them.
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <stdexcept>

#include "bench_windows.h"
#include "document/curve_set.h"
#include "document/edit_controller.h"
#include "document/point_series.h"
#include "document/work_document.h"
#include "project/grid_cell_file.h"

namespace {

using namespace bench;

QString projectFolder() {
    QString folder = pictures().path(QStringLiteral("project"));
    QDir().mkpath(folder);
    return folder;
}

QString projectPath() {
    return projectFolder() + QStringLiteral("/big.ppr");
}

// The files of a saved set in `folder`, leaving out the references' copies.
QStringList filesIn(const QString& folder) {
    QStringList out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (!name.startsWith(QStringLiteral("plain-"))) {
            out.push_back(dir.filePath(name));
        }
    }
    return out;
}

QStringList setFiles() {
    return filesIn(projectFolder());
}

// A calibrated 6000 x 4000 picture with a full table, saved once.
bool bigWork() {
    static const bool made = [] {
        openPicture(pictures().bmp);
        if (!calibrate(kWidth, kHeight)) {
            return false;
        }
        for (int i = 0; i < 100; ++i) {
            click(Qt::LeftButton, 200 + (i * 37) % 5600, 200 + (i * 53) % 3300);
        }
        settle();
        windows().Form1->ProjectSaveAsAccept(projectPath());
        return !windows().Form1->DataGrid->grid().Cells(1, 100).isEmpty();
    }();
    return made;
}

QByteArray contentsOf(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + file.toStdString());
    }
    return in.readAll();
}

// Save Project As of `project` until painted, each against the set's files
// written and flushed as the save writes them.
void timeSaves(benchmark::State& state, const QString& project, const QStringList& setFiles) {
    TForm1& form = *windows().Form1;
    std::vector<std::pair<QString, QByteArray>> files;
    for (const QString& f : setFiles) {
        const QFileInfo info(f);
        files.emplace_back(info.dir().filePath(QStringLiteral("plain-") + info.fileName()),
                           contentsOf(f));
    }
    Samples ours;
    Samples theirs;
    for (auto _ : state) {
        settle();
        const Clock::time_point start = Clock::now();
        form.ProjectSaveAsAccept(project);
        settle();
        const double elapsed = millisecondsSince(start);
        ours.add(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
        double plain = 0;
        for (const auto& [path, bytes] : files) {
            plain += timeFlushedWrite(path, bytes, Writeback::EveryMegabyteThenFsync);
        }
        theirs.add(plain);
    }
    report(state, "ours_ms", ours);
    report(state, "reference_ms", theirs);
}

// Open Project File of `project` until painted, each against a plain read
// of the set's files; the two samples.
std::pair<Samples, Samples> timeOpens(benchmark::State& state, const QString& project,
                                      const QStringList& files) {
    TForm1& form = *windows().Form1;
    Samples ours;
    Samples theirs;
    for (auto _ : state) {
        settle();
        const Clock::time_point start = Clock::now();
        form.FileProjectOpenAccept(project);
        settle();
        const double elapsed = millisecondsSince(start);
        ours.add(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
        theirs.add(timePlainRead(files));
    }
    scripted().clear();
    return {ours, theirs};
}

void BM_SaveProject(benchmark::State& state) {
    if (!bigWork()) {
        state.SkipWithError("the work could not be made");
        return;
    }
    timeSaves(state, projectPath(), setFiles());
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

void BM_OpenProject(benchmark::State& state) {
    if (!bigWork()) {
        state.SkipWithError("the work could not be made");
        return;
    }
    TForm1& form = *windows().Form1;
    PaintCounter paints;
    paints.watch(form.Image1);
    const auto [ours, theirs] = timeOpens(state, projectPath(), setFiles());
    if (form.Image1->Picture().Width() != kWidth ||
        paints.count(form.Image1) < state.iterations()) {
        state.SkipWithError("the project did not open or was not painted");
        return;
    }
    report(state, "ours_ms", ours);
    report(state, "reference_ms", theirs);
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// The grid cell file of the data table (argument 0) or of the calibration
// table (1), saved and loaded.
const StringGrid& gridOf(std::int64_t which) {
    TForm1& form = *windows().Form1;
    return which == 0 ? form.DataGrid->grid() : form.CalibrateForm->CalibrateGrid->grid();
}

void BM_SaveGridFile(benchmark::State& state) {
    if (!bigWork()) {
        state.SkipWithError("the work could not be made");
        return;
    }
    const StringGrid& grid = gridOf(state.range(0));
    const QString path = pictures().path(QStringLiteral("bench.dat"));
    const QString plain = pictures().path(QStringLiteral("plain.dat"));
    const QByteArray bytes = GridCellFile::encode(grid);
    Samples ours;
    Samples cpu;
    Samples theirs;
    for (auto _ : state) {
        const double cpuStart = threadCpuMilliseconds();
        const Clock::time_point start = Clock::now();
        SaveToBinFile(grid, path);
        const double elapsed = millisecondsSince(start);
        cpu.add(threadCpuMilliseconds() - cpuStart);
        ours.add(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
        theirs.add(timeFlushedWrite(plain, bytes, Writeback::FlushAtEnd));
    }
    report(state, "ours_ms", ours);
    report(state, "cpu_ms", cpu);
    report(state, "reference_ms", theirs);
}
BENCHMARK(BM_SaveGridFile)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(31);

void BM_LoadGridFile(benchmark::State& state) {
    if (!bigWork()) {
        state.SkipWithError("the work could not be made");
        return;
    }
    const QString path = pictures().path(QStringLiteral("bench.dat"));
    SaveToBinFile(gridOf(state.range(0)), path);
    StringGrid target;
    Samples ours;
    Samples cpu;
    Samples theirs;
    for (auto _ : state) {
        const double cpuStart = threadCpuMilliseconds();
        const Clock::time_point start = Clock::now();
        LoadFromBinFile(target, path);
        const double elapsed = millisecondsSince(start);
        cpu.add(threadCpuMilliseconds() - cpuStart);
        ours.add(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
        theirs.add(timePlainRead(path));
    }
    report(state, "ours_ms", ours);
    report(state, "cpu_ms", cpu);
    report(state, "reference_ms", theirs);
}
BENCHMARK(BM_LoadGridFile)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(31);

// 100,000 points over 5 curves on the 6000 x 4000 picture, saved as an
// extended set and opened again through the main window's commands,
// against a durable replace and a plain read of the same files; the memory
// the points added, per point, and a switch of the current curve with its
// paint.
QString manyPath() {
    return projectFolder() + QStringLiteral("/many/many.ppr");
}

QStringList manyFiles() {
    return filesIn(QFileInfo(manyPath()).absolutePath());
}

double manyWork() {
    static const double bytesPerPoint = [] {
        if (!bigWork()) {
            return -1.0;
        }
        QDir().mkpath(QFileInfo(manyPath()).absolutePath());
        TForm1& form = *windows().Form1;
        settle();
        const double before = statusMiB("VmRSS");
        for (int c = 0; c < 5; ++c) {
            if (c > 0) {
                form.edits.newCurve(CurveInfo{CurveSet::defaultName(c + 1), CurveSet::defaultColor(c + 1)});
            }
            for (int i = 0; i < 20000; ++i) {
                const TPoint p{100 + (i * 37 + c * 11) % 5800, 100 + (i * 53 + c * 7) % 3800};
                form.document.series.appendEntry(PointEntry{
                    p, QString::number(i * 0.001), QString::number(c + i * 0.01), QPointF(p.X, p.Y)});
            }
        }
        form.document.history.clear();
        settle();
        const double after = statusMiB("VmRSS");
        form.ProjectSaveAsAccept(manyPath());
        return (after - before) * 1048576.0 / 100000.0;
    }();
    return bytesPerPoint;
}

void BM_SaveManyCurves(benchmark::State& state) {
    const double perPoint = manyWork();
    if (perPoint < 0) {
        state.SkipWithError("the work could not be made");
        return;
    }
    timeSaves(state, manyPath(), manyFiles());
    state.counters["memory_bytes_per_point"] = perPoint;  // target: 64 plus the table's text
}
BENCHMARK(BM_SaveManyCurves)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_SwitchCurve(benchmark::State& state) {
    if (manyWork() < 0) {
        state.SkipWithError("the work could not be made");
        return;
    }
    TForm1& form = *windows().Form1;
    Samples ours;
    int step = 0;
    for (auto _ : state) {
        settle();
        const Clock::time_point start = Clock::now();
        form.edits.selectCurve(step++ % 5);
        settle();
        const double elapsed = millisecondsSince(start);
        ours.add(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
    }
    report(state, "ours_ms", ours);  // target: under 20 at 20,000 points a curve
}
BENCHMARK(BM_SwitchCurve)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_OpenManyCurves(benchmark::State& state) {
    if (manyWork() < 0) {
        state.SkipWithError("the work could not be made");
        return;
    }
    TForm1& form = *windows().Form1;
    const auto [ours, theirs] = timeOpens(state, manyPath(), manyFiles());
    if (form.document.curves.count() != 5 || form.document.curves.totalPoints() < 100000) {
        state.SkipWithError("the project did not open whole");
        return;
    }
    report(state, "ours_ms", ours);
    report(state, "reference_ms", theirs);  // target: ours at most 1.3 x this + 50 ms
}
BENCHMARK(BM_OpenManyCurves)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
