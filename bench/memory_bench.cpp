// Memory a 6000 x 4000 JPEG costs through the real main window, in a
// program of its own so that no other benchmark's freed memory is counted:
// the resident memory the open picture adds, and the peak while a second
// open replaces it, each over the windows as at start-up with nothing open
// and each against the picture's pixels held at 24 bits.
#include <benchmark/benchmark.h>

#include "bench_windows.h"

namespace {

using namespace bench;

void BM_OpenJpegMemory(benchmark::State& state) {
    pictures();
    windows();
    settle();
    double base = 0;
    double added = 0;
    double peak = 0;
    for (auto _ : state) {
        base = statusMiB("VmRSS");
        openPicture(pictures().jpeg);
        added = statusMiB("VmRSS") - base;
        resetPeakMemory();
        openPicture(pictures().jpeg);
        peak = statusMiB("VmHWM") - base;
    }
    if (windows().Form1->Image1->Picture().Width() != kWidth) {
        state.SkipWithError("the picture did not open");
        return;
    }
    state.counters["added_MiB"] = added;
    state.counters["peak_MiB"] = peak;
    state.counters["picture24_MiB"] = kPicture24MiB;
}
BENCHMARK(BM_OpenJpegMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
