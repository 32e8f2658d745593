// Reading a chart by itself. Detect Axes on a 2000 x 1500 chart as the user
// waits for it the first time in a session (the text recogniser's data
// loaded, the axes and ticks found, every label read), with the loading of
// that data alone as the reference: the floor of any first reading. And
// `grafelto --digitize` of a 1000 x 750 chart of three curves as a new
// process, against the same program started to print its version (a new
// process with the program's libraries, doing nothing).
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "analysis/axis_detector.h"
#include "analysis/text_reader.h"
#include "bench_support.h"
#include "core/plotted_charts.h"

namespace {

using namespace bench;

plotted::Chart sized(QSize size) {
    plotted::Chart chart = plotted::threeCurves(plotted::Grid::Dotted, QColor(160, 160, 160));
    chart.size = size;
    // A whole number of pixels per unit on both axes, as the tests' charts.
    const int width = (size.width() - 150) / 10 * 10;
    const int height = (size.height() - 80) / 10 * 10;
    chart.plot = QRect(110, 40, width, height);
    return chart;
}

void BM_DetectAxesFirstUse(benchmark::State& state) {
    const QImage picture = sized({2000, 1500}).draw();
    Samples ours;
    Samples load;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        const std::unique_ptr<TextReader> reader = makeTesseractReader();
        const AxisDetection d = detectAxes(picture, reader.get());
        const double total = millisecondsSince(start);
        if (!d.complete) {
            state.SkipWithError("the axes were not read");
            return;
        }
        start = Clock::now();
        const std::unique_ptr<TextReader> again = makeTesseractReader();
        load.add(millisecondsSince(start));
        ours.add(total);
        state.SetIterationTime(total / 1000.0);
    }
    report(state, "ours_ms", ours);
    report(state, "load_ms", load);
}
BENCHMARK(BM_DetectAxesFirstUse)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_DetectAxesAgain(benchmark::State& state) {
    const QImage picture = sized({2000, 1500}).draw();
    const std::unique_ptr<TextReader> reader = makeTesseractReader();
    for (auto _ : state) {
        benchmark::DoNotOptimize(detectAxes(picture, reader.get()));
    }
}
BENCHMARK(BM_DetectAxesAgain)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DigitizeFreshProcess(benchmark::State& state) {
    QTemporaryDir folder;
    const QString chart = folder.filePath(QStringLiteral("chart.png"));
    if (!sized({1000, 750}).draw().save(chart)) {
        state.SkipWithError("the chart could not be written");
        return;
    }
    Samples ours;
    Samples start;
    for (auto _ : state) {
        const double a = timeProgram({QStringLiteral(GRAFELTO_PROGRAM), QStringLiteral("--digitize"),
                                      chart, QStringLiteral("--output"), folder.path()});
        const double b = timeProgram({QStringLiteral(GRAFELTO_PROGRAM), QStringLiteral("--version")});
        if (a < 0 || b < 0) {
            state.SkipWithError("grafelto --digitize failed");
            return;
        }
        ours.add(a);
        start.add(b);
        state.SetIterationTime(a / 1000.0);
    }
    report(state, "ours_ms", ours);
    report(state, "start_ms", start);
}
BENCHMARK(BM_DigitizeFreshProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
