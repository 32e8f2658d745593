// The picture service at the sizes users open: a 6000 x 4000 JPEG decoded
// against djpeg (the same libjpeg) on the same file, a 6000 x 4000 24-bit BMP
// loaded and saved against plain file I/O of the same bytes, the memory a
// decoded JPEG holds, and the per-event costs of the view and the magnifier.
// The pictures are made once in a temporary folder.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_support.h"
#include "platform/bitmap.h"

namespace {

using namespace bench;

void BM_JpegDecodeVsDjpeg(benchmark::State& state) {
    const QString file = pictures().jpeg;
    double ours = 0;
    double theirs = 0;
    for ([[maybe_unused]] auto _ : state) {
        const Clock::time_point start = Clock::now();
        Bitmap b;
        b.LoadFromJpeg(file);
        benchmark::DoNotOptimize(b.image().constBits());
        const double elapsed = millisecondsSince(start);
        ours += elapsed;
        state.SetIterationTime(elapsed / 1000.0);
        const double djpeg = timeDjpeg(file);
        if (djpeg < 0) {
            state.SkipWithError("djpeg (package libjpeg-turbo-progs) did not run");
            return;
        }
        theirs += djpeg;
    }
    state.counters["ours_ms"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["djpeg_ms"] = benchmark::Counter(theirs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = ours / theirs;  // target: at most 1.2
    state.counters["file_MiB"] = double(QFileInfo(file).size()) / (1 << 20);
}
BENCHMARK(BM_JpegDecodeVsDjpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

// What a decoded 6000 x 4000 JPEG keeps resident. The peak is reset first,
// so it covers this decode alone.
void BM_JpegDecodeMemory(benchmark::State& state) {
    const QString file = pictures().jpeg;
    double before = 0;
    double after = 0;
    double peak = 0;
    for ([[maybe_unused]] auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";
        before = statusMiB("VmRSS");
        Bitmap b;
        b.LoadFromJpeg(file);
        after = statusMiB("VmRSS");
        peak = statusMiB("VmHWM");
        benchmark::DoNotOptimize(b.image().constBits());
    }
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_after_MiB"] = after;
    state.counters["peak_MiB"] = peak;
    // Target: what the picture adds stays within one 32-bit copy plus 64 MiB.
    state.counters["limit_MiB"] = double(kWidth) * kHeight * 4 / (1 << 20) + 64;
    state.counters["added_MiB"] = after - before;
}
BENCHMARK(BM_JpegDecodeMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BmpLoadVsPlainRead(benchmark::State& state) {
    const QString file = pictures().bmp;
    const qint64 size = pictures().bmpBytes;
    double ours = 0;
    double plain = 0;
    for ([[maybe_unused]] auto _ : state) {
        Clock::time_point start = Clock::now();
        Bitmap b;
        b.LoadFromBmp(file);
        benchmark::DoNotOptimize(b.image().constBits());
        const double elapsed = millisecondsSince(start);
        ours += elapsed;
        state.SetIterationTime(elapsed / 1000.0);

        start = Clock::now();
        QFile in(file);
        QByteArray bytes(size, Qt::Uninitialized);
        if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
            in.read(bytes.data(), size) != size) {
            state.SkipWithError("cannot read the BMP");
            return;
        }
        benchmark::DoNotOptimize(bytes.constData());
        plain += millisecondsSince(start);
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["ours_ms"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["plain_ms"] = benchmark::Counter(plain, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = ours / plain;  // target: at most 2
}
BENCHMARK(BM_BmpLoadVsPlainRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

void BM_BmpSaveVsPlainWrite(benchmark::State& state) {
    Bitmap picture;
    picture.LoadFromBmp(pictures().bmp);
    const QByteArray bytes = picture.encodeBmp();
    const QString ourFile = pictures().dir.filePath(QStringLiteral("saved.bmp"));
    const QString plainFile = pictures().dir.filePath(QStringLiteral("plain.bmp"));
    double ours = 0;
    double plain = 0;
    double synced = 0;
    for ([[maybe_unused]] auto _ : state) {
        Clock::time_point start = Clock::now();
        picture.SaveToFile(ourFile);
        const double elapsed = millisecondsSince(start);
        ours += elapsed;
        state.SetIterationTime(elapsed / 1000.0);

        start = Clock::now();
        QFile out(plainFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
            out.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the plain file");
            return;
        }
        out.flush();
        plain += millisecondsSince(start);
        // What making the file durable adds, as the whole-or-nothing save does
        // before it renames its temporary file.
        fdatasync(out.handle());
        synced += millisecondsSince(start);
        out.close();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["ours_ms"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["plain_ms"] = benchmark::Counter(plain, benchmark::Counter::kAvgIterations);
    state.counters["plain_synced_ms"] =
        benchmark::Counter(synced, benchmark::Counter::kAvgIterations);
    // The save is durable, so its target (at most 2) is against the flushed
    // write; the other ratio shows what the disk adds.
    state.counters["ratio"] = ours / plain;
    state.counters["ratio_synced"] = ours / synced;
}
BENCHMARK(BM_BmpSaveVsPlainWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

// Painting the part of a large picture that a window exposes, as the view
// does, for the formats pictures are held in: the cost must follow the part,
// not the picture (no conversion of the whole picture per paint).
void BM_PaintExposedPart(benchmark::State& state) {
    const auto format = QImage::Format(state.range(0));
    QImage picture(kWidth, kHeight, format);
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i) {
            table.append(qRgb(i, 255 - i, i / 2));
        }
        picture.setColorTable(table);
    }
    picture.fill(7);
    QImage window(800, 600, QImage::Format_RGB32);
    for ([[maybe_unused]] auto _ : state) {
        QPainter painter(&window);
        painter.drawImage(QPoint(0, 0), picture, QRect(2000, 1500, 800, 600));
    }
}
BENCHMARK(BM_PaintExposedPart)
    ->Arg(QImage::Format_BGR888)
    ->Arg(QImage::Format_Indexed8)
    ->Arg(QImage::Format_RGB32)
    ->Unit(benchmark::kMicrosecond);

// The magnifier's copy on every pointer move: 96 x 87 picture pixels
// stretched over its 193 x 174 client area.
void BM_MagnifierStretch(benchmark::State& state) {
    Bitmap picture;
    picture.LoadFromBmp(pictures().bmp);
    Bitmap surface;
    surface.SetSize(193, 174);
    int x = 100;
    for ([[maybe_unused]] auto _ : state) {
        surface.canvas().CopyRect(TRect{0, 0, 193, 174}, picture, TRect{x, 1000, x + 96, 1087});
        x = x % 5000 + 1;
    }
}
BENCHMARK(BM_MagnifierStretch)->Unit(benchmark::kMicrosecond);

}  // namespace
