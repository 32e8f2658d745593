// The picture service at the size users open: a 6000 x 4000 JPEG decoded
// against the same library decoding the same file in this process with the
// same settings into a new buffer, each sample of one taken right after a
// sample of the other; and the per-event costs of the view and the
// magnifier, for information.
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <stdexcept>

#include "bench_support.h"
#include "platform/bitmap.h"

namespace {

using namespace bench;

void BM_JpegDecode(benchmark::State& state) {
    const QString file = pictures().jpeg;
    Samples ours;
    Samples reference;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        {
            Bitmap b;
            b.LoadFromJpeg(file);
            benchmark::DoNotOptimize(b.image().constBits());
        }
        const double elapsed = millisecondsSince(start);
        ours.add(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
        try {
            reference.add(timeReferenceDecode(file));
        } catch (const std::runtime_error& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    report(state, "ours_ms", ours);
    report(state, "reference_ms", reference);
}
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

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
    for (auto _ : state) {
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
    for (auto _ : state) {
        surface.canvas().CopyRect(TRect{0, 0, 193, 174}, picture, TRect{x, 1000, x + 96, 1087});
        x = x % 5000 + 1;
    }
}
BENCHMARK(BM_MagnifierStretch)->Unit(benchmark::kMicrosecond);

}  // namespace
