/*
 * Builds the benchmarks' test pictures and times the reference work they are compared with. One
 * generated image is saved as JPEG, BMP and PPM the first time pictures() is called, and later
 * calls share those files. The file timers throw std::runtime_error when a step fails, while
 * timeProgram and statusMiB answer -1, so callers must check those two. Timings go into Samples,
 * which report() reduces to a median and a 99th percentile.
 */
#include "bench_support.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "platform/bitmap.h"

extern char** environ;

namespace bench {

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The noise starts from a fixed seed, so every call gives the same pixels and the saved files hold
// the same content from run to run.
QImage chartPixels() {
    QImage image(kWidth, kHeight, QImage::Format_BGR888);
    std::uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 29);  // 0 to 7
            // Lines are two pixels wide: columns 0 and 1, 250 and 251, and so on, and rows
            // likewise.
            const bool line = x % 250 < 2 || y % 250 < 2;
            // BGR888 stores blue first. The sums stay within a byte: blue reaches at most 120 + 99
            // + 7 = 226, green 150 + 79 + 7 = 236 and red 207.
            row[3 * x] = uchar(line ? 40 : 120 + (x * 100 / kWidth) + n);
            row[3 * x + 1] = uchar(line ? 40 : 150 + (y * 80 / kHeight) + n);
            row[3 * x + 2] = uchar(line ? 40 : 200 + n);
        }
    }
    return image;
}

Pictures::Pictures() {
    const QImage image = chartPixels();
    const Bitmap picture = Bitmap::fromImage(image);
    jpeg = dir.filePath(QStringLiteral("chart.jpg"));
    bmp = dir.filePath(QStringLiteral("chart.bmp"));
    ppm = dir.filePath(QStringLiteral("chart.ppm"));
    picture.SaveToJpeg(jpeg);
    picture.SaveToFile(bmp);
    bmpBytes = QFileInfo(bmp).size();
    // PPM stores red first, so the BGR pixels are reordered before they are written.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QFile out(ppm);
    if (!out.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write the PPM picture");
    }
    // The size is spelled out here and must change together with kWidth and kHeight.
    out.write(QByteArrayLiteral("P6\n6000 4000\n255\n"));
    for (int y = 0; y < kHeight; ++y) {
        // Rows are written one by one, exactly three bytes a pixel, because a QImage row may end
        // in padding that PPM has no place for.
        out.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), qint64(kWidth) * 3);
    }
}

Pictures& pictures() {
    static Pictures p;
    return p;
}

void settle() {
    // A paint can post more work (a layout, a second update); two rounds
    // leave nothing behind in practice, and a third costs microseconds.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void PaintCounter::watch(QObject* widget) {
    widget->installEventFilter(this);
}

int PaintCounter::count(const QObject* widget) const {
    const auto it = counts_.find(widget);
    return it == counts_.end() ? 0 : it->second;
}

// Returning false lets the event go on to the widget, so counting does not stop the paint.
bool PaintCounter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        ++counts_[watched];
    }
    return false;
}

double Samples::quantile(double q) const {
    if (values.empty()) {
        return 0;
    }
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    // Picks the nearest sample without interpolating. With 10 samples, the 0.99 quantile gives
    // 8.91, rounded to index 9, the largest; the median gives 4.5, rounded up to index 5.
    const auto index = std::size_t(std::lround(q * double(sorted.size() - 1)));
    return sorted[std::min(index, sorted.size() - 1)];
}

namespace {

QByteArray readAll(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw std::runtime_error("cannot read " + file.toStdString());
    }
    QByteArray bytes(in.size(), Qt::Uninitialized);
    if (in.read(bytes.data(), bytes.size()) != bytes.size()) {
        throw std::runtime_error("cannot read " + file.toStdString());
    }
    return bytes;
}

// base must stay the first member: libjpeg hands back a pointer to it, which jumpBack casts to the
// whole struct.
struct JumpingErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Stands in for libjpeg's default error_exit, which ends the process. An error_exit handler must
// not return to libjpeg, hence the jump.
[[noreturn]] void jumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JumpingErrors*>(info->err)->jump, 1);
}

// Holds no object with a destructor, so that a jump out of libjpeg skips
// nothing.
bool decodeInto(jpeg_decompress_struct& info, JumpingErrors& errors, const QByteArray& bytes,
                std::unique_ptr<unsigned char[]>& pixels) {
    // Set before any libjpeg call, so that each error has a place to land. It gives 0 when first
    // passed and 1 when jumpBack returns here.
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // These settings belong between reading the header, which fills in defaults over them, and
    // starting the decompression, which uses them.
    info.out_color_space = JCS_EXT_BGR;
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    info.do_block_smoothing = FALSE;
    jpeg_start_decompress(&info);
    const std::size_t stride = std::size_t(info.output_width) * 3;
    pixels.reset(new unsigned char[stride * info.output_height]);
    // jpeg_read_scanlines advances output_scanline, which both moves the row pointer and ends the
    // loop.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.get() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    return true;
}

}  // namespace

double timeReferenceDecode(const QString& file) {
    const Clock::time_point start = Clock::now();
    const QByteArray bytes = readAll(file);
    jpeg_decompress_struct info{};
    JumpingErrors errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jumpBack;
    std::unique_ptr<unsigned char[]> pixels;
    const bool ok = decodeInto(info, errors, bytes, pixels);
    // Runs after success and failure alike, before the throw, so libjpeg's own memory is released
    // either way.
    jpeg_destroy_decompress(&info);
    if (!ok) {
        throw std::runtime_error("the reference decode failed");
    }
    benchmark::DoNotOptimize(pixels.get());
    return millisecondsSince(start);
}

double timePlainRead(const QString& file) {
    const Clock::time_point start = Clock::now();
    const QByteArray bytes = readAll(file);
    benchmark::DoNotOptimize(bytes.constData());
    return millisecondsSince(start);
}

double timePlainRead(const QStringList& files) {
    double total = 0;
    for (const QString& f : files) {
        total += timePlainRead(f);
    }
    return total;
}

double timeFlushedWrite(const QString& path, const QByteArray& bytes, Writeback habit) {
    const QByteArray target = QFile::encodeName(path);
    // The temporary file sits in the target's folder, so the rename stays within one file system.
    const QByteArray temporary = target + ".plain-write";
    const Clock::time_point start = Clock::now();
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error("cannot create " + temporary.toStdString());
    }
    constexpr qsizetype kChunk = 1 << 20;
    bool ok = true;
    for (qsizetype at = 0; ok && at < bytes.size(); at += kChunk) {
        const qsizetype n = std::min(kChunk, bytes.size() - at);
        // A short write counts as a failure and ends the loop. For 2.5 MiB the pieces are 1, 1 and
        // 0.5 MiB; the last, being partial, is left to the final flush.
        ok = ::write(fd, bytes.constData() + at, std::size_t(n)) == n;
        if (ok && habit != Writeback::FlushAtEnd && n == kChunk) {
            ::sync_file_range(fd, at, n, SYNC_FILE_RANGE_WRITE);
        }
    }
    ok = ok && (habit == Writeback::EveryMegabyteThenFsync ? ::fsync(fd) : ::fdatasync(fd)) == 0;
    // close stands first so that the descriptor is closed even after an earlier failure.
    ok = ::close(fd) == 0 && ok;
    // Renamed only after the data is flushed, so the target's name never refers to contents that
    // have not reached the disk.
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    // The new name made durable too, as a save's replace is: the folder
    // flushed after the rename.
    if (ok) {
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = dir >= 0 && ::fsync(dir) == 0;
        if (dir >= 0) {
            ::close(dir);
        }
    }
    if (!ok) {
        throw std::runtime_error("cannot write " + target.toStdString());
    }
    return millisecondsSince(start);
}

double timeProgram(const QStringList& argv) {
    std::vector<QByteArray> words;
    words.reserve(std::size_t(argv.size()));
    for (const QString& a : argv) {
        words.push_back(QFile::encodeName(a));
    }
    std::vector<char*> args;
    args.reserve(words.size() + 1);
    // args points into the arrays in words, so words must be complete before this loop and outlive
    // the spawn.
    for (QByteArray& w : words) {
        args.push_back(w.data());
    }
    args.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    // A child killed by a signal or exiting with a nonzero status counts as failed, so no time is
    // reported for it.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return millisecondsSince(start);
}

double threadCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon check demands the full field name, so a mere prefix of a longer name does not
        // match.
        if (line.rfind(field, 0) == 0 && line[std::strlen(field)] == ':') {
            // The kernel gives the value in kB and stod stops before the unit: "VmRSS: 20480 kB"
            // gives 20.
            return std::stod(line.substr(std::strlen(field) + 1)) / 1024.0;
        }
    }
    return -1;
}

void resetPeakMemory() {
    // The temporary stream is destroyed at the end of the statement, which flushes the write at
    // once.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void report(benchmark::State& state, const char* name, const Samples& samples) {
    state.counters[std::string(name)] = samples.median();
    state.counters[std::string(name) + "_p99"] = samples.quantile(0.99);
}

}  // namespace bench
