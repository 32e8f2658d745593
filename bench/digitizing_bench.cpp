// The digitizing loop through the real main window on a 6000 x 4000
// picture: opening a JPEG chart with the open command against djpeg on the
// same file, the memory the window holds afterwards, and a capture and an
// undo as a click delivers them.
#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include "app/form1.h"
#include "app/startup.h"
#include "bench_support.h"
#include "calibration/calibrate_form.h"
#include "document/work_document.h"
#include "platform/grid_view.h"
#include "workspace/image_view.h"

namespace {

using namespace bench;

// The windows as at start-up. They are made once and never destroyed: they
// must not outlive the application object, which main destroys first.
Windows& windows() {
    static Windows* made = [] {
        auto* w = new Windows(createWindows());
        showAtStart(*w);
        QCoreApplication::processEvents();
        return w;
    }();
    return *made;
}

void BM_OpenJpegThroughTheOpenCommand(benchmark::State& state) {
    TForm1& form = *windows().Form1;
    const QString file = pictures().jpeg;
    double ours = 0;
    double theirs = 0;
    for ([[maybe_unused]] auto _ : state) {
        const Clock::time_point start = Clock::now();
        form.FileOpen1Accept(file);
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
    if (form.Image1->Picture().Width() != kWidth) {
        state.SkipWithError("the picture did not open");
        return;
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["djpeg_ms"] = theirs / n;
    state.counters["target_ms"] = 1.3 * theirs / n + 50;  // at most 1.3 x djpeg + 50 ms
    // Resident memory with the picture open: at most one 32-bit copy of the
    // picture plus 64 MiB.
    state.counters["rss_MiB"] = statusMiB("VmRSS");
    state.counters["rss_limit_MiB"] = double(kWidth) * kHeight * 4 / (1 << 20) + 64;
}
BENCHMARK(BM_OpenJpegThroughTheOpenCommand)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void press(ImageView* image, Qt::MouseButton button, int x, int y) {
    const QPointF at(x + 0.5, y + 0.5);
    QMouseEvent event(QEvent::MouseButtonPress, at, at, button, button, Qt::NoModifier);
    QApplication::sendEvent(image, &event);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(image, &release);
}

// A left click that captures a point on the calibrated picture and a right
// click that takes it back, each timed on its own.
void BM_CaptureAndUndoThroughClicks(benchmark::State& state) {
    TForm1& form = *windows().Form1;
    if (form.Image1->Picture().Width() != kWidth) {
        form.FileOpen1Accept(pictures().bmp);
    }
    StringGrid& table = form.CalibrateForm->CalibrateGrid->grid();
    const char* rows[3][4] = {
        {"100", "3500", "0", "0"}, {"5900", "3500", "10", "0"}, {"100", "50", "0", "100"}};
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 4; ++c) {
            table.SetCells(c, r, QString::fromLatin1(rows[r - 1][c - 1]));
        }
    }
    form.calibrationSession.CalibrateButtonClick();
    double capture = 0;
    double undo = 0;
    int step = 0;
    for ([[maybe_unused]] auto _ : state) {
        const int x = 500 + (step * 37) % 5000;
        const int y = 500 + (step * 53) % 3000;
        ++step;
        Clock::time_point start = Clock::now();
        press(form.Image1, Qt::LeftButton, x, y);
        const double c = millisecondsSince(start);
        start = Clock::now();
        press(form.Image1, Qt::RightButton, x, y);
        const double u = millisecondsSince(start);
        capture += c;
        undo += u;
        state.SetIterationTime((c + u) / 1000.0);
    }
    if (form.document.state.pointCount != 0 ||
        !form.calibrationSession.getBool(QStringLiteral("calibrated"))) {
        state.SkipWithError("the clicks did not capture and undo");
        return;
    }
    const double n = double(state.iterations());
    state.counters["capture_us"] = 1000 * capture / n;  // target: under 50
    state.counters["undo_us"] = 1000 * undo / n;        // target: under 50
}
BENCHMARK(BM_CaptureAndUndoThroughClicks)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
