/*
 * Checks axis detection end to end on charts whose true geometry is known, then two parts of the
 * label reading by themselves. Each detection case alters a common linear chart, draws it and
 * passes the picture to detectAxes(); a complete result is turned into a pixel-to-data map and
 * compared with the chart's own, while an incomplete one must give the expected message. The
 * remaining tests cover the parsing of label text into numbers and the number of threads while the
 * recogniser reads.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "analysis/axis_detector.h"
#include "analysis/text_reader.h"
#include "axis_charts.h"

using axischart::Chart;
using axischart::Style;

namespace {

// Built on first use and shared by the detection cases, so the engine is set up once per run of
// the program.
TextReader& reader() {
    static const std::unique_ptr<TextReader> r = makeTesseractReader();
    return *r;
}

// Encodes and decodes in memory, which leaves real compression noise in the picture, then returns
// to the 32-bit format that Chart::draw() produces.
QImage jpeg(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return QImage::fromData(bytes, "JPEG").convertToFormat(QImage::Format_RGB32);
}

// The largest distance over the plot area between a pixel and where the
// true map puts the data values the detected calibration gives it.
double largestMapError(const Chart& chart, const AxisDetection& d) {
    // On a log axis the map from pixels is affine in log10 of the value, not in the value itself,
    // so both the detected and the true map are compared in that space.
    const auto u = [](double v, bool log) { return log ? std::log10(v) : v; };
    // The affine map of the three points: pixel to axis-space values.
    std::array<std::array<double, 3>, 3> m{};
    std::array<double, 3> bx{};
    std::array<double, 3> by{};
    // Each calibration point gives one equation k0 * x + k1 * y + k2 = u for each axis. Three
    // points settle the three unknowns, provided that they do not lie on one line.
    for (int i = 0; i < 3; ++i) {
        m[std::size_t(i)] = {d.points[std::size_t(i)].pixel.x(), d.points[std::size_t(i)].pixel.y(), 1.0};
        bx[std::size_t(i)] = u(d.points[std::size_t(i)].dataX, chart.x.log);
        by[std::size_t(i)] = u(d.points[std::size_t(i)].dataY, chart.y.log);
    }
    // Expansion along the first row.
    const auto det3 = [](const std::array<std::array<double, 3>, 3>& a) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    // Cramer's rule: unknown c is the determinant with column c replaced by the right-hand side,
    // divided by the determinant of the untouched matrix.
    const auto solve = [&](const std::array<double, 3>& b) {
        std::array<double, 3> out{};
        const double det = det3(m);
        for (std::size_t c = 0; c < 3; ++c) {
            // A fresh copy for each column, as the replacement must not carry over to the next
            // unknown.
            auto a = m;
            for (std::size_t r = 0; r < 3; ++r) {
                a[r][c] = b[r];
            }
            out[c] = det3(a) / det;
        }
        return out;
    };
    const auto kx = solve(bx);
    const auto ky = solve(by);
    const double ux0 = u(chart.x.from, chart.x.log);
    const double ux1 = u(chart.x.to, chart.x.log);
    const double uy0 = u(chart.y.from, chart.y.log);
    const double uy1 = u(chart.y.to, chart.y.log);
    double worst = 0.0;
    // A 5 x 5 grid that includes the corners. The error is the length of a difference of affine
    // maps, which is largest at a corner of the plot, so a finer grid would find nothing worse.
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) {
            const double x = chart.left + (chart.right - chart.left) * i / 4;
            const double y = chart.top + (chart.bottom - chart.top) * j / 4;
            const double vx = kx[0] * x + kx[1] * y + kx[2];
            const double vy = ky[0] * x + ky[1] * y + ky[2];
            // Runs the detected value back through the chart's true scale to a pixel. Measuring in
            // pixels lets one limit serve linear and log axes of whatever range.
            const double tx = chart.left + (vx - ux0) / (ux1 - ux0) * (chart.right - chart.left);
            const double ty = chart.bottom - (vy - uy0) / (uy1 - uy0) * (chart.bottom - chart.top);
            worst = std::max(worst, std::hypot(tx - x, ty - y));
        }
    }
    return worst;
}

// The chart that the cases start from; a case states just what differs from it.
Chart linear() {
    Chart c;
    // Fractional on purpose of the check: draw() puts the axis line at column 80 but the tick of 0
    // at 80.3. A calibration taken from the line instead of the ticks would be 0.3 pixels out,
    // above the limit of 0.25.
    c.left = 80.3;
    c.right = 760.7;
    c.top = 30.4;
    c.bottom = 530.0;
    c.x.from = 0;
    c.x.to = 10;
    c.x.labelled = axischart::steps(0, 10, 2);
    c.x.minor = axischart::steps(1, 9, 2);
    c.y.from = 0;
    c.y.to = 100;
    c.y.labelled = axischart::steps(0, 100, 20);
    return c;
}

struct DetectCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    std::string name;
    std::function<QImage(Chart&)> make;  // draws the chart, after changing it
    bool complete;
    // Compared for complete detections alone; the incomplete cases fill it in without effect.
    PlotType plotType;
    std::string message;  // what a detection that is not complete says
};

// GoogleTest finds this through the argument's namespace, so it must stay beside DetectCase;
// otherwise a failure would print the struct's raw bytes.
void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }

class AxisDetectorCases : public ::testing::TestWithParam<DetectCase> {};

TEST_P(AxisDetectorCases, CalibratesExactlyOrSaysWhyNot) {
    const DetectCase& tc = GetParam();
    // A fresh copy for each case. `make` changes it in place, so the error below is measured
    // against the geometry that was really drawn.
    Chart chart = linear();
    const QImage picture = tc.make(chart);
    const AxisDetection d = detectAxes(picture, &reader());
    // Gathers the label texts and tick positions of both axes, so that a failure shows what the
    // reader made of the picture.
    std::string read;
    for (const DetectedAxis* a : {&d.x, &d.y}) {
        read += "[";
        for (const AxisTick& t : a->ticks) {
            read += t.text.toStdString() + "@" + std::to_string(t.position) + " ";
        }
        read += "] ";
    }
    // Stops here on a mismatch, since the calibration points are of use only when the detection is
    // complete.
    ASSERT_EQ(d.complete, tc.complete) << d.message.toStdString() << "\n" << read;
    if (!tc.complete) {
        // The wording is compared in full, so a changed message in the detector needs the same
        // change here.
        EXPECT_EQ(d.message.toStdString(), tc.message);
        return;
    }
    EXPECT_EQ(d.plotType, tc.plotType);
    const double error = largestMapError(chart, d);
    std::cout << "[ accuracy ] " << tc.name << ": largest map error " << error << " px\n";
    // On the linear() chart a quarter pixel is about 0.0037 units of X (68.04 pixels a unit) and
    // 0.05 units of Y (4.996 pixels a unit).
    EXPECT_LE(error, 0.25) << read;
}

INSTANTIATE_TEST_SUITE_P(
    Charts, AxisDetectorCases,
    ::testing::Values(
        DetectCase{"LinearTicksBetweenPixels", [](Chart& c) { return c.draw(); }, true,
                   PlotType::Linear, ""},
        DetectCase{"DecimalsUnicodeMinusSerifGrid",
                   [](Chart& c) {
                       c.x.from = -1;
                       c.x.to = 1;
                       c.x.labelled = axischart::steps(-1, 1, 0.5);
                       // The inherited minor ticks run from 1 to 9. On this range 3 would land at
                       // 80.3 + 2 x 680.4 = 1441.1, far outside the 800-pixel picture.
                       c.x.minor = {};
                       c.x.style = Style::Decimal2;
                       c.y.from = -2;
                       c.y.to = 2;
                       c.y.labelled = axischart::steps(-2, 2, 1);
                       c.y.unicodeMinus = true;
                       c.x.unicodeMinus = true;
                       c.family = QStringLiteral("DejaVu Serif");
                       c.pixelSize = 13;
                       c.grid = true;
                       return c.draw();
                   },
                   true, PlotType::Linear, ""},
        DetectCase{"ThousandsInFrameTicksInside",
                   [](Chart& c) {
                       c.y.from = 0;
                       c.y.to = 5000;
                       c.y.labelled = axischart::steps(0, 5000, 1000);
                       c.y.style = Style::Thousands;
                       c.x.from = 0;
                       c.x.to = 50;
                       c.x.labelled = axischart::steps(0, 50, 10);
                       c.x.minor = {};
                       c.frame = true;
                       // Inward ticks also bring the labels nearer, 4 pixels from the axis instead
                       // of 10.
                       c.inside = true;
                       c.pixelSize = 14;
                       return c.draw();
                   },
                   true, PlotType::Linear, ""},
        DetectCase{"LogLogSuperscriptsAndENotation",
                   [](Chart& c) {
                       // Three decades share 680.4 pixels, so the labels 10⁰ to 10³ stand 226.8
                       // pixels apart.
                       c.x = {1, 1000, true, axischart::decades(0, 3),
                              axischart::betweenDecades(0, 3), Style::Superscript, false};
                       c.y = {0.1, 1000, true, axischart::decades(-1, 3),
                              axischart::betweenDecades(-1, 3), Style::ENotation, false};
                       c.grid = true;
                       return c.draw();
                   },
                   true, PlotType::LogLog, ""},
        DetectCase{"SemiLogYPlainDecades",
                   [](Chart& c) {
                       c.x.from = 0;
                       c.x.to = 100;
                       c.x.labelled = axischart::steps(0, 100, 20);
                       c.x.minor = {};
                       // The labels are ordinary numbers, 1 to 10000, at equal distances of 124.9
                       // pixels: each step multiplies the value by ten, which is what marks the
                       // axis as logarithmic.
                       c.y = {1, 10000, true, axischart::decades(0, 4),
                              axischart::betweenDecades(0, 4), Style::Plain, false};
                       return c.draw();
                   },
                   true, PlotType::SemiLogY, ""},
        DetectCase{"SemiLogXRaisedExponents",
                   [](Chart& c) {
                       // The full-size part of each label is the same "10"; only the small raised
                       // exponent, -2 to 2, tells the labels apart.
                       c.x = {0.01, 100, true, axischart::decades(-2, 2),
                              axischart::betweenDecades(-2, 2), Style::PowerRaised, false};
                       c.y.from = 0;
                       c.y.to = 1;
                       c.y.labelled = axischart::steps(0, 1, 0.25);
                       c.y.style = Style::Decimal2;
                       // The raised exponents are drawn at seven tenths of this, rounded down to 9
                       // pixels.
                       c.pixelSize = 14;
                       return c.draw();
                   },
                   true, PlotType::SemiLogX, ""},
        DetectCase{"LargeChartBigFont",
                   [](Chart& c) {
                       // Ticks stay 6 and 3 pixels long and lines one pixel wide whatever the
                       // picture's size, so here they are small against the chart and its text.
                       c.size = {2000, 1500};
                       c.left = 160.25;
                       c.right = 1900.5;
                       c.top = 60.0;
                       c.bottom = 1350.0;
                       c.pixelSize = 20;
                       c.grid = true;
                       return c.draw();
                   },
                   true, PlotType::Linear, ""},
        // A page rendered at 300 ppi: the spaces between a label's digits
        // are several pixels wide and the labels of 100 reach past the axis.
        DetectCase{"PageAt300PpiLargeGlyphs",
                   [](Chart& c) {
                       c.size = {2000, 1500};
                       c.left = 250.0;
                       c.right = 1875.0;
                       c.top = 125.0;
                       // Rounds to row 1313 for the axis line, while the tick of 0 is centred on
                       // 1312.5, half a pixel away.
                       c.bottom = 1312.5;
                       c.pixelSize = 40;
                       c.grid = true;
                       return c.draw();
                   },
                   true, PlotType::Linear, ""},
        DetectCase{"SmallLabels",
                   [](Chart& c) {
                       // The smallest text of these cases, and it must still calibrate within the
                       // limit.
                       c.pixelSize = 9;
                       return c.draw();
                   },
                   true, PlotType::Linear, ""},
        // The dotted zeros of a small monospaced font read as 6 and 8: the
        // values do not agree with the ticks, and it says so.
        DetectCase{"SmallMonospacedLabelsMisread",
                   [](Chart& c) {
                       c.family = QStringLiteral("DejaVu Sans Mono");
                       c.pixelSize = 10;
                       return c.draw();
                   },
                   false, PlotType::Linear,
                   "Found the X axis but the labels of the Y axis do not agree with its ticks."},
        DetectCase{"NotAntialiasedOnWholePixels",
                   [](Chart& c) {
                       // The plot is 700 by 500 pixels, so X has 70 pixels a unit and Y 5: ticks
                       // fall on whole pixels, and without smoothing they are hard single lines.
                       c.left = 80;
                       c.right = 780;
                       c.top = 30;
                       c.bottom = 530;
                       c.antialiased = false;
                       return c.draw();
                   },
                   true, PlotType::Linear, ""},
        DetectCase{"AxesRunningOnPastTheCorner",
                   [](Chart& c) {
                       // Longer than the 10-pixel gap before the labels, so each axis line also
                       // runs into the 0 label of the other axis.
                       c.overhang = 20;
                       return c.draw();
                   },
                   true, PlotType::Linear, ""},
        DetectCase{"JpegQuality75",
                   [](Chart& c) {
                       c.grid = true;
                       // The noise is added after drawing, so the chart still describes the
                       // picture's true geometry.
                       return jpeg(c.draw(), 75);
                   },
                   true, PlotType::Linear, ""},
        DetectCase{"NoLabels",
                   [](Chart& c) {
                       // Axes and ticks are still drawn, which is why the message reports both
                       // axes as found.
                       c.labels = false;
                       return c.draw();
                   },
                   false, PlotType::Linear,
                   "Found both axes but no readable labels on the X axis, and no readable "
                   "labels on the Y axis."},
        DetectCase{"NoLabelsOnY",
                   [](Chart& c) {
                       c.yLabels = false;
                       return c.draw();
                   },
                   false, PlotType::Linear,
                   "Found the X axis but no readable labels on the Y axis."},
        DetectCase{"BlankPicture",
                   [](Chart&) {
                       // The chart passed in is neither drawn nor changed, as no map is compared
                       // for an incomplete detection.
                       QImage blank(400, 300, QImage::Format_RGB32);
                       blank.fill(Qt::white);
                       return blank;
                   },
                   false, PlotType::Linear,
                   "Found no axes: no long straight dark lines with tick marks."}),
    [](const ::testing::TestParamInfo<DetectCase>& info) { return info.param.name; });

// Commas followed by groups of three digits separate thousands, while "0,5" has a decimal comma. A
// minus sign may be the hyphen or U+2212, but not stand between digits as in "1-2". Text that is
// no number, or too large for a double as "1e999" is, gives no value rather than zero or infinity.
TEST(LabelNumber, ReadsTheWaysTickLabelsAreWritten) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"0.5", 0.5},     {"-2", -2.0},      {"\u22122", -2.0}, {"1,000", 1000.0},
        {"12,345,678", 12345678.0}, {"0,5", 0.5}, {"1e3", 1000.0}, {"1E+03", 1000.0},
        {"1e-1", 0.1},    {".25", 0.25},     {"", std::nullopt}, {"1-2", std::nullopt},
        {"e", std::nullopt}, {"1..2", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const auto& c : cases) {
        // Compares for exact equality, so "1e-1" must give the very double that 0.1 is, and an
        // empty result matches only nullopt.
        EXPECT_EQ(labelNumber(QString::fromUtf8(c.text)), c.value) << c.text;
    }
}

// The recogniser reads on the thread that asks: its engine starts no team
// of threads to spin beside it, which made several programs reading at
// once (a batch run in parallel) take half a minute for a second's work.
TEST(TesseractReading, StartsNoThreadsOfItsOwn) {
    // Linux lists each thread of the process as a directory here, so the number of entries is the
    // number of live threads.
    const auto threads = [] {
        return QDir(QStringLiteral("/proc/self/task"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
            .size();
    };
    // A reader of its own rather than the shared one, so that its first reading falls inside the
    // measured stretch whichever tests ran before.
    std::unique_ptr<TextReader> ocr = makeTesseractReader();
    ASSERT_NE(ocr, nullptr);
    QImage label(60, 16, QImage::Format_RGB32);
    label.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is handed to the reader.
        QPainter painter(&label);
        QFont font = painter.font();
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(label.rect(), Qt::AlignCenter, QStringLiteral("12.5"));
    }
    // Taken after the reader is made and the text drawn, so the comparison covers the readings
    // alone.
    const qsizetype before = threads();
    // Checking the text shows that recognition really ran; repeating it also catches threads that
    // start only on a later call.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ocr->readNumber(label), QStringLiteral("12.5"));
    }
    // Worker threads kept waiting between readings would still be listed and raise the count.
    EXPECT_EQ(threads(), before);
}

}  // namespace
