// The whole pointer-move step on a large picture, through the real main
// window: four status texts, six coefficient look-ups, the mapping, the
// magnifier's stretched copy and its crosshair.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include "app/form1.h"
#include "app/startup.h"
#include "calibration/calibrate_form.h"
#include "document/work_document.h"
#include "platform/grid_view.h"
#include "workspace/image_view.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// The windows as at start-up, with a calibrated 6000 x 4000 picture open.
// They are made once and never destroyed: they must not outlive the
// application object, which main destroys first.
Windows& calibratedWindows() {
    static Windows* windows = [] {
        auto* made = new Windows(createWindows());
        Windows& w = *made;
        showAtStart(w);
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
        w.Form1->calibrationSession.CalibrateButtonClick();
        QCoreApplication::processEvents();
        return made;
    }();
    return *windows;
}

// One move event delivered to the picture, as the pointer sends it; the
// pointer walks a diagonal well inside the picture so that every move copies.
void BM_PointerMove(benchmark::State& state) {
    Windows& w = calibratedWindows();
    TForm1& form = *w.Form1;
    form.document.state.magnification = double(state.range(0));
    ImageView* image = form.Image1;
    int step = 0;
    for ([[maybe_unused]] auto _ : state) {
        const int x = 500 + step % 5000;
        const int y = 500 + (step * 7) % 3000;
        const QPointF at(x + 0.5, y + 0.5);
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(image, &move);
        ++step;
    }
    if (!form.calibrationSession.getBool(QStringLiteral("calibrated"))) {
        state.SkipWithError("the picture is not calibrated");
    }
    // Paint what piled up, outside the timing.
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PointerMove)
    ->Arg(2)
    ->Arg(16)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The same with the repaint the move causes (status bar and magnifier),
// for comparison: on a real screen it follows once per frame, not per move.
void BM_PointerMoveAndRepaint(benchmark::State& state) {
    Windows& w = calibratedWindows();
    TForm1& form = *w.Form1;
    form.document.state.magnification = double(state.range(0));
    ImageView* image = form.Image1;
    int step = 0;
    for ([[maybe_unused]] auto _ : state) {
        const int x = 500 + step % 5000;
        const int y = 500 + (step * 7) % 3000;
        const QPointF at(x + 0.5, y + 0.5);
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(image, &move);
        QCoreApplication::processEvents();
        ++step;
    }
}
BENCHMARK(BM_PointerMoveAndRepaint)
    ->Arg(2)
    ->Arg(16)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
