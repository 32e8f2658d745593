// A pointer move on a calibrated 6000 x 4000 picture through the real main
// window, at 2X and 16X: the move event delivered to Image1, then the event
// loop let run until the status bar and the magnifier (and whatever else the
// move dirtied) are painted. Every sample starts from a settled loop; the
// median and the 99th percentile are reported, since a pointer sends an
// event every millisecond and a slow one in a hundred is felt.
#include <benchmark/benchmark.h>

#include "app/shell_widgets.h"
#include "bench_windows.h"
#include "workspace/zoom_form.h"

namespace {

using namespace bench;

void BM_PointerMove(benchmark::State& state) {
    Windows& w = windows();
    TForm1& form = *w.Form1;
    openPicture(pictures().bmp);
    if (!calibrate(kWidth, kHeight)) {
        state.SkipWithError("the picture is not calibrated");
        return;
    }
    if (state.range(0) == 2) {
        form.optionsMag2XExecute();
    } else {
        form.optionsMag16XExecute();
    }
    PaintCounter paints;
    QWidget* status = form.StatusBar1->panel(0);
    paints.watch(status);
    paints.watch(w.ZoomForm);
    settle();
    Samples moves;
    int step = 0;
    for (auto _ : state) {
        // A walk well inside the picture, so that every move copies.
        const int x = 500 + step % 5000;
        const int y = 500 + (step * 7) % 3000;
        ++step;
        settle();
        const Clock::time_point start = Clock::now();
        move(x, y);
        settle();
        const double elapsed = microsecondsSince(start);
        moves.add(elapsed);
        state.SetIterationTime(elapsed / 1e6);
    }
    if (paints.count(status) < state.iterations() ||
        paints.count(w.ZoomForm) < state.iterations()) {
        state.SkipWithError("a move did not paint the status bar and the magnifier");
        return;
    }
    report(state, "move_us", moves);
}
BENCHMARK(BM_PointerMove)
    ->Arg(2)
    ->Arg(16)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(3000);

}  // namespace
