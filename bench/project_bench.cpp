#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include "calibration/calibration_table.h"
#include "platform/bitmap.h"
#include "platform/string_grid.h"
#include "project/grid_cell_file.h"
#include "project/project_set.h"
#include "table/data_table.h"

// Saving and opening a project whose picture is 6000 x 4000 pixels, against
// writing and reading the same bytes with plain file I/O; and the two grid
// cell files on their own.

namespace {

struct BigWork {
    Bitmap picture;
    Bitmap pointStrip;
    Bitmap calStrip;
    StringGrid data;
    StringGrid cal;
    QTemporaryDir dir;

    BigWork() {
        picture.SetSize(6000, 4000);
        picture.canvas().FillRect(TRect{1000, 1000, 3000, 2000}, makeColor(10, 120, 240));
        pointStrip.SetSize(kPointStripWidth, kStripHeight);
        calStrip.SetSize(kCalibrationStripWidth, kStripHeight);
        DataTable::configure(data);
        DataTable::initialise(data);
        for (int r = 1; r <= 100; ++r) {
            data.SetCells(1, r, QString::number(r * 1.25));
            data.SetCells(2, r, QString::number(r * -3.5));
        }
        CalibrationTable::configure(cal);
        CalibrationTable::initialise(cal);
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 4; ++c) {
                cal.SetCells(c, r, QString::number(r * 100 + c));
            }
        }
    }

    ProjectSnapshot snapshot() const {
        std::vector<TPoint> points;
        points.reserve(100);
        for (int i = 0; i < 100; ++i) {
            points.push_back(TPoint{10 + i * 50, 20 + i * 30});
        }
        return ProjectSnapshot{.picture = picture,
                               .pointStrip = pointStrip,
                               .calibrationStrip = calStrip,
                               .dataGrid = data,
                               .calibrationGrid = cal,
                               .pointCount = 100,
                               .markerStripOffset = 2500,
                               .calclickNo = 3,
                               .points = std::move(points)};
    }

    QString path() const { return dir.filePath(QStringLiteral("big.ppr")); }

    // The files of a saved set, for the plain I/O comparisons.
    QStringList files() const {
        QStringList out;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
            out.push_back(dir.filePath(name));
        }
        return out;
    }
};

BigWork& work() {
    static BigWork w;
    static const bool saved = [] {
        saveProjectSet(w.path(), w.snapshot());
        return true;
    }();
    (void)saved;
    return w;
}

void setBytes(benchmark::State& state, const QStringList& files) {
    qint64 total = 0;
    for (const QString& f : files) {
        total += QFileInfo(f).size();
    }
    state.SetBytesProcessed(state.iterations() * total);
}

void BM_SaveProject(benchmark::State& state) {
    BigWork& w = work();
    const ProjectSnapshot snapshot = w.snapshot();
    for ([[maybe_unused]] auto _ : state) {
        saveProjectSet(w.path(), snapshot);
    }
    setBytes(state, w.files());
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

// The same bytes written with one plain write per file; with the argument 1
// each file is also flushed to the disk, as the save does before it moves
// its files into place.
void BM_WriteSameBytesPlain(benchmark::State& state) {
    BigWork& w = work();
    std::vector<QByteArray> contents;
    QStringList targets;
    for (const QString& f : w.files()) {
        QFile in(f);
        in.open(QIODevice::ReadOnly);
        contents.push_back(in.readAll());
        targets.push_back(f + QStringLiteral(".plain"));
    }
    const bool sync = state.range(0) != 0;
    for ([[maybe_unused]] auto _ : state) {
        for (std::size_t i = 0; i < contents.size(); ++i) {
            QFile out(targets[qsizetype(i)]);
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            out.write(contents[i]);
            out.flush();
            if (sync) {
                ::fsync(out.handle());
            }
        }
    }
    for (const QString& t : targets) {
        QFile::remove(t);
    }
    setBytes(state, w.files());
}
BENCHMARK(BM_WriteSameBytesPlain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenProject(benchmark::State& state) {
    BigWork& w = work();
    for ([[maybe_unused]] auto _ : state) {
        ProjectOpenResult r = openProjectSet(w.path());
        if (!r.project) {
            state.SkipWithError("the set did not open");
            break;
        }
        benchmark::DoNotOptimize(r.project->picture.Width());
    }
    setBytes(state, w.files());
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

void BM_ReadSameBytesPlain(benchmark::State& state) {
    BigWork& w = work();
    const QStringList files = w.files();
    for ([[maybe_unused]] auto _ : state) {
        for (const QString& f : files) {
            QFile in(f);
            in.open(QIODevice::ReadOnly);
            QByteArray bytes = in.readAll();
            benchmark::DoNotOptimize(bytes.data());
        }
    }
    setBytes(state, files);
}
BENCHMARK(BM_ReadSameBytesPlain)->Unit(benchmark::kMillisecond);

// The grid cell files through the disk: argument 0 is the data table, 1 the
// calibration table.
void BM_SaveGridFile(benchmark::State& state) {
    BigWork& w = work();
    const StringGrid& grid = state.range(0) == 0 ? w.data : w.cal;
    const QString path = w.dir.filePath(QStringLiteral("bench.dat"));
    for ([[maybe_unused]] auto _ : state) {
        SaveToBinFile(grid, path);
    }
}
BENCHMARK(BM_SaveGridFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LoadGridFile(benchmark::State& state) {
    BigWork& w = work();
    const StringGrid& grid = state.range(0) == 0 ? w.data : w.cal;
    const QString path = w.dir.filePath(QStringLiteral("bench.dat"));
    SaveToBinFile(grid, path);
    StringGrid target;
    for ([[maybe_unused]] auto _ : state) {
        LoadFromBinFile(target, path);
    }
}
BENCHMARK(BM_LoadGridFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same in memory, without the disk.
void BM_EncodeGridFile(benchmark::State& state) {
    BigWork& w = work();
    const StringGrid& grid = state.range(0) == 0 ? w.data : w.cal;
    for ([[maybe_unused]] auto _ : state) {
        QByteArray bytes = GridCellFile::encode(grid);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodeGridFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DecodeGridFile(benchmark::State& state) {
    BigWork& w = work();
    const QByteArray bytes = GridCellFile::encode(state.range(0) == 0 ? w.data : w.cal);
    StringGrid target;
    for ([[maybe_unused]] auto _ : state) {
        GridCellFile::decodeInto(target, bytes, QStringLiteral("bench.dat"));
    }
}
BENCHMARK(BM_DecodeGridFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
// The picture's own BMP coding, which both the save and the open include:
// what is left of their time is the set's file handling.
namespace {

void BM_EncodePictureBmp(benchmark::State& state) {
    BigWork& w = work();
    for ([[maybe_unused]] auto _ : state) {
        QByteArray bytes = w.picture.encodeBmp();
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodePictureBmp)->Unit(benchmark::kMillisecond);

void BM_DecodePictureBmp(benchmark::State& state) {
    BigWork& w = work();
    const QByteArray bytes = w.picture.encodeBmp();
    for ([[maybe_unused]] auto _ : state) {
        Bitmap picture = Bitmap::decodeBmp(bytes, QStringLiteral("bench.bmp"));
        benchmark::DoNotOptimize(picture.Width());
    }
}
BENCHMARK(BM_DecodePictureBmp)->Unit(benchmark::kMillisecond);

}  // namespace
