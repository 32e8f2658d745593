// The zoomed picture view on a 6000 x 4000 picture, through the real main
// window: a zoom command with the repaint it causes, against the plainest
// paint of the same part of the picture at the same scale; and the pointer
// move, capture and undo at 1/8, 1, 4 and 32 times.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <chrono>

#include "app/form1.h"
#include "app/startup.h"
#include "calibration/calibrate_form.h"
#include "document/work_document.h"
#include "platform/grid_view.h"
#include "workspace/image_view.h"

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
// pointer sends it. The pointer walks the same picture positions as at 1:1
// (a diagonal well inside the picture, so that every move copies a square
// that lies wholly inside it), on the screen pixels that show them.
void BM_PointerMoveZoomed(benchmark::State& state) {
    TForm1& form = *calibratedWindows().Form1;
    form.zoomAbout(zoomOf(state.range(0)), QPointF(0, 0));
    form.document.state.magnification = 2.0;
    ImageView* image = form.Image1;
    const ViewMapping& mapping = image->mapping();
    int step = 0;
    for (auto _ : state) {
        const int x = mapping.toScreen(500 + step % 5000);
        const int y = mapping.toScreen(500 + (step * 7) % 3000);
        const QPointF at(x + 0.5, y + 0.5);
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(image, &move);
        ++step;
    }
    QCoreApplication::processEvents();
    form.zoomAbout(1.0, QPointF(0, 0));
}
BENCHMARK(BM_PointerMoveZoomed)
    ->Arg(-3)
    ->Arg(0)
    ->Arg(2)
    ->Arg(5)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A left press that captures a point and a right press that takes it back,
// at the argument's zoom; each is timed on its own.
void BM_CaptureAndUndoZoomed(benchmark::State& state) {
    TForm1& form = *calibratedWindows().Form1;
    form.zoomAbout(zoomOf(state.range(0)), QPointF(0, 0));
    ImageView* image = form.Image1;
    // The centre of a picture pixel near the middle of what is shown.
    const int midX = std::min(image->width(), 400) / 2;
    const int midY = std::min(image->height(), 300) / 2;
    const QPointF at(midX + 0.5, midY + 0.5);
    double capture = 0.0;
    double undo = 0.0;
    int n = 0;
    for (auto _ : state) {
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        Clock::time_point start = Clock::now();
        QApplication::sendEvent(image, &press);
        const double c = msSince(start);
        QMouseEvent back(QEvent::MouseButtonPress, at, at, Qt::RightButton, Qt::RightButton,
                         Qt::NoModifier);
        start = Clock::now();
        QApplication::sendEvent(image, &back);
        const double u = msSince(start);
        state.SetIterationTime((c + u) / 1000.0);
        capture += c;
        undo += u;
        ++n;
    }
    if (form.document.state.pointCount != 0) {
        state.SkipWithError("a capture was not taken back");
    }
    state.counters["capture_us"] = 1000 * capture / n;  // target: under 50
    state.counters["undo_us"] = 1000 * undo / n;        // target: under 50
    QCoreApplication::processEvents();
    form.zoomAbout(1.0, QPointF(0, 0));
}
BENCHMARK(BM_CaptureAndUndoZoomed)
    ->Arg(-3)
    ->Arg(0)
    ->Arg(2)
    ->Arg(5)
    ->Iterations(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
