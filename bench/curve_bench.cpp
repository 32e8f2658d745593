// Curve extraction on a 6000 x 4000 chart: 100 samples along an antialiased
// curve, and the highlight of the pixels matching the curve's colour, which
// is computed again whenever the tolerance changes. The reference for the
// highlight is one plain pass over the same pixels that sums their bytes,
// the least work any per-pixel test must do. Markers: every one of 500
// scatter markers on a 6000 x 4000 chart, found from a click on one.
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "bench_support.h"
#include "calibration/plot_type.h"
#include "platform/bitmap.h"
#include "analysis/curve_extractor.h"
#include "analysis/marker_finder.h"

namespace {

using namespace bench;

// A 24-bit chart, as pictures are held: X 0 to 10 across the picture, Y 0 to
// 100 up it, a 3-pixel blue curve and a light grid.
struct Chart {
    Bitmap picture;
    MapCoefficients k{};

    Chart() {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(200, 200, 200), 2.0));
        for (int x = 0; x < kWidth; x += 250) {
            painter.drawLine(x, 0, x, kHeight);
        }
        for (int y = 0; y < kHeight; y += 250) {
            painter.drawLine(0, y, kWidth, y);
        }
        k = {560.0, 0.0, 200.0, 0.0, -36.0, 3800.0};
        painter.setPen(QPen(QColor(31, 119, 180), 3.0));
        QPainterPath path;
        for (int i = 0; i <= 4000; ++i) {
            const double x = -0.2 + 10.4 * i / 4000;
            const QPointF p(k[0] * x + k[2] + 0.5, k[4] * y(x) + k[5] + 0.5);
            if (i == 0) {
                path.moveTo(p);
            }
            path.lineTo(p);
        }
        painter.drawPath(path);
        painter.end();
        picture = Bitmap::fromImage(image);
    }

    static double y(double x) { return 50.0 + 35.0 * std::sin(0.9 * x); }
};

Chart& chart() {
    static Chart made;
    return made;
}

void BM_ExtractHundredSamples(benchmark::State& state) {
    Chart& c = chart();
    CurveExtractor extractor(c.picture.image(), c.k, PlotType::Linear);
    extractor.colour = makeColor(31, 119, 180);
    extractor.tolerance = kDefaultCurveTolerance;
    extractor.start =
        QPointF(std::round(c.k[0] * 5 + c.k[2]), std::round(c.k[4] * Chart::y(5) + c.k[5]));
    const std::vector<double> xs = curveXValuesByCount(0, 10, 100, PlotType::Linear);
    int found = 0;
    for ([[maybe_unused]] auto _ : state) {
        const CurveExtraction got = extractor.extract(xs);
        found = int(got.samples.size());
        benchmark::DoNotOptimize(got.samples.data());
    }
    if (found < 95) {
        state.SkipWithError(("the curve was not found: " + std::to_string(found)).c_str());
    }
    state.counters["samples"] = found;
}
BENCHMARK(BM_ExtractHundredSamples)->Unit(benchmark::kMillisecond);

void BM_MatchHighlight(benchmark::State& state) {
    Chart& c = chart();
    double tolerance = 10;
    for ([[maybe_unused]] auto _ : state) {
        // Each run another tolerance, as the user drags its value.
        const QImage mask = curveMatchMask(c.picture.image(), makeColor(31, 119, 180), clWhite,
                                           tolerance, qRgba(255, 0, 255, 128));
        benchmark::DoNotOptimize(mask.constBits());
        tolerance = tolerance >= 60 ? 10 : tolerance + 5;
    }
}
BENCHMARK(BM_MatchHighlight)->Unit(benchmark::kMillisecond);

void BM_PlainPassOverThePixels(benchmark::State& state) {
    const QImage& image = chart().picture.image();
    for ([[maybe_unused]] auto _ : state) {
        std::uint64_t sum = 0;
        const int height = image.height();
        const int bytes = 3 * image.width();
        for (int y = 0; y < height; ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < bytes; ++x) {
                sum += line[x];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainPassOverThePixels)->Unit(benchmark::kMillisecond);

// 500 filled circles 10 pixels across at sub-pixel places over the chart's
// grid and curve, none touching another.
struct Scatter {
    Bitmap picture;
    QPoint first;

    Scatter() {
        QImage image = chart().picture.image().convertToFormat(QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QColor orange(255, 127, 14);
        painter.setPen(QPen(orange, 1.0));
        painter.setBrush(orange);
        for (int n = 0; n < 500; ++n) {
            // 25 to a row, in 20 rows.
            const int column = n % 25;
            const int row = (n - column) / 25;
            const QPointF c(300 + 230.0 * column + 0.37 * double(n % 7),
                            150 + 185.0 * row + 0.29 * double(n % 5));
            painter.drawEllipse(c + QPointF(0.5, 0.5), 5.0, 5.0);
            if (n == 0) {
                first = QPoint(int(std::lround(c.x())), int(std::lround(c.y())));
            }
        }
        painter.end();
        picture = Bitmap::fromImage(image);
    }
};

void BM_FindFiveHundredMarkers(benchmark::State& state) {
    static const Scatter scatter;
    const QImage& image = scatter.picture.image();
    const CurvePick pick = pickCurve(image, scatter.first.x(), scatter.first.y());
    std::size_t found = 0;
    for ([[maybe_unused]] auto _ : state) {
        const MarkerSearch search = findMarkers(image, pick, image.rect());
        found = search.centres.size();
        benchmark::DoNotOptimize(search.centres.data());
    }
    if (found != 500) {
        state.SkipWithError(("not every marker was found: " + std::to_string(found)).c_str());
    }
    state.counters["markers"] = double(found);
}
BENCHMARK(BM_FindFiveHundredMarkers)->Unit(benchmark::kMillisecond);

}  // namespace
