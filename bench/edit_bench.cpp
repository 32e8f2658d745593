// Editing the points through the real main window on a 6000 x 4000 picture,
// each command timed with the paint it causes, from a settled event loop: a
// capture, Undo and Redo, Delete Point among ten points, and Delete Point of
// the first of a hundred points, which takes every marker off and draws the
// rest again.
#include <QAction>
#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "app/form1.h"
#include "app/startup.h"
#include "bench_support.h"
#include "calibration/calibrate_form.h"
#include "document/point_series.h"
#include "document/work_document.h"
#include "platform/grid_view.h"
#include "workspace/image_view.h"

namespace {

using namespace bench;

// The windows as at start-up with the BMP chart open and calibrated. They
// are made once and never destroyed: they must not outlive the application
// object, which main destroys first.
TForm1& calibratedForm() {
    static TForm1* made = [] {
        auto* w = new Windows(createWindows());
        showAtStart(*w);
        TForm1& form = *w->Form1;
        form.FileOpen1Accept(pictures().bmp);
        StringGrid& table = form.CalibrateForm->CalibrateGrid->grid();
        const char* rows[3][4] = {
            {"100", "3500", "0", "0"}, {"5900", "3500", "10", "0"}, {"100", "50", "0", "100"}};
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 4; ++c) {
                table.SetCells(c, r, QString::fromLatin1(rows[r - 1][c - 1]));
            }
        }
        form.calibrationSession.CalibrateButtonClick();
        QCoreApplication::processEvents();
        return &form;
    }();
    return *made;
}

// A click on picture pixel (x, y) at the view's zoom.
void press(ImageView* image, Qt::MouseButton button, int x, int y) {
    const QPointF at = image->mapping().screenRectOf(QRect(x, y, 1, 1)).center();
    QMouseEvent event(QEvent::MouseButtonPress, at, at, button, button, Qt::NoModifier);
    QApplication::sendEvent(image, &event);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(image, &release);
}

// Microseconds that `command` and the paint it causes take.
template <typename Command> double timedWithPaint(Command command) {
    const Clock::time_point start = Clock::now();
    command();
    QCoreApplication::processEvents();
    return 1000 * millisecondsSince(start);
}

double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Takes every point back, outside any timing.
void clearPoints(TForm1& form) {
    form.document.series.assign({});
    form.document.history.clear();
    QCoreApplication::processEvents();
}

TPoint spot(int i) {
    return TPoint{500 + (i * 37) % 5000, 500 + (i * 53) % 3000};
}

void BM_CaptureUndoRedoWithPaint(benchmark::State& state) {
    TForm1& form = calibratedForm();
    clearPoints(form);
    std::vector<double> capture;
    std::vector<double> undo;
    std::vector<double> redo;
    int step = 0;
    for (auto _ : state) {
        const TPoint p = spot(step++);
        const double c = timedWithPaint([&] { press(form.Image1, Qt::LeftButton, p.X, p.Y); });
        const double u = timedWithPaint([&] { form.editUndo->trigger(); });
        const double r = timedWithPaint([&] { form.editRedo->trigger(); });
        capture.push_back(c);
        undo.push_back(u);
        redo.push_back(r);
        state.SetIterationTime((c + u + r) / 1e6);
        // Back to no points, outside the timing.
        press(form.Image1, Qt::RightButton, 0, 0);
        QCoreApplication::processEvents();
    }
    if (form.document.state.pointCount != 0 || form.document.picture.Width() != kWidth) {
        state.SkipWithError("the commands did not capture, undo and redo");
        return;
    }
    state.counters["capture_median_us"] = median(capture);  // target: under 300
    state.counters["undo_median_us"] = median(undo);        // target: under 300
    state.counters["redo_median_us"] = median(redo);        // target: under 300
}
BENCHMARK(BM_CaptureUndoRedoWithPaint)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Delete Point of one point among `count`: the middle one of ten, or the
// first of a hundred; undone outside the timing.
void BM_DeletePointWithPaint(benchmark::State& state) {
    const int count = int(state.range(0));
    const int row = count == 100 ? 1 : count / 2;
    TForm1& form = calibratedForm();
    clearPoints(form);
    for (int i = 0; i < count; ++i) {
        const TPoint p = spot(i);
        press(form.Image1, Qt::LeftButton, p.X, p.Y);
    }
    QCoreApplication::processEvents();
    std::vector<double> times;
    std::vector<double> commandOnly;
    for (auto _ : state) {
        form.DataGrid->grid().SelectRows(row, 1);
        QCoreApplication::processEvents();
        const Clock::time_point t0 = Clock::now();
        form.editDeletePoint->trigger();
        commandOnly.push_back(1000 * millisecondsSince(t0));
        const double d = commandOnly.back() + timedWithPaint([] {});
        times.push_back(d);
        state.SetIterationTime(d / 1e6);
        form.editUndo->trigger();
        QCoreApplication::processEvents();
    }
    if (form.document.state.pointCount != count) {
        state.SkipWithError("the points did not come back");
        return;
    }
    state.counters["delete_median_us"] = median(times);
    state.counters["command_median_us"] = median(commandOnly);
    clearPoints(form);
}
BENCHMARK(BM_DeletePointWithPaint)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// Capture, Undo, Delete Point of point 1 and its Undo, and a point moved by
// the keyboard, each with its paint, on a curve that already holds `count`
// points spread over the picture: what an edit costs must not grow with
// the points there are (a capture keeps one point, Delete Point of point 1
// renumbers the rest).
void BM_EditsAmongManyPoints(benchmark::State& state) {
    const int count = int(state.range(0));
    const double zoom = state.range(1) == 1 ? 1.0 : 0.0;
    TForm1& form = calibratedForm();
    clearPoints(form);
    // At 1:1 (the view shows a window's worth of the picture) or as the
    // picture opened, fitted into the window (all of it, and every marker,
    // in view).
    const double before = form.Image1->mapping().zoom();
    if (zoom > 0) {
        form.zoomAbout(zoom, QPointF(0, 0));
    }
    PointSeries& series = form.document.series;
    for (int i = 0; i < count; ++i) {
        const TPoint p = spot(i);
        series.appendEntry(PointEntry{p, QString::number(i), QString::number(i), QPointF(p.X, p.Y)});
    }
    form.document.history.clear();
    QCoreApplication::processEvents();
    std::vector<double> capture;
    std::vector<double> undo;
    std::vector<double> del;
    std::vector<double> undoDel;
    std::vector<double> move;
    int step = 0;
    for (auto _ : state) {
        // At 1:1 the capture lands in the part of the picture in view, so
        // that its paint is timed too.
        const TPoint p = zoom > 0 ? TPoint{60 + (step * 37) % 800, 60 + (step * 53) % 560}
                                  : spot(count + step);
        ++step;
        const double c = timedWithPaint([&] { press(form.Image1, Qt::LeftButton, p.X, p.Y); });
        const double u = timedWithPaint([&] { form.editUndo->trigger(); });
        form.DataGrid->grid().SelectRows(1, 1);
        QCoreApplication::processEvents();
        const double d = timedWithPaint([&] { form.editDeletePoint->trigger(); });
        const double ud = timedWithPaint([&] { form.editUndo->trigger(); });
        form.DataGrid->grid().SelectRows(count / 2, 1);
        QCoreApplication::processEvents();
        const double m = timedWithPaint([&] { form.movePointRight->trigger(); });
        form.editUndo->trigger();
        QCoreApplication::processEvents();
        capture.push_back(c);
        undo.push_back(u);
        del.push_back(d);
        undoDel.push_back(ud);
        move.push_back(m);
        state.SetIterationTime((c + u + d + m) / 1e6);
    }
    if (form.document.state.pointCount != count) {
        state.SkipWithError("the edits did not come back to the points");
        return;
    }
    state.counters["capture_median_us"] = median(capture);  // target at 10,000: under 300
    state.counters["undo_median_us"] = median(undo);        // target at 10,000: under 300
    state.counters["delete1_median_us"] = median(del);      // target at 10,000: under 2000
    state.counters["undo_delete1_median_us"] = median(undoDel);
    state.counters["move_median_us"] = median(move);        // target at 10,000: under 300
    clearPoints(form);
    form.zoomAbout(before, QPointF(0, 0));
}
BENCHMARK(BM_EditsAmongManyPoints)
    ->ArgNames({"points", "actual_size"})
    ->Args({100, 1})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({100, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Iterations(15)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

}  // namespace
