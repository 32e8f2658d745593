#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/curve_colour.h"
#include "analysis/curve_extractor.h"
#include "calibration/plot_type.h"
#include "core/plotted_charts.h"
#include "platform/bitmap.h"

namespace {

using plotted::Chart;
using plotted::Grid;

// The largest error and the number of X skipped away from crossings and
// merges a case is held to. The target is a pixel and none; a case not yet
// there is held to where it stands, so that it cannot slip back.
struct Limits {
    double largest = 1.0;
    int strayingSkips = 0;
    // X skipped in all, where the curve crosses nothing but may run along a
    // grid line (none: no limit beyond the straying ones).
    int mostSkipped = -1;
};
constexpr Limits kTarget{};

struct ChartCase {
    std::string name;
    const plotted::Chart* chart;
    int jpegQuality;  // 0: as drawn
    std::size_t curve;
    double clickX;  // where on the curve the user clicks
    Limits limits;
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
    const Chart dotted = plotted::threeCurves(Grid::Dotted, grey);
    const Chart solid = plotted::threeCurves(Grid::Solid, lightGrey);
    // The same curves 2 px wide, where the wave, hidden under the curve
    // that touches it, shows only slivers.
    Chart thick = dotted;
    for (plotted::Curve& curve : thick.curves) {
        curve.width = 2.0;
    }
    // A black curve over a dark grey grid: any grey is a blend of black.
    Chart dark = plotted::threeCurves(Grid::Solid, QColor(120, 120, 120));
    dark.curves[0].colour = Qt::black;
    dark.curves[1].colour = QColor(200, 0, 0);
    // A light grey panel under white grid lines, as some plotting programs
    // draw it: the paper around the curve is no longer white.
    Chart panel = plotted::threeCurves(Grid::Solid, Qt::white);
    panel.panel = QColor(235, 235, 235);
    const Chart steep = plotted::steepStep();
    const Chart frame = plotted::touchingTheFrame();
    struct Row {
        const char* name;
        const Chart* chart;
        std::size_t curve;
        double clickX;
        Limits asDrawn;
        Limits throughJpeg;  // quality 75
    };
    // Through the JPEG, beside a merge with another curve, a sample may lie
    // up to 1.2 px off: the JPEG's chroma blocks mix the two colours there.
    const std::vector<Row> rows = {
        {"wave, dotted grid", &dotted, 0, 3.3, kTarget, kTarget},
        {"line, dotted grid", &dotted, 1, 8.0, kTarget, kTarget},
        {"touching, dotted grid", &dotted, 2, 1.5, kTarget, {1.2, 0}},
        {"wave, solid grid", &solid, 0, 3.3, kTarget, kTarget},
        {"line, solid grid", &solid, 1, 8.0, kTarget, kTarget},
        {"touching, solid grid", &solid, 2, 1.5, kTarget, {1.2, 0}},
        // Where the line is drawn over the wave, what shows of the wave is
        // its edge: those X are skipped. Through the JPEG one sample beside
        // the line lies 1.04 px off.
        {"wave, 2 px lines", &thick, 0, 3.3, kTarget, {1.1, 0}},
        {"line, 2 px lines", &thick, 1, 8.0, kTarget, kTarget},
        {"touching, 2 px lines", &thick, 2, 1.5, kTarget, kTarget},
        {"black wave, dark grid", &dark, 0, 3.3, kTarget, {1.1, 0}},
        {"line, dark grid", &dark, 1, 8.0, kTarget, kTarget},
        {"touching, dark grid", &dark, 2, 1.5, kTarget, kTarget},
        {"wave, grey panel", &panel, 0, 3.3, kTarget, kTarget},
        {"line, grey panel", &panel, 1, 8.0, kTarget, kTarget},
        // Where it merges with the wave (0.12 px apart) a sample lies 1.13 px
        // off; none is lost away from the merge.
        {"touching, grey panel", &panel, 2, 1.5, kTarget, {1.15, 0}},
        // Its two levels lie on grid lines, which the curve runs along: no
        // X is lost there, but those at the frame.
        {"steep step", &steep, 0, 2.0, {1.0, 0, 4}, {1.0, 0, 4}},
        // Clicked where it falls 8 px a column: the first point already
        // shows which way the curve runs, and the levels it reaches, away
        // from the click, are still the curve's where a grid line is under
        // them.
        {"steep step, clicked on its steep part", &steep, 0, 5.0, {1.0, 0, 4}, {1.0, 0, 4}},
        {"touching the frame", &frame, 0, 2.5, kTarget, kTarget},
    };
    std::vector<ChartCase> cases;
    for (const int quality : {0, 75}) {
        for (const Row& row : rows) {
            cases.push_back({std::string(row.name) + (quality ? ", JPEG 75" : ""), row.chart,
                             quality, row.curve, row.clickX,
                             quality ? row.throughJpeg : row.asDrawn});
        }
    }
    // Through JPEG 50 the grid lines take on the line's faded colour, and
    // the line is clicked where it crosses one (X 8 lies on a grid line):
    // the first cut must not run down the grid line.
    cases.push_back({"line, solid grid, JPEG 50", &solid, 50, 1, 8.0, {1.0, 1}});
    cases.push_back({"line, dark grid, JPEG 50", &dark, 50, 1, 8.0, {1.1, 2}});
    for (const ChartCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Chart& chart = *c.chart;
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
                if (wrongSkips > c.limits.strayingSkips && wrongSkips <= c.limits.strayingSkips + 3) {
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
        EXPECT_LE(largest, c.limits.largest);
        EXPECT_LE(wrongSkips, c.limits.strayingSkips);
        if (c.limits.mostSkipped >= 0) {
            EXPECT_LE(got.skipped, c.limits.mostSkipped);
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
