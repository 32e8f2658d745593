#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/bitmap.h"
#include "workspace/markers.h"
#include "workspace/working_state.h"

// Capture, undo and each marker routine touch one 25 x 25 patch, so their
// cost must not grow with the picture: each runs on a small picture and on a
// 6000 x 4000 one (range arguments: width, height).

namespace {

struct MarkerBench {
    explicit MarkerBench(const benchmark::State& state) {
        picture.SetSize(int(state.range(0)), int(state.range(1)));
        working.FormCreate();
        picture.canvas().PenColor = working.pointMarkerColor;
        picture.canvas().FontColor = working.pointMarkerColor;
    }

    MarkerPainter painter() {
        return MarkerPainter(picture, pointStrip, calStrip, record, working, true, true);
    }

    // The centre of the i-th marker: wandering over the picture, away from
    // its edges.
    TPoint centre(std::int64_t i) const {
        const int spanX = picture.Width() - 40;
        const int spanY = picture.Height() - 40;
        return TPoint{20 + int((i * 37) % spanX), 20 + int((i * 53) % spanY)};
    }

    Bitmap picture;
    Bitmap pointStrip;
    Bitmap calStrip;
    MarkerRecord record;
    WorkingState working;
};

void pictureSizes(benchmark::internal::Benchmark* b) {
    b->Args({200, 150})->Args({6000, 4000})->Unit(benchmark::kMicrosecond);
}

// A left click's marker work: save the patch into the next slot and draw.
void BM_DrawPointMarker(benchmark::State& state) {
    MarkerBench bench(state);
    MarkerPainter m = bench.painter();
    std::int64_t i = 0;
    for ([[maybe_unused]] auto _ : state) {
        const TPoint p = bench.centre(i);
        m.drawPointMarker(p.X, p.Y, int(i % 100) + 1, int(25 * (i % 100)));
        ++i;
    }
}
BENCHMARK(BM_DrawPointMarker)->Apply(pictureSizes);

// An undo's marker work: the last marker drawn comes off. Once all are off,
// they are drawn again outside the timing.
void BM_ErasePointMarker(benchmark::State& state) {
    MarkerBench bench(state);
    MarkerPainter m = bench.painter();
    int n = 0;
    for ([[maybe_unused]] auto _ : state) {
        if (n == 0) {
            state.PauseTiming();
            for (; n < 100; ++n) {
                const TPoint p = bench.centre(n);
                m.drawPointMarker(p.X, p.Y, n + 1, 25 * n);
            }
            state.ResumeTiming();
        }
        --n;
        const TPoint p = bench.centre(n);
        m.erasePointMarker(p.X, p.Y, 25 * n);
    }
}
BENCHMARK(BM_ErasePointMarker)->Apply(pictureSizes);

void BM_DrawCalMarker(benchmark::State& state) {
    MarkerBench bench(state);
    MarkerPainter m = bench.painter();
    std::int64_t i = 0;
    for ([[maybe_unused]] auto _ : state) {
        const TPoint p = bench.centre(i);
        m.drawCalMarker(p.X, p.Y, int(i % 3) + 1, int(25 * (i % 3)));
        ++i;
    }
}
BENCHMARK(BM_DrawCalMarker)->Apply(pictureSizes);

void BM_EraseCalMarker(benchmark::State& state) {
    MarkerBench bench(state);
    MarkerPainter m = bench.painter();
    int n = 0;
    for ([[maybe_unused]] auto _ : state) {
        if (n == 0) {
            state.PauseTiming();
            for (; n < 3; ++n) {
                const TPoint p = bench.centre(n);
                m.drawCalMarker(p.X, p.Y, n + 1, 25 * n);
            }
            state.ResumeTiming();
        }
        --n;
        const TPoint p = bench.centre(n);
        m.eraseCalMarker(p.X, p.Y, 25 * n);
    }
}
BENCHMARK(BM_EraseCalMarker)->Apply(pictureSizes);

// A capture followed by its undo: draw into the slot, erase from it.
void BM_CaptureThenUndo(benchmark::State& state) {
    MarkerBench bench(state);
    MarkerPainter m = bench.painter();
    std::int64_t i = 0;
    for ([[maybe_unused]] auto _ : state) {
        const TPoint p = bench.centre(i);
        const int slot = int(25 * (i % 100));
        m.drawPointMarker(p.X, p.Y, int(i % 100) + 1, slot);
        m.erasePointMarker(p.X, p.Y, slot);
        ++i;
    }
}
BENCHMARK(BM_CaptureThenUndo)->Apply(pictureSizes);

// Hiding and showing a full table's 100 point markers, as a colour change
// redraws them.
void BM_HideThenShowHundredPointMarkers(benchmark::State& state) {
    MarkerBench bench(state);
    for (int n = 1; n <= 100; ++n) {
        bench.working.pointCount = n;
        bench.working.pointPixels[std::size_t(n)] = bench.centre(n);
    }
    MarkerPainter m = bench.painter();
    m.showAllPointMarkers();
    for ([[maybe_unused]] auto _ : state) {
        m.hideAllPointMarkers();
        m.showAllPointMarkers();
    }
}
BENCHMARK(BM_HideThenShowHundredPointMarkers)->Apply(pictureSizes);

}  // namespace
