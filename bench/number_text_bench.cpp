#include <benchmark/benchmark.h>

#include "platform/number_text.h"

// formatGeneral runs four times on every pointer move (status bar) and once
// per captured value.
static void BM_FormatGeneral(benchmark::State& state) {
    double v = 1234.56789;
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(formatGeneral(v, 6));
        v += 0.001;
    }
}
BENCHMARK(BM_FormatGeneral);
