#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include "analysis/axis_detector.h"
#include "analysis/curve_colour.h"
#include "analysis/curve_extractor.h"
#include "analysis/curve_finder.h"
#include "analysis/text_reader.h"
#include "plotted_charts.h"

namespace {

TextReader& reader() {
    static const std::unique_ptr<TextReader> r = makeTesseractReader();
    return *r;
}

// The chart's curve whose colour `colour` is, or a blend of it with the
// paper that covers at least half a pixel (a 1 px antialiased line seldom
// covers a pixel whole, so its darkest pixels are such blends).
int nearestCurve(const plotted::Chart& chart, TColor colour) {
    int best = -1;
    float most = 0.5F;
    for (std::size_t i = 0; i < chart.curves.size(); ++i) {
        const CurveColour blends(fromQColor(chart.curves[i].colour), clWhite, 30.0);
        const float coverage =
            blends.coverage(qRgb(colorRed(colour), colorGreen(colour), colorBlue(colour)));
        if (coverage >= most) {
            most = coverage;
            best = int(i);
        }
    }
    return best;
}

struct FindCase {
    std::string name;
    plotted::Chart chart;
    // Through a quality-75 JPEG: the curves are found by their colours, but
    // the legend's strokes lose theirs, and the extraction of the curve that
    // touches another can follow the other past where they merge, which is
    // the extractor's to mend; only the finding is held.
    bool jpeg = false;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class CurveFinderCases : public ::testing::TestWithParam<FindCase> {};

// Each curve of the chart is found once, by a colour near its own, with a
// start on it; extracted from there over the whole plot, its samples lie on
// it (median within a quarter pixel) and none on another curve.
TEST_P(CurveFinderCases, FindsEachCurveOnceAndItsSamplesStayOnIt) {
    const FindCase& tc = GetParam();
    const plotted::Chart& chart = tc.chart;
    const QImage picture = tc.jpeg ? plotted::throughJpeg(chart.draw(), 75) : chart.draw();
    const AxisDetection axes = detectAxes(picture, &reader());
    ASSERT_TRUE(axes.complete) << axes.message.toStdString();
    const std::vector<FoundCurve> found = findCurves(picture, axes.plotArea);
    ASSERT_EQ(found.size(), chart.curves.size());
    std::vector<bool> seen(chart.curves.size(), false);
    for (const FoundCurve& f : found) {
        const int curve = nearestCurve(chart, f.colour);
        ASSERT_GE(curve, 0) << "a colour of no curve: " << std::hex << f.colour;
        EXPECT_FALSE(seen[std::size_t(curve)]) << chart.curves[std::size_t(curve)].name;
        seen[std::size_t(curve)] = true;
        const std::vector<QPointF> line = chart.centreLine(chart.curves[std::size_t(curve)]);
        EXPECT_LE(plotted::distanceToLine(QPointF(f.start), line), 1.5);
        // The legend's text is found beside its stroke, and only when there
        // is a legend.
        if (tc.jpeg) {
            continue;
        }
        EXPECT_EQ(f.legendText.isEmpty(), !chart.legend) << chart.curves[std::size_t(curve)].name;

        const CurvePick pick = pickCurve(picture, f.start.x(), f.start.y());
        CurveExtractor extractor(picture, chart.coefficients(), PlotType::Linear);
        extractor.colour = pick.colour;
        extractor.paper = pick.paper;
        extractor.tolerance = pick.tolerance;
        extractor.start = QPointF(pick.at);
        const CurveExtraction got =
            extractor.extract(curveXValuesByCount(chart.fromX, chart.toX, 201, PlotType::Linear));
        ASSERT_GT(got.samples.size(), 150U) << chart.curves[std::size_t(curve)].name;
        std::vector<double> errors;
        for (const CurveSample& s : got.samples) {
            errors.push_back(plotted::distanceToLine(s.pixel, line));
            for (std::size_t other = 0; other < chart.curves.size(); ++other) {
                if (int(other) != curve) {
                    const double there =
                        plotted::distanceToLine(s.pixel, chart.centreLine(chart.curves[other]));
                    EXPECT_FALSE(there < 0.5 && errors.back() > 1.5)
                        << chart.curves[std::size_t(curve)].name << " sample on "
                        << chart.curves[other].name;
                }
            }
        }
        std::sort(errors.begin(), errors.end());
        std::cout << "[ accuracy ] " << tc.name << " " << chart.curves[std::size_t(curve)].name
                  << ": " << got.samples.size() << " samples, median " << errors[errors.size() / 2]
                  << " px, largest " << errors.back() << " px\n";
        EXPECT_LE(errors[errors.size() / 2], 0.25) << chart.curves[std::size_t(curve)].name;
    }
}

plotted::Chart withoutLegend(plotted::Chart chart) {
    chart.legend = false;
    return chart;
}

INSTANTIATE_TEST_SUITE_P(
    Charts, CurveFinderCases,
    ::testing::Values(
        FindCase{"ThreeCrossingWithLegendAndDottedGrid",
                 plotted::threeCurves(plotted::Grid::Dotted, QColor(160, 160, 160))},
        FindCase{"ThreeCrossingSolidGrid",
                 plotted::threeCurves(plotted::Grid::Solid, QColor(200, 200, 200))},
        FindCase{"ThreeCrossingNoGridNoLegend",
                 withoutLegend(plotted::threeCurves(plotted::Grid::None, QColor()))},
        FindCase{"SteepStep", plotted::steepStep()},
        FindCase{"ThreeCrossingThroughJpeg",
                 plotted::threeCurves(plotted::Grid::Dotted, QColor(160, 160, 160)), true}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return info.param.name; });

TEST(CurveFinder, FindsNothingOnAnEmptyPlot) {
    QImage blank(400, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(findCurves(blank, QRect(40, 20, 340, 250)).empty());
    EXPECT_TRUE(findCurves(blank, QRect(40, 20, 10, 10)).empty());
}

}  // namespace
