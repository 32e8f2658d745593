#include "bench_support.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cstring>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

#include "platform/bitmap.h"

extern char** environ;

namespace bench {

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Pictures::Pictures() {
    QImage image(kWidth, kHeight, QImage::Format_BGR888);
    std::uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 29);  // 0 to 7
            const bool line = x % 250 < 2 || y % 250 < 2;
            row[3 * x] = uchar(line ? 40 : 120 + (x * 100 / kWidth) + n);
            row[3 * x + 1] = uchar(line ? 40 : 150 + (y * 80 / kHeight) + n);
            row[3 * x + 2] = uchar(line ? 40 : 200 + n);
        }
    }
    const Bitmap picture = Bitmap::fromImage(image);
    jpeg = dir.filePath(QStringLiteral("chart.jpg"));
    bmp = dir.filePath(QStringLiteral("chart.bmp"));
    picture.SaveToJpeg(jpeg);
    picture.SaveToFile(bmp);
    bmpBytes = QFileInfo(bmp).size();
}

Pictures& pictures() {
    static Pictures p;
    return p;
}

double timeDjpeg(const QString& file) {
    const QByteArray path = QFile::encodeName(file);
    char* argv[] = {const_cast<char*>("djpeg"),          const_cast<char*>("-bmp"),
                    const_cast<char*>("-outfile"),       const_cast<char*>("/dev/null"),
                    const_cast<char*>(path.constData()), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, argv, environ) != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return millisecondsSince(start);
}

double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0 && line[std::strlen(field)] == ':') {
            return std::stod(line.substr(std::strlen(field) + 1)) / 1024.0;
        }
    }
    return -1;
}

}  // namespace bench
