// The zoomed picture view on a 6000 x 4000 picture, through the real main
// window: a zoom command with the repaint it causes, against the plainest
// paint of the same part of the picture at the same scale; and the pointer
// move, and a capture, Undo and Redo, each with its paint, at 1/8, 1, 4
// and 32 times.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/form1.h"
#include "bench_support.h"
#include "app/startup.h"
#include "calibration/calibrate_form.h"
#include "document/work_document.h"
#include "platform/grid_view.h"
#include "workspace/image_view.h"
#include "workspace/zoom_form.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The zoom of argument `arg`: 1/8, 1, 4 or 32 for -3, 0, 2 and 5.
double zoomOf(std::int64_t arg) {
    return arg >= 0 ? double(1 << arg) : 1.0 / double(1 << -arg);
}

// The windows as at start-up on a desktop-sized main window, with a
// calibrated 6000 x 4000 picture open. Made once and never destroyed: they
// must not outlive the application object.
Windows& calibratedWindows() {
    static Windows* windows = [] {
        auto* made = new Windows(createWindows());
        Windows& w = *made;
        showAtStart(w);
        w.Form1->showNormal();
        w.Form1->resize(1920, 1080);
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                line[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
            }
        }
        TForm1& form = *w.Form1;
        form.Image1->Picture() = Bitmap::fromImage(image);
        form.Image1->setControlSize(kWidth, kHeight);
        form.document.state.imageFileName = QStringLiteral("bench.bmp");
        StringGrid& grid = w.CalibrateForm->CalibrateGrid->grid();
        const char* rows[3][4] = {
            {"100", "3500", "0", "0"}, {"5900", "3500", "10", "0"}, {"100", "50", "0", "100"}};
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 4; ++c) {
                grid.SetCells(c, r, QString::fromLatin1(rows[r - 1][c - 1]));
            }
        }
        form.calibrationSession.CalibrateButtonClick();
        QCoreApplication::processEvents();
        return made;
    }();
    return *windows;
}

// Zooming in to the argument's zoom from half of it (and out to it from
// twice it at 32): the command and the paint of the whole picture area it
// causes, from a settled event loop. The reference paints the same part of
// the picture at the same scale onto an image of the area's size with one
// QPainter::drawImage, the least any paint of that view can do.
void BM_ZoomRepaint(benchmark::State& state) {
    TForm1& form = *calibratedWindows().Form1;
    const double zoom = zoomOf(state.range(0));
    const double from = zoom >= 32.0 ? zoom / 2.0 : zoom * 2.0;
    QWidget* viewport = form.ScrollBox1->viewport();
    const QPointF centre(viewport->width() / 2.0, viewport->height() / 2.0);
    const QImage& picture = form.document.picture.image();
    QImage canvas(viewport->size(), QImage::Format_RGB32);
    double ours = 0.0;
    double reference = 0.0;
    int n = 0;
    for (auto _ : state) {
        form.zoomAbout(from, centre);
        form.Image1->repaint();
        QCoreApplication::processEvents();

        const Clock::time_point start = Clock::now();
        form.zoomAbout(zoom, centre);
        form.Image1->repaint();
        const double took = msSince(start);
        state.SetIterationTime(took / 1000.0);
        ours += took;

        const QRect shown = form.Image1->visibleRegion().boundingRect();
        const QRect source = form.Image1->mapping().sourceFor(shown, picture.size());
        const Clock::time_point refStart = Clock::now();
        {
            QPainter painter(&canvas);
            painter.drawImage(QRectF(QPointF(0, 0), QSizeF(shown.size())), picture, source);
        }
        reference += msSince(refStart);
        ++n;
    }
    state.counters["ours_ms"] = ours / n;  // target: within 30 ms
    state.counters["reference_ms"] = reference / n;
    form.zoomAbout(1.0, centre);
}
BENCHMARK(BM_ZoomRepaint)
    ->Arg(-3)
    ->Arg(0)
    ->Arg(2)
    ->Arg(5)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One move event delivered to the picture at the argument's zoom, as the
// pointer sends it, until everything it changed is painted (the status bar's
// panels, the magnifier and the picture's pointer keys), from a settled
// loop. The pointer walks the same picture positions as at 1:1 (a diagonal
// well inside the picture, so that every move copies a square that lies
// wholly inside it), on the screen pixels that show them, all inside the
// visible part of the view.
void BM_PointerMoveZoomed(benchmark::State& state) {
    Windows& w = calibratedWindows();
    TForm1& form = *w.Form1;
    form.zoomAbout(zoomOf(state.range(0)), QPointF(0, 0));
    form.document.state.magnification = 2.0;
    ImageView* image = form.Image1;
    const ViewMapping& mapping = image->mapping();
    bench::PaintCounter paints;
    paints.watch(w.ZoomForm);
    bench::settle();
    const QRect visible = image->visibleRegion().boundingRect();
    bench::Samples samples;
    int step = 0;
    for (auto _ : state) {
        // Picture pixels under the visible part, a new one each move.
        const int px = int(mapping.toPicture(visible.left())) + 1 + (step * 37) % 97;
        const int py = int(mapping.toPicture(visible.top())) + 1 + (step * 53) % 89;
        const QPointF at = mapping.screenRectOf(QRect(std::min(px, kWidth - 1), std::min(py, kHeight - 1), 1, 1))
                               .center();
        const QPointF inside(std::clamp(at.x(), double(visible.left()), double(visible.right())),
                             std::clamp(at.y(), double(visible.top()), double(visible.bottom())));
        QMouseEvent move(QEvent::MouseMove, inside, inside, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        const bench::Clock::time_point start = bench::Clock::now();
        QApplication::sendEvent(image, &move);
        bench::settle();
        const double took = bench::microsecondsSince(start);
        state.SetIterationTime(took / 1e6);
        samples.add(took);
        ++step;
    }
    if (paints.count(w.ZoomForm) < state.iterations() / 2) {
        state.SkipWithError("the moves did not paint the magnifier");
    }
    bench::report(state, "move_us", samples);  // target: median under 200
    form.zoomAbout(1.0, QPointF(0, 0));
}
BENCHMARK(BM_PointerMoveZoomed)
    ->Arg(-3)
    ->Arg(0)
    ->Arg(2)
    ->Arg(5)
    ->Iterations(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A click that captures a point, Undo and Redo, at the argument's zoom, each
// timed with the paint it causes from a settled loop; the point is then
// taken back outside the timing. Each click lands on a new picture pixel
// inside the visible part of the view, so no marker or cell text repeats.
void BM_CaptureUndoRedoZoomed(benchmark::State& state) {
    Windows& w = calibratedWindows();
    TForm1& form = *w.Form1;
    form.zoomAbout(zoomOf(state.range(0)), QPointF(0, 0));
    ImageView* image = form.Image1;
    const ViewMapping& mapping = image->mapping();
    bench::PaintCounter paints;
    paints.watch(image);
    bench::settle();
    const QRect visible = image->visibleRegion().boundingRect();
    // Picture pixels that the visible part shows whole, away from its edges.
    const int left = int(std::ceil(mapping.toPicture(visible.left()))) + 1;
    const int top = int(std::ceil(mapping.toPicture(visible.top()))) + 1;
    const int across = std::max(1, int(mapping.toPicture(visible.right())) - left - 1);
    const int down = std::max(1, int(mapping.toPicture(visible.bottom())) - top - 1);
    bench::Samples capture;
    bench::Samples undo;
    bench::Samples redo;
    int step = 0;
    const auto timed = [](auto command) {
        const bench::Clock::time_point start = bench::Clock::now();
        command();
        bench::settle();
        return bench::microsecondsSince(start);
    };
    for (auto _ : state) {
        const int px = left + (step * 37) % across;
        const int py = top + (step * 53 + step / across) % down;
        ++step;
        const QPointF at = mapping.screenRectOf(QRect(px, py, 1, 1)).center();
        paints.reset();
        const double c = timed([&] {
            QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(image, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(image, &release);
        });
        const double u = timed([&] { form.editUndo->trigger(); });
        const double r = timed([&] { form.editRedo->trigger(); });
        if (paints.count(image) < 3) {
            state.SkipWithError("a command did not paint the picture");
            break;
        }
        capture.add(c);
        undo.add(u);
        redo.add(r);
        state.SetIterationTime((c + u + r) / 1e6);
        QMouseEvent back(QEvent::MouseButtonPress, at, at, Qt::RightButton, Qt::RightButton,
                         Qt::NoModifier);
        QApplication::sendEvent(image, &back);
        bench::settle();
    }
    if (form.document.state.pointCount != 0) {
        state.SkipWithError("a capture was not taken back");
    }
    bench::report(state, "capture_us", capture);  // target: median under 300
    bench::report(state, "undo_us", undo);        // target: median under 300
    bench::report(state, "redo_us", redo);        // target: median under 300
    form.zoomAbout(1.0, QPointF(0, 0));
}
BENCHMARK(BM_CaptureUndoRedoZoomed)
    ->Arg(-3)
    ->Arg(0)
    ->Arg(2)
    ->Arg(5)
    ->Iterations(500)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
