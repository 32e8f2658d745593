// Opening a 6000 x 4000 PNG, as the open command reads it, against libpng's
// own simplified reader (the decoder Qt uses too) turning the same file into
// the same 8-bit samples, timed in the same run. One picture without and one
// with an alpha channel, which the program composes over white.
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <png.h>
#include <vector>

#include "bench_support.h"
#include "platform/bitmap.h"

namespace {

using namespace bench;

// The benchmarks' chart picture as an RGB and as an RGBA PNG, written once by
// Qt's PNG writer.
struct PngPictures {
    QTemporaryDir dir;
    QString rgb;
    QString rgba;

    PngPictures() {
        Bitmap chart;
        chart.LoadFromBmp(pictures().bmp);
        rgb = dir.filePath(QStringLiteral("chart.png"));
        chart.image().convertToFormat(QImage::Format_RGB32).save(rgb, "png");
        QImage withAlpha = chart.image().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < withAlpha.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(withAlpha.scanLine(y));
            for (int x = 0; x < withAlpha.width(); ++x) {
                row[x] = (row[x] & 0x00FFFFFFu) | (QRgb((x + y) & 0xFF) << 24);
            }
        }
        rgba = dir.filePath(QStringLiteral("chart-alpha.png"));
        withAlpha.save(rgba, "png");
    }
};

PngPictures& pngPictures() {
    static PngPictures p;
    return p;
}

// libpng decoding the file to 8-bit BGR (or BGRA) samples; false on failure.
bool libpngDecode(const QString& file, bool alpha, std::vector<png_byte>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, QFile::encodeName(file).constData()) == 0) {
        return false;
    }
    image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    pixels.resize(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

void BM_PngOpenVsLibpng(benchmark::State& state) {
    const bool alpha = state.range(0) != 0;
    const QString file = alpha ? pngPictures().rgba : pngPictures().rgb;
    double ours = 0;
    double theirs = 0;
    for ([[maybe_unused]] auto _ : state) {
        Clock::time_point start = Clock::now();
        Bitmap b;
        b.LoadFromPng(file);
        benchmark::DoNotOptimize(b.image().constBits());
        const double elapsed = millisecondsSince(start);
        ours += elapsed;
        state.SetIterationTime(elapsed / 1000.0);

        // A fresh buffer each time, as a fresh picture is for the program.
        start = Clock::now();
        std::vector<png_byte> pixels;
        if (!libpngDecode(file, alpha, pixels)) {
            state.SkipWithError("libpng could not read the picture");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
        theirs += millisecondsSince(start);
    }
    state.counters["ours_ms"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["libpng_ms"] = benchmark::Counter(theirs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = ours / theirs;  // target: at most 1.2
}
BENCHMARK(BM_PngOpenVsLibpng)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(6);

}  // namespace
