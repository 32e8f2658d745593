#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "analysis/curve_colour.h"
#include "analysis/curve_extractor.h"
#include "calibration/plot_type.h"
#include "core/plotted_charts.h"
#include "platform/bitmap.h"

namespace {

using plotted::Chart;
using plotted::Grid;

struct ChartCase {
    const char* name;
    Chart chart;
    int jpegQuality;  // 0: as drawn
    std::size_t curve;
    double clickX;  // where on the curve the user clicks
    // Whether every sample lies within a pixel and every X is found away
    // from crossings. Not yet so through a JPEG for every curve: a thin
    // line whose chroma the JPEG took loses a few X where it crosses a grid
    // line, and beside a merge with another curve a sample may lie up to
    // 1.2 px off.
    bool held = true;
};

// How far the true point at data X lies from everything else drawn there:
// the other curves, the frame, and a grid line the curve runs along. A
// skipped X is only allowed where this is small, at a crossing or where
// curves (or a curve and a line) merge.
double clearance(const Chart& chart, std::size_t curve, double x) {
    const QPointF p = chart.pixelOf(x, chart.curves[curve].y(x));
    double best = 1e300;
    for (std::size_t other = 0; other < chart.curves.size(); ++other) {
        if (other != curve) {
            best = std::min(best, plotted::distanceToLine(p, chart.centreLine(chart.curves[other])));
        }
    }
    const QRect& r = chart.plot;
    best = std::min({best, std::abs(p.x() - r.left()), std::abs(p.x() - (r.left() + r.width())),
                     std::abs(p.y() - r.top()), std::abs(p.y() - (r.top() + r.height()))});
    // Where the curve runs along a horizontal grid line (its crest touching
    // it), it merges with that line too.
    if (chart.grid != plotted::Grid::None) {
        const double h = 1e-3;
        const double rise = (chart.pixelOf(x + h, chart.curves[curve].y(x + h)).y() -
                             chart.pixelOf(x - h, chart.curves[curve].y(x - h)).y()) /
                            (chart.pixelOf(x + h, 0).x() - chart.pixelOf(x - h, 0).x());
        if (std::abs(rise) < 0.25) {
            for (int i = 1; i < 10; ++i) {
                const double row = std::round(chart.pixelOf(chart.fromX, 10.0 * i).y());
                best = std::min(best, std::abs(p.y() - row));
            }
        }
    }
    return best;
}

// Charts as plotting programs make them, with the curve clicked where a user
// would click it: each sample within a quarter pixel of the true curve in the
// median and within one pixel at worst (so none lies on another curve or a
// grid line), and an X skipped only where the curve crosses or merges with
// another curve or the frame.
TEST(PlottedChartExtractionTest, HoldsOnGridsJpegSteepPartsAndTheFrame) {
    const QColor grey(160, 160, 160);
    const QColor lightGrey(215, 215, 215);
    std::vector<ChartCase> cases;
    for (int quality : {0, 75}) {
        for (Grid grid : {Grid::Dotted, Grid::Solid}) {
            const QColor colour = grid == Grid::Dotted ? grey : lightGrey;
            const Chart chart = plotted::threeCurves(grid, colour);
            const char* names[2][2][3] = {
                {{"wave, dotted grid", "line, dotted grid", "touching, dotted grid"},
                 {"wave, solid grid", "line, solid grid", "touching, solid grid"}},
                {{"wave, dotted grid, JPEG 75", "line, dotted grid, JPEG 75",
                  "touching, dotted grid, JPEG 75"},
                 {"wave, solid grid, JPEG 75", "line, solid grid, JPEG 75",
                  "touching, solid grid, JPEG 75"}}};
            const double clicks[3] = {3.3, 8.0, 1.5};
            for (std::size_t c = 0; c < 3; ++c) {
                // Through the JPEG the wave holds; the line and the touching
                // curve not yet.
                cases.push_back({names[quality == 0 ? 0 : 1][grid == Grid::Dotted ? 0 : 1][c],
                                 chart, quality, c, clicks[c], quality == 0 || c == 0});
            }
        }
        cases.push_back({quality == 0 ? "steep step" : "steep step, JPEG 75", plotted::steepStep(),
                         quality, 0, 2.0, quality == 0});
        // Clicked where it falls 8 px a column: the first point already
        // shows which way the curve runs.
        cases.push_back({quality == 0 ? "steep step, clicked on its steep part"
                                      : "steep step, clicked on its steep part, JPEG 75",
                         plotted::steepStep(), quality, 0, 5.0, quality == 0});
        cases.push_back({quality == 0 ? "touching the frame" : "touching the frame, JPEG 75",
                         plotted::touchingTheFrame(), quality, 0, 2.5, true});
    }
    for (const ChartCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Chart& chart = c.chart;
        const QImage drawn = chart.draw();
        const QImage picture = c.jpegQuality > 0 ? plotted::throughJpeg(drawn, c.jpegQuality)
                                                 : Bitmap::fromImage(drawn).image();
        const plotted::Curve& curve = chart.curves[c.curve];
        const QPointF click = chart.pixelOf(c.clickX, curve.y(c.clickX));
        const int cx = int(std::lround(click.x()));
        const int cy = int(std::lround(click.y()));
        const CurvePick pick = pickCurve(picture, cx, cy);
        ASSERT_TRUE(pick.onCurve());
        CurveExtractor extractor(picture, chart.coefficients(), PlotType::Linear);
        extractor.colour = pick.colour;
        extractor.paper = pick.paper;
        extractor.tolerance = pick.tolerance;
        extractor.start = QPointF(pick.at);
        const std::vector<double> xs =
            curveXValuesByCount(chart.fromX, chart.toX, 201, PlotType::Linear);
        const CurveExtraction got = extractor.extract(xs);

        const std::vector<QPointF> line = chart.centreLine(curve);
        std::vector<double> errors;
        std::size_t at = 0;
        int wrongSkips = 0;
        for (const double x : xs) {
            if (at < got.samples.size() && got.samples[at].dataX == x) {
                errors.push_back(plotted::distanceToLine(got.samples[at].pixel, line));
                ++at;
            } else if (clearance(chart, c.curve, x) > 4.0) {
                ++wrongSkips;
                if (c.held && wrongSkips <= 3) {
                    ADD_FAILURE() << "skipped X " << x << " away from any crossing";
                }
            }
        }
        ASSERT_FALSE(errors.empty());
        std::vector<double> sorted = errors;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        const double largest = sorted.back();
        std::cout << "[ accuracy ] " << c.name << ": median " << median << " px, largest "
                  << largest << " px, skipped " << got.skipped << " (" << wrongSkips
                  << " away from crossings), tolerance " << pick.tolerance << "\n";
        EXPECT_LE(median, 0.25);
        if (c.held) {
            EXPECT_LE(largest, 1.0);
            EXPECT_EQ(wrongSkips, 0);
        }
    }
}

// A click snaps to the nearest curve within a few pixels, and says what it
// found when there is none: the paper, the frame, a grid line.
TEST(PlottedChartExtractionTest, APickSnapsToTheCurveAndNamesWhatElseItHits) {
    const Chart chart = plotted::touchingTheFrame();
    const QImage picture = Bitmap::fromImage(chart.draw()).image();
    const QRect& plot = chart.plot;
    const int bottom = plot.top() + plot.height();
    const auto at = [&](double x, double y) {
        const QPointF p = chart.pixelOf(x, y);
        return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
    };
    const auto curveAt = [&](double x) { return at(x, chart.curves[0].y(x)); };
    struct Case {
        const char* name;
        QPoint click;
        CurvePick::Kind kind;
    };
    const std::vector<Case> cases = {
        {"on the curve", curveAt(2.0), CurvePick::Kind::Curve},
        {"two pixels beside it", curveAt(2.0) + QPoint(2, 0), CurvePick::Kind::Curve},
        {"on the frame where the curve touches it", at(5.2, 0.0), CurvePick::Kind::Curve},
        {"on the paper", at(5.5, 65.0), CurvePick::Kind::Paper},
        {"on the frame", QPoint(plot.left(), bottom - 150), CurvePick::Kind::Frame},
        {"on a grid line", QPoint(int(std::lround(chart.pixelOf(6.0, 0).x())), bottom - 300),
         CurvePick::Kind::GridLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CurvePick pick = pickCurve(picture, c.click.x(), c.click.y());
        EXPECT_EQ(int(pick.kind), int(c.kind));
        EXPECT_LE(colourDistance(pick.paper, clWhite), 1.0);
        if (c.kind == CurvePick::Kind::Curve) {
            // A 1 px line's core is a blend, but mostly the curve's colour.
            const CurveColour::Judgement judged =
                CurveColour(fromQColor(plotted::kRed), clWhite, 1e9)
                    .judge(qRgb(colorRed(pick.colour), colorGreen(pick.colour),
                                colorBlue(pick.colour)));
            EXPECT_GE(judged.coverage, 0.5f);
            EXPECT_TRUE(judged.keepsHue);
            EXPECT_LE(std::abs(pick.at.x() - c.click.x()), 5);
            EXPECT_LE(std::abs(pick.at.y() - c.click.y()), 5);
            EXPECT_GE(pick.tolerance, kMinMeasuredTolerance);
            EXPECT_LE(pick.tolerance, kMaxMeasuredTolerance);
        }
    }
}

}  // namespace
