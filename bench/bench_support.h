#pragma once

// Pieces the benchmarks share: the large test pictures, timing djpeg on the
// same file, and the process's resident memory.
#include <QString>
#include <QTemporaryDir>

#include <chrono>

namespace bench {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start);

// The test pictures, made once in a temporary folder: a smooth colour field
// with a little noise and a grid of dark lines, something like a scanned
// chart, saved as a quality-90 JPEG and as a 24-bit BMP.
struct Pictures {
    QTemporaryDir dir;
    QString jpeg;
    QString bmp;
    qint64 bmpBytes = 0;

    Pictures();
};
Pictures& pictures();

// Runs `djpeg -bmp -outfile /dev/null <file>` and returns its wall time in
// milliseconds, or a negative value when it could not run.
double timeDjpeg(const QString& file);

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM"), -1 when missing.
double statusMiB(const char* field);

}  // namespace bench
