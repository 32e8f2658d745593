// Writes the benchmarks' 6000 x 4000 chart as a quality-90 JPEG, as the
// program saves one, to the path given: the picture the outside benchmark
// opens.
#include <QGuiApplication>

#include <cstdio>
#include <exception>

#include "bench_support.h"
#include "platform/bitmap.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: chart_picture FILE.jpg\n");
        return 1;
    }
    QGuiApplication app(argc, argv);
    try {
        Bitmap::fromImage(bench::chartPixels()).SaveToJpeg(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chart_picture: %s\n", e.what());
        return 1;
    }
    return 0;
}
