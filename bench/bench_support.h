#pragma once

// Pieces the benchmarks share: the large test pictures, a settled event loop,
// the references every figure is compared with (an in-process libjpeg decode,
// plain and flushed file I/O, a command-line program), samples and their
// quantiles, and the process's memory and CPU time.
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <vector>


namespace bench {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
// The picture's pixels held at 24 bits, in MiB: what memory is measured by.
constexpr double kPicture24MiB = double(kWidth) * kHeight * 3 / (1 << 20);

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start);
double microsecondsSince(Clock::time_point start);

// The pixels of the test pictures: a smooth colour field with a little
// noise and a grid of dark lines, something like a scanned chart.
QImage chartPixels();

// The test pictures, made once in a temporary folder: a smooth colour field
// with a little noise and a grid of dark lines, something like a scanned
// chart, saved as a quality-90 JPEG, as a 24-bit BMP and as a PPM (the
// pixels cjpeg reads).
struct Pictures {
    QTemporaryDir dir;
    QString jpeg;
    QString bmp;
    QString ppm;
    qint64 bmpBytes = 0;

    Pictures();
    QString path(const QString& name) const { return dir.filePath(name); }
};
Pictures& pictures();

// Lets the event loop run until nothing is pending: posted events are
// delivered, and with them the update requests that paint every dirty
// widget into its window's backing store (under the offscreen platform the
// flush copies into the store's image, synchronously).
void settle();

// Counts the paint events of the widgets it watches, so that a benchmark can
// check that the paint it claims to time really happened.
class PaintCounter final : public QObject {
public:
    void watch(QObject* widget);
    int count(const QObject* widget) const;
    void reset() { counts_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::map<const QObject*, int> counts_;
};

// Timings of one figure, one value a sample.
struct Samples {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double quantile(double q) const;
    double median() const { return quantile(0.5); }
};

// The reference decode: the whole file read, then decoded by libjpeg with the
// settings the program uses (accurate integer DCT, smooth upsampling, BGR
// output, full size) into a newly allocated buffer, as any program would.
// Returns the milliseconds taken; throws std::runtime_error when it fails.
double timeReferenceDecode(const QString& file);

// The whole file read with one plain read into a new buffer; milliseconds.
double timePlainRead(const QString& file);
double timePlainRead(const QStringList& files);

// How a save hands its file to the disk before the file replaces the old
// one: flushed at the end (fdatasync, as QSaveFile does), or also sent on a
// megabyte at a time as it is written (sync_file_range, as picture saves do),
// with fdatasync or a full fsync (as the project's files get) at the end.
enum class Writeback { FlushAtEnd, EveryMegabyteThenFlush, EveryMegabyteThenFsync };

// The same bytes written to a new file beside `path` and renamed over it,
// flushed to the disk as the habit says, and the folder flushed after the
// rename: a durable replace, the fastest way; milliseconds.
double timeFlushedWrite(const QString& path, const QByteArray& bytes, Writeback habit);

// Runs a program and waits for it; milliseconds, negative when it failed.
double timeProgram(const QStringList& argv);

// The main thread's CPU time in milliseconds.
double threadCpuMilliseconds();

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM"), -1 when missing.
double statusMiB(const char* field);
// Resets the peak resident size (VmHWM) to the current size.
void resetPeakMemory();

// Stores a figure's median (and 99th percentile) under `name`.
void report(benchmark::State& state, const char* name, const Samples& samples);

}  // namespace bench
