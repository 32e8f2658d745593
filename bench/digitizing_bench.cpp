// The digitizing loop through the real main window, each sample from a
// settled event loop and timed until the paint it causes is done: opening a
// 6000 x 4000 JPEG and BMP with the open command, against the reference
// decode and a plain read of the same file; a capture and an undo as a
// click delivers them, on a 6000 x 4000 picture and on a 200 x 150 one; and
// saving the picture as BMP and JPEG, against a durable replace of the same
// bytes and against cjpeg encoding the same pixels.
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <unistd.h>

#include "bench_windows.h"

namespace {

using namespace bench;

// Times `command` from a settled event loop until the paint it causes is
// done, and `reference` after each sample; `prepare` runs before the clock
// starts. False when the reference could not run (the benchmark is then
// skipped with its error).
template <typename Prepare, typename Command, typename Reference>
bool timeAgainst(benchmark::State& state, Prepare prepare, Command command, Reference reference,
                 Samples& ours, Samples& theirs) {
    for (auto _ : state) {
        prepare();
        settle();
        const Clock::time_point start = Clock::now();
        command();
        settle();
        const double elapsed = millisecondsSince(start);
        ours.add(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
        try {
            theirs.add(reference());
        } catch (const std::runtime_error& e) {
            state.SkipWithError(e.what());
            return false;
        }
    }
    return true;
}

// Opens the file with the command until the picture is painted; `reference`
// times the reference work after each sample.
template <typename Reference>
void timeOpen(benchmark::State& state, const QString& file, Reference reference) {
    TForm1& form = *windows().Form1;
    PaintCounter paints;
    paints.watch(form.Image1);
    Samples ours;
    Samples theirs;
    const bool timed = timeAgainst(
        state, [] { scripted().answer(MsgResult::No); }, [&] { form.FileOpen1Accept(file); },
        reference, ours, theirs);
    scripted().clear();
    if (!timed) {
        return;
    }
    if (form.Image1->Picture().Width() != kWidth ||
        paints.count(form.Image1) < state.iterations()) {
        state.SkipWithError("the picture did not open or was not painted");
        return;
    }
    report(state, "ours_ms", ours);
    report(state, "reference_ms", theirs);
}

void BM_OpenJpeg(benchmark::State& state) {
    const QString file = pictures().jpeg;
    timeOpen(state, file, [&file] { return timeReferenceDecode(file); });
}
BENCHMARK(BM_OpenJpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

void BM_OpenBmp(benchmark::State& state) {
    const QString file = pictures().bmp;
    timeOpen(state, file, [&file] { return timePlainRead(file); });
}
BENCHMARK(BM_OpenBmp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// A left click that captures a point and a right click that takes it back,
// each from a settled loop until its paint (the marker's patch, the table's
// cell, the magnifier) is done. Arguments: the picture's width and height.
void BM_CaptureAndUndo(benchmark::State& state) {
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    if (width < 20 || height < 20) {
        state.SkipWithError("the picture is too small to click about on");
        return;
    }
    TForm1& form = *windows().Form1;
    openPicture(bmpOfSize(width, height));
    if (!calibrate(width, height)) {
        state.SkipWithError("the picture is not calibrated");
        return;
    }
    // The clicks land where the scroll area shows the picture (at 1:1, a
    // control pixel is a picture pixel), so each one's marker is painted.
    const QRect shown = form.Image1->visibleRegion().boundingRect() & QRect(0, 0, width, height);
    const int across = shown.width();
    const int down = shown.height();
    if (across < 20 || down < 20) {
        state.SkipWithError("the view shows too little of the picture to click about in");
        return;
    }
    Samples capture;
    Samples undo;
    int step = 0;
    for (auto _ : state) {
        const int x = shown.left() + across / 10 + (step * 37) % (across * 8 / 10);
        const int y = shown.top() + down / 10 + (step * 53) % (down * 7 / 10);
        ++step;
        settle();
        Clock::time_point start = Clock::now();
        click(Qt::LeftButton, x, y);
        settle();
        const double c = microsecondsSince(start);
        start = Clock::now();
        click(Qt::RightButton, x, y);
        settle();
        const double u = microsecondsSince(start);
        capture.add(c);
        undo.add(u);
        state.SetIterationTime((c + u) / 1e6);
    }
    if (!form.DataGrid->grid().Cells(1, 1).isEmpty()) {
        state.SkipWithError("the clicks did not capture and undo");
        return;
    }
    report(state, "capture_us", capture);
    report(state, "undo_us", undo);
}
BENCHMARK(BM_CaptureAndUndo)
    ->Args({200, 150})
    ->Args({kWidth, kHeight})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(400);

// Saves the open 6000 x 4000 picture with the save command (filter 1 BMP,
// 2 JPEG); `reference` times the reference work after each sample.
template <typename Reference>
void timeSave(benchmark::State& state, int filterIndex, const QString& file, Reference reference) {
    TForm1& form = *windows().Form1;
    openPicture(pictures().bmp);
    Samples ours;
    Samples theirs;
    if (!timeAgainst(
            state, [] {}, [&] { form.ImageFileSaveAsAccept(file, filterIndex); }, reference, ours,
            theirs)) {
        return;
    }
    report(state, "ours_ms", ours);
    report(state, "reference_ms", theirs);
}

void BM_SaveBmp(benchmark::State& state) {
    const QString file = pictures().path(QStringLiteral("saved.bmp"));
    const QString plain = pictures().path(QStringLiteral("plain.bmp"));
    // The reference's bytes are the picture's own: it is opened first, so
    // that the row holds when it runs alone.
    openPicture(pictures().bmp);
    const QByteArray bytes = windows().Form1->Image1->Picture().encodeBmp();
    timeSave(state, 1, file,
             [&] { return timeFlushedWrite(plain, bytes, Writeback::EveryMegabyteThenFlush); });
}
BENCHMARK(BM_SaveBmp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// The same with a hundred points captured on the picture: the file holds
// the markers drawn in, against a durable replace of the file's bytes.
void BM_SaveBmpWithMarkers(benchmark::State& state) {
    TForm1& form = *windows().Form1;
    openPicture(pictures().bmp);
    if (!calibrate(kWidth, kHeight)) {
        state.SkipWithError("the picture could not be calibrated");
        return;
    }
    for (int i = 0; i < 100; ++i) {
        click(Qt::LeftButton, 200 + (i * 37) % 5600, 200 + (i * 53) % 3300);
    }
    settle();
    const QString file = pictures().path(QStringLiteral("marked.bmp"));
    const QString plain = pictures().path(QStringLiteral("plain-marked.bmp"));
    form.ImageFileSaveAsAccept(file, 1);
    QFile saved(file);
    if (!saved.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the picture was not saved");
        return;
    }
    const QByteArray bytes = saved.readAll();
    Samples ours;
    Samples theirs;
    if (!timeAgainst(
            state, [] {}, [&] { form.ImageFileSaveAsAccept(file, 1); },
            [&] { return timeFlushedWrite(plain, bytes, Writeback::EveryMegabyteThenFlush); },
            ours, theirs)) {
        return;
    }
    report(state, "ours_ms", ours);
    report(state, "reference_ms", theirs);
}
BENCHMARK(BM_SaveBmpWithMarkers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// cjpeg reads the same pixels (as a PPM) and writes a file of the same
// settings (quality 90, baseline, accurate integer DCT, the default 4:2:0),
// which is then flushed to the disk as the program's save flushes its own.
void BM_SaveJpeg(benchmark::State& state) {
    const QString file = pictures().path(QStringLiteral("saved.jpg"));
    const QString theirs = pictures().path(QStringLiteral("cjpeg.jpg"));
    timeSave(state, 2, file, [&] {
        const Clock::time_point start = Clock::now();
        if (timeProgram({QStringLiteral("cjpeg"), QStringLiteral("-quality"), QStringLiteral("90"),
                         QStringLiteral("-outfile"), theirs, pictures().ppm}) < 0) {
            throw std::runtime_error("cjpeg (package libjpeg-turbo-progs) did not run");
        }
        QFile out(theirs);
        if (!out.open(QIODevice::ReadWrite) || ::fdatasync(out.handle()) != 0) {
            throw std::runtime_error("cannot flush cjpeg's file");
        }
        return millisecondsSince(start);
    });
}
BENCHMARK(BM_SaveJpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

}  // namespace
