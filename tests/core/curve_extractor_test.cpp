#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <numbers>
#include <vector>

#include "calibration/plot_type.h"
#include "platform/bitmap.h"
#include "platform/errors.h"
#include "analysis/curve_colour.h"
#include "analysis/curve_extractor.h"
#include "core/plotted_charts.h"

namespace {

// A chart drawn from a known function under a known calibration. Pixel
// coordinates here are the calibration's: pixel (i, j) has its centre at
// (i, j), so QPainter, whose pixel centres lie at half-integers, draws at
// +0.5.
struct Chart {
    PlotType plotType = PlotType::Linear;
    MapCoefficients k{};
    std::function<double(double)> function;  // data Y of data X
    double fromX = 0.0;
    double toX = 0.0;
    QSize size;

    QPointF pixelOf(double x, double y) const {
        const double u = logX(plotType) ? std::log(x) : x;
        const double v = logY(plotType) ? std::log(y) : y;
        return {k[0] * u + k[1] * v + k[2], k[3] * u + k[4] * v + k[5]};
    }

    // The curve's centre line in pixels, a little beyond both ends so that
    // the first and last X meet the line's full width, not its end cap.
    std::vector<QPointF> centreLine() const {
        const bool lx = logX(plotType);
        const double u0 = lx ? std::log(fromX) : fromX;
        const double u1 = lx ? std::log(toX) : toX;
        const double over = 0.03 * (u1 - u0);
        std::vector<QPointF> out;
        constexpr int kSegments = 3000;
        for (int i = 0; i <= kSegments; ++i) {
            const double u = u0 - over + (u1 - u0 + 2 * over) * i / kSegments;
            const double x = lx ? std::exp(u) : u;
            out.push_back(pixelOf(x, function(x)));
        }
        return out;
    }

    QImage draw(double width, QColor colour) const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        QPainterPath path;
        const std::vector<QPointF> line = centreLine();
        path.moveTo(line.front() + QPointF(0.5, 0.5));
        for (const QPointF& p : line) {
            path.lineTo(p + QPointF(0.5, 0.5));
        }
        painter.drawPath(path);
        painter.end();
        return image;
    }
};

MapCoefficients turned(const MapCoefficients& k, double degrees, QPointF centre) {
    // Turning the picture by this angle, the X axis rising to the right.
    const double r = degrees * std::numbers::pi / 180.0;
    const double cs = std::cos(r);
    const double sn = std::sin(r);
    const auto rx = [&](double px, double py) { return cs * px + sn * py; };
    const auto ry = [&](double px, double py) { return -sn * px + cs * py; };
    const double cx = k[2] - centre.x();
    const double cy = k[5] - centre.y();
    return {rx(k[0], k[3]), rx(k[1], k[4]), rx(cx, cy) + centre.x(),
            ry(k[0], k[3]), ry(k[1], k[4]), ry(cx, cy) + centre.y()};
}

Chart linearChart() {
    Chart chart;
    chart.plotType = PlotType::Linear;
    // X 0 to 10 across 640 pixels, Y 0 to 100 up 480 pixels.
    chart.k = {64.0, 0.0, 80.0, 0.0, -4.8, 540.0};
    chart.function = [](double x) { return 50.0 + 35.0 * std::sin(0.9 * x); };
    chart.fromX = 0.0;
    chart.toX = 10.0;
    chart.size = QSize(800, 600);
    return chart;
}

Chart logLogChart() {
    Chart chart;
    chart.plotType = PlotType::LogLog;
    // X 1 to 1000 across 640 pixels, Y 0.1 to 100 up 480 pixels.
    const double decades3 = std::log(1000.0);
    chart.k = {640.0 / decades3,
               0.0,
               80.0,
               0.0,
               -480.0 / decades3,
               540.0 + 480.0 * std::log(0.1) / decades3};
    chart.function = [](double x) {
        return 0.5 + 0.3 * std::pow(x, 0.6) + 4.0 * std::exp(-x / 20.0);
    };
    chart.fromX = 1.0;
    chart.toX = 1000.0;
    chart.size = QSize(800, 600);
    return chart;
}

Chart turnedChart() {
    Chart chart = linearChart();
    chart.size = QSize(900, 760);
    chart.k = turned({64.0, 0.0, 130.0, 0.0, -4.8, 620.0}, 12.0, QPointF(450, 380));
    return chart;
}

struct AccuracyCase {
    const char* name;
    std::function<Chart()> chart;
    double width;
    QColor colour;
    bool jpeg;
};

// Antialiased curves 1 to 3 pixels wide on a linear, a log-log and a turned
// chart, as drawn and after a quality-90 JPEG round trip: each extracted
// point lies within a quarter pixel of the true curve in the median and
// within one pixel at worst, and hardly any X is lost.
TEST(CurveExtractorTest, FindsAntialiasedCurvesToAFractionOfAPixel) {
    const QColor black(0, 0, 0);
    const QColor blue(31, 119, 180);
    const QColor red(200, 30, 30);
    const std::vector<AccuracyCase> cases = {
        {"linear, 1 px", linearChart, 1.0, black, false},
        {"linear, 2 px", linearChart, 2.0, blue, false},
        {"linear, 3 px", linearChart, 3.0, red, false},
        {"linear, 1.5 px", linearChart, 1.5, blue, false},
        {"log-log, 1 px", logLogChart, 1.0, black, false},
        {"log-log, 2 px", logLogChart, 2.0, blue, false},
        {"log-log, 3 px", logLogChart, 3.0, red, false},
        {"turned 12°, 1 px", turnedChart, 1.0, black, false},
        {"turned 12°, 2 px", turnedChart, 2.0, blue, false},
        {"turned 12°, 3 px", turnedChart, 3.0, red, false},
        {"linear JPEG, 1 px", linearChart, 1.0, black, true},
        {"linear JPEG, 2 px", linearChart, 2.0, blue, true},
        {"linear JPEG, 3 px", linearChart, 3.0, red, true},
        {"log-log JPEG, 1 px", logLogChart, 1.0, black, true},
        {"log-log JPEG, 2 px", logLogChart, 2.0, blue, true},
        {"log-log JPEG, 3 px", logLogChart, 3.0, red, true},
        {"turned 12° JPEG, 1 px", turnedChart, 1.0, black, true},
        {"turned 12° JPEG, 2 px", turnedChart, 2.0, blue, true},
        {"turned 12° JPEG, 3 px", turnedChart, 3.0, red, true},
    };
    for (const AccuracyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Chart chart = c.chart();
        QImage picture = chart.draw(c.width, c.colour);
        if (c.jpeg) {
            picture = plotted::throughJpeg(picture, 90);
        } else {
            picture = Bitmap::fromImage(picture).image();
        }
        // As the user starts it: a click on the curve, its colour, paper and
        // tolerance as the pick finds them.
        const double midX = logX(chart.plotType) ? std::sqrt(chart.fromX * chart.toX)
                                                 : 0.5 * (chart.fromX + chart.toX);
        const QPointF click = chart.pixelOf(midX, chart.function(midX));
        const CurvePick pick =
            pickCurve(picture, int(std::lround(click.x())), int(std::lround(click.y())));
        ASSERT_TRUE(pick.onCurve());
        CurveExtractor extractor(picture, chart.k, chart.plotType);
        extractor.colour = pick.colour;
        extractor.paper = pick.paper;
        extractor.tolerance = pick.tolerance;
        extractor.start = QPointF(pick.at);
        const std::vector<double> xs =
            curveXValuesByCount(chart.fromX, chart.toX, 100, chart.plotType);
        const CurveExtraction got = extractor.extract(xs);

        EXPECT_LE(got.skipped, 2);
        ASSERT_EQ(got.samples.size() + std::size_t(got.skipped), xs.size());
        const std::vector<QPointF> line = chart.centreLine();
        std::vector<double> errors;
        for (const CurveSample& s : got.samples) {
            errors.push_back(plotted::distanceToLine(s.pixel, line));
            // The data values are those of the pixel position.
            const QPointF back = chart.pixelOf(s.dataX, s.dataY);
            EXPECT_NEAR(back.x(), s.pixel.x(), 1e-6);
            EXPECT_NEAR(back.y(), s.pixel.y(), 1e-6);
        }
        ASSERT_FALSE(errors.empty());
        std::sort(errors.begin(), errors.end());
        const double median = errors[errors.size() / 2];
        const double largest = errors.back();
        std::cout << "[ accuracy ] " << c.name << ": median " << median << " px, largest "
                  << largest << " px, skipped " << got.skipped << "\n";
        EXPECT_LE(median, 0.25);
        EXPECT_LE(largest, 1.0);
    }
}

// Small pictures in which data and pixels coincide (pixel X = data X,
// pixel Y = data Y), with straight lines drawn on white.
const MapCoefficients kIdentity = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0};

QImage linesPicture(const std::vector<QLineF>& lines, double width = 2.0) {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
    for (const QLineF& line : lines) {
        painter.drawLine(line.translated(0.5, 0.5));
    }
    painter.end();
    return Bitmap::fromImage(image).image();
}

CurveExtraction extractFrom(const QImage& picture, QPointF start, const std::vector<double>& xs) {
    CurveExtractor extractor(picture, kIdentity, PlotType::Linear);
    extractor.start = start;
    return extractor.extract(xs);
}

// Of two curves of one colour, the one clicked is followed, whichever it is
// and wherever along it the click falls.
TEST(CurveExtractorTest, FollowsTheCurveThatWasClicked) {
    const QImage picture = linesPicture({{-5, 40, 205, 40}, {-5, 60, 205, 60}});
    const std::vector<double> xs = curveXValuesByCount(0, 199, 50, PlotType::Linear);
    struct Case {
        QPointF start;
        double y;
    };
    for (const Case& c : {Case{{100, 61}, 60.0}, Case{{3, 39}, 40.0}, Case{{190, 41}, 40.0}}) {
        SCOPED_TRACE(c.start.x());
        const CurveExtraction got = extractFrom(picture, c.start, xs);
        EXPECT_EQ(got.skipped, 0);
        ASSERT_EQ(got.samples.size(), xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            EXPECT_EQ(got.samples[i].dataX, xs[i]);
            EXPECT_NEAR(got.samples[i].dataY, c.y, 0.05);
        }
    }
}

// Where the curve crosses another of its colour the choice is ambiguous:
// those X are skipped, and beyond the crossing the same curve is followed,
// not the other.
TEST(CurveExtractorTest, SkipsWhereCurvesCrossAndKeepsToItsOwn) {
    const QLineF rising(-5, 81.5, 205, 18.5);
    const QLineF falling(-5, 18.5, 205, 81.5);
    const QImage picture = linesPicture({rising, falling});
    const auto risingY = [&](double x) { return 81.5 + (x + 5) * (18.5 - 81.5) / 210.0; };
    const std::vector<double> xs = curveXValuesByStep(0, 199, 1, PlotType::Linear);
    const CurveExtraction got = extractFrom(picture, QPointF(20, std::round(risingY(20))), xs);
    EXPECT_GT(got.skipped, 0);
    EXPECT_LT(got.skipped, 30);
    bool beyond = false;
    for (const CurveSample& s : got.samples) {
        // Right at the crossing the two lines overlap and either is as good.
        EXPECT_NEAR(s.dataY, risingY(s.dataX), 0.75) << "at X " << s.dataX;
        beyond = beyond || s.dataX > 150;
    }
    EXPECT_TRUE(beyond);
}

// X values whose line misses the picture, or meets no curve (a gap in it),
// are skipped and counted; tracking goes on beyond the gap.
TEST(CurveExtractorTest, CountsXValuesWithoutACurveAsSkipped) {
    QImage picture = linesPicture({{-5, 50, 205, 50}});
    QPainter painter(&picture);
    painter.fillRect(QRect(80, 0, 40, 100), Qt::white);
    painter.end();
    // −10 to 209: 10 values left of the picture, 10 right of it, 40 in the gap.
    const std::vector<double> xs = curveXValuesByStep(-10, 209, 1, PlotType::Linear);
    const CurveExtraction got = extractFrom(picture, QPointF(10, 50), xs);
    EXPECT_EQ(got.skipped, 60);
    ASSERT_EQ(got.samples.size(), 160U);
    EXPECT_EQ(got.samples.front().dataX, 0.0);
    EXPECT_EQ(got.samples.back().dataX, 199.0);
    for (const CurveSample& s : got.samples) {
        EXPECT_FALSE(s.dataX >= 80 && s.dataX < 120) << s.dataX;
        EXPECT_NEAR(s.dataY, 50.0, 0.05);
    }

    // X values that are not numbers are skipped, and do not loosen the
    // tracking of the others: a run far from the curve is still refused.
    const std::vector<double> odd = {std::nan(""), 10, 11, 12};
    QImage two = picture.copy();
    QPainter far(&two);
    far.fillRect(QRect(11, 90, 1, 4), Qt::black);
    far.fillRect(QRect(11, 45, 1, 10), Qt::white);
    far.end();
    const CurveExtraction some = extractFrom(two, QPointF(10, 50), odd);
    EXPECT_EQ(some.skipped, 2);
    for (const CurveSample& s : some.samples) {
        EXPECT_NEAR(s.dataY, 50.0, 0.05) << s.dataX;
    }

    // A colour the picture does not hold: nothing is found.
    CurveExtractor red(picture, kIdentity, PlotType::Linear);
    red.colour = clRed;
    red.tolerance = 100;
    red.start = QPointF(10, 50);
    const CurveExtraction none = red.extract(xs);
    EXPECT_TRUE(none.samples.empty());
    EXPECT_EQ(none.skipped, int(xs.size()));
}

TEST(CurveExtractorTest, SpacesXValuesEvenlyInTheAxisSpace) {
    struct Case {
        const char* name;
        std::vector<double> got;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"linear by step",
         curveXValuesByStep(0, 1, 0.25, PlotType::Linear),
         {0, 0.25, 0.5, 0.75, 1}},
        {"linear by step, not reaching To X",
         curveXValuesByStep(0, 1, 0.4, PlotType::SemiLogY),
         {0, 0.4, 0.8}},
        {"linear downwards", curveXValuesByStep(3, 1, 1, PlotType::Linear), {3, 2, 1}},
        {"log by factor", curveXValuesByStep(1, 1000, 10, PlotType::LogLog), {1, 10, 100, 1000}},
        {"log downwards", curveXValuesByStep(100, 1, 10, PlotType::SemiLogX), {100, 10, 1}},
        {"linear by count", curveXValuesByCount(-1, 1, 5, PlotType::Linear), {-1, -0.5, 0, 0.5, 1}},
        {"log by count",
         curveXValuesByCount(1, 10000, 5, PlotType::LogLog),
         {1, 10, 100, 1000, 10000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.got.size(), c.expected.size());
        for (std::size_t i = 0; i < c.got.size(); ++i) {
            EXPECT_NEAR(c.got[i], c.expected[i], 1e-9 * std::max(1.0, std::abs(c.expected[i])));
        }
        // Both ends of a count are exactly those given.
    }
    EXPECT_EQ(cases[6].got.back(), 10000.0);
}

TEST(CurveExtractorTest, RefusesXValuesThatCannotBeMade) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::function<void()>> bad = {
        [] { curveXValuesByStep(0, 1, 0, PlotType::Linear); },
        [] { curveXValuesByStep(0, 1, -0.5, PlotType::Linear); },
        [=] { curveXValuesByStep(0, 1, nan, PlotType::Linear); },
        [=] { curveXValuesByStep(0, inf, 1, PlotType::Linear); },
        [] { curveXValuesByStep(0, 1, 2, PlotType::Linear); },    // one value only
        [] { curveXValuesByStep(1, 1, 1, PlotType::Linear); },    // no range
        [] { curveXValuesByStep(0, 1e9, 1, PlotType::Linear); },  // too many
        [] { curveXValuesByStep(1, 100, 1, PlotType::LogLog); },  // a factor of 1 never advances
        [] { curveXValuesByStep(0, 100, 10, PlotType::SemiLogX); },
        [] { curveXValuesByCount(-1, 100, 10, PlotType::LogLog); },
        [] { curveXValuesByCount(0, 1, 1, PlotType::Linear); },
        [] { curveXValuesByCount(0, 1, kMaxCurveSamples + 1, PlotType::Linear); },
        [=] { curveXValuesByCount(nan, 1, 10, PlotType::Linear); },
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THROW(bad[i](), GrafeltoError);
    }
}

// The highlight marks exactly the pixels within the tolerance, read from
// each layout a picture may be held in.
TEST(CurveExtractorTest, MasksThePixelsWithinTheTolerance) {
    QImage source(64, 8, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            source.setPixel(x, y, qRgb(4 * x, 32 * y, (x * y) % 256));
        }
    }
    // Rows like the one above take its answers: rows 2 and 3 repeat row 1,
    // and row 5 repeats row 4 but for its last pixel, which is the curve's.
    for (int y : {2, 3, 5}) {
        for (int x = 0; x < source.width(); ++x) {
            source.setPixel(x, y, source.pixel(x, y == 5 ? 4 : 1));
        }
    }
    source.setPixel(63, 4, qRgb(0, 255, 255));
    source.setPixel(63, 5, qRgb(100, 100, 20));
    const TColor colour = makeColor(100, 100, 20);
    const QRgb highlight = qRgba(255, 0, 255, 160);
    for (QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_BGR888, QImage::Format_RGB888,
          QImage::Format_Indexed8, QImage::Format_RGB16}) {
        SCOPED_TRACE(int(format));
        const QImage picture = source.convertToFormat(format);
        for (double tolerance : {-1.0, 0.0, 10.0, 30.0, 500.0}) {
            const QImage mask = curveMatchMask(picture, colour, clWhite, tolerance, highlight);
            const CurveColour model(colour, clWhite, tolerance);
            ASSERT_EQ(mask.size(), picture.size());
            ASSERT_EQ(mask.format(), QImage::Format_Indexed8);
            EXPECT_EQ(mask.color(1), highlight);
            EXPECT_EQ(qAlpha(mask.color(0)), 0);
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const QRgb p = picture.pixel(x, y);
                    const bool near = model.matches(p);
                    ASSERT_EQ(mask.pixelIndex(x, y), near ? 1 : 0)
                        << x << "," << y << " at " << tolerance;
                }
            }
        }
    }
}

// A click on the faint edge of an antialiased line picks the line's own
// colour and the paper around it.
TEST(CurveExtractorTest, PicksTheCurveColourNearTheClick) {
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(qRgb(250, 245, 230));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(200, 30, 30), 3.0));
    painter.drawLine(QLineF(0, 20.3, 60, 20.3));
    painter.end();
    const TColor red = makeColor(200, 30, 30);
    for (int y : {18, 20, 22}) {
        SCOPED_TRACE(y);
        const CurvePick pick = pickCurve(image, 30, y);
        EXPECT_LT(colourDistance(pick.colour, red), 12.0);
        EXPECT_EQ(pick.paper, makeColor(250, 245, 230));
    }
    const CurvePick outside = pickCurve(image, 60, 5);
    EXPECT_EQ(outside.colour, clBlack);
    EXPECT_EQ(outside.paper, clWhite);
}

}  // namespace
