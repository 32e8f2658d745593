#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "calibration/calibration_model.h"
#include "calibration/calibration_table.h"
#include "calibration/plot_type.h"
#include "platform/error_report.h"
#include "platform/errors.h"
#include "platform/string_grid.h"
#include "support/test_env.h"

namespace {

// One row of the calibration table as typed: Pixel X, Pixel Y, Data X, Data Y.
struct Row {
    const char* px;
    const char* py;
    const char* dx;
    const char* dy;
};

void fill(StringGrid& grid, const std::array<Row, 3>& rows) {
    for (int r = 1; r <= 3; ++r) {
        const Row& row = rows[std::size_t(r - 1)];
        grid.SetCells(CalibrationTable::kPixelXCol, r, QString::fromLatin1(row.px));
        grid.SetCells(CalibrationTable::kPixelYCol, r, QString::fromLatin1(row.py));
        grid.SetCells(CalibrationTable::kDataXCol, r, QString::fromLatin1(row.dx));
        grid.SetCells(CalibrationTable::kDataYCol, r, QString::fromLatin1(row.dy));
    }
}

class CalibrationModelTest : public ::testing::Test {
protected:
    CalibrationModelTest() { CalibrationTable::configure(grid); }

    // A refusal comes as a UserNotice; it is shown as the error report
    // shows it, so that its text, caption and icon can be checked.
    enum class Outcome { Calibrated, Refused };
    Outcome solveGrid(PlotType type) {
        try {
            model.solve(grid, type);
            return Outcome::Calibrated;
        } catch (const UserNotice&) {
            ErrorReport::show(std::current_exception());
            return Outcome::Refused;
        }
    }

    Outcome solve(const std::array<Row, 3>& rows, PlotType type = PlotType::Linear) {
        fill(grid, rows);
        return solveGrid(type);
    }

    // A first calibration in force, so that refusals can be seen to keep it.
    void calibrateLinearExample() {
        ASSERT_EQ(
            solve(
                {{{"100", "350", "0", "0"}, {"500", "350", "10", "0"}, {"100", "50", "0", "100"}}}),
            Outcome::Calibrated);
        dialogs->clear();
    }

    void expectLinearExampleInForce() const {
        EXPECT_TRUE(model.calibrated);
        EXPECT_EQ(model.coefficients(), (MapCoefficients{40, 0, 100, 0, -3, 350}));
        EXPECT_EQ(model.thetaCaption(), QStringLiteral("q = 0"));
        EXPECT_EQ(model.phiCaption(), QStringLiteral("f = 90"));
    }

    void expectOneMessage(const QString& text, const QString& caption, MsgIcon icon) {
        ASSERT_EQ(dialogs->messages.size(), 1u) << dialogs->messageTexts().join(u'|').toStdString();
        EXPECT_EQ(dialogs->messages[0].text, text);
        EXPECT_EQ(dialogs->messages[0].caption, caption);
        EXPECT_EQ(dialogs->messages[0].buttons, MsgButtons::OK);
        EXPECT_EQ(dialogs->messages[0].icon, icon);
    }

    ScopedDialogs dialogs;
    StringGrid grid{CalibrationTable::kColCount, CalibrationTable::kRowCount};
    CalibrationModel model;
};

// --- Worked examples ---------------------------------------------------------

struct Mapped {
    int X;
    int Y;
    double x;
    double y;
};

struct Example {
    const char* name;
    PlotType type;
    std::array<Row, 3> rows;
    MapCoefficients coefficients;
    const char* theta;
    const char* phi;
    std::array<Mapped, 2> mapped;
};

const Example kExamples[] = {
    {"linear",
     PlotType::Linear,
     {{{"100", "350", "0", "0"}, {"500", "350", "10", "0"}, {"100", "50", "0", "100"}}},
     {40, 0, 100, 0, -3, 350},
     "q = 0",
     "f = 90",
     {{{300, 200, 5, 50}, {100, 350, 0, 0}}}},
    {"semi-log Y",
     PlotType::SemiLogY,
     {{{"100", "350", "0", "1"}, {"500", "350", "10", "1"}, {"100", "50", "0", "1000"}}},
     {40, 0, 100, 0, -300 / std::log(1000.0), 350},
     "q = 0",
     "f = 90",
     {{{300, 200, 5, std::sqrt(1000.0)}, {100, 50, 0, 1000}}}},
    {"tilted axes",
     PlotType::Linear,
     {{{"100", "300", "0", "0"}, {"300", "200", "10", "0"}, {"50", "200", "0", "10"}}},
     {20, -5, 100, -10, -10, 300},
     "q = 26.6",
     "f = 90",
     {{{300, 200, 10, 0}, {50, 200, 0, 10}}}},
    // Turned by 90°: the data X axis runs straight up, so a is zero and x
    // cannot come from the first equation of the map.
    {"turned by 90 degrees",
     PlotType::Linear,
     {{{"100", "300", "0", "0"}, {"100", "100", "10", "0"}, {"300", "300", "0", "10"}}},
     {0, 20, 100, -20, 0, 300},
     "q = 90",
     "f = -90",
     {{{300, 100, 10, 10}, {200, 200, 5, 5}}}},
    // Turned by 90° with a log axis: the logarithms leave the coefficient a
    // a rounding error away from zero, and it must not be divided by.
    {"turned by 90 degrees, semi-log Y",
     PlotType::SemiLogY,
     {{{"100", "400", "0", "10"}, {"100", "100", "10", "10"}, {"400", "400", "0", "100"}}},
     {0, 300 / std::log(10.0), -200, -30, 0, 400},
     "q = 90",
     "f = -90",
     {{{100, 100, 10, 10}, {100, 250, 5, 10}}}},
    {"turned by 90 degrees, log-log",
     PlotType::LogLog,
     {{{"100", "400", "1", "10"}, {"100", "100", "1000", "10"}, {"400", "400", "1", "100"}}},
     {0, 300 / std::log(10.0), -200, -100 / std::log(10.0), 0, 400},
     "q = 90",
     "f = -90",
     {{{100, 100, 1000, 10}, {250, 250, std::sqrt(1000.0), std::sqrt(1000.0)}}}},
    {"log-log",
     PlotType::LogLog,
     {{{"0", "400", "1", "10"}, {"400", "400", "10000", "10"}, {"0", "0", "1", "1000"}}},
     {400 / std::log(10000.0), 0, 0, 0, -400 / std::log(100.0),
      400 + 400 * std::log(10.0) / std::log(100.0)},
     // The logarithms leave d a rounding error away from zero, so θ shows
     // as a tiny number rather than 0; the captions are not checked here.
     nullptr,
     nullptr,
     {{{200, 200, 100, 100}, {300, 400, 1000, 10}}}},
};

TEST_F(CalibrationModelTest, WorkedExamplesSolveMapAndCaption) {
    for (const Example& ex : kExamples) {
        SCOPED_TRACE(ex.name);
        model = CalibrationModel();
        ASSERT_EQ(solve(ex.rows, ex.type), Outcome::Calibrated);
        EXPECT_TRUE(dialogs->messages.empty());
        EXPECT_TRUE(model.calibrated);
        EXPECT_FALSE(model.collinear);
        const MapCoefficients got = model.coefficients();
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_NEAR(got[i], ex.coefficients[i], 1e-9) << "coefficient " << char('a' + i);
        }
        if (ex.theta != nullptr) {
            EXPECT_EQ(model.thetaCaption(), QString::fromUtf8(ex.theta));
            EXPECT_EQ(model.phiCaption(), QString::fromUtf8(ex.phi));
        }
        for (const Mapped& m : ex.mapped) {
            const PixelData p = pixelToData(got, ex.type, m.X, m.Y);
            EXPECT_TRUE(p.finite());
            EXPECT_NEAR(p.x, m.x, 1e-9 * std::max(1.0, std::abs(m.x))) << m.X << "," << m.Y;
            EXPECT_NEAR(p.y, m.y, 1e-9 * std::max(1.0, std::abs(m.y))) << m.X << "," << m.Y;
        }
    }
}

TEST_F(CalibrationModelTest, LinearExampleKeepsItsWorkingValues) {
    calibrateLinearExample();
    EXPECT_EQ(model.determinant, 1000.0);
    // The numerator of f, the coefficient computed last.
    EXPECT_EQ(model.numerator, 350000.0);
    EXPECT_EQ(model.pixelX, (std::array<double, 4>{0, 100, 500, 100}));
    EXPECT_EQ(model.dataY, (std::array<double, 4>{0, 0, 0, 100}));
    EXPECT_EQ(model.theta, 0.0);
    EXPECT_DOUBLE_EQ(model.phi, std::numbers::pi / 2);

    const PixelData p = pixelToData(model.coefficients(), PlotType::Linear, 300, 200);
    EXPECT_EQ(p.numerator, -6000.0);
    EXPECT_EQ(p.determinant, -120.0);
}

// --- Turned charts ---------------------------------------------------------------

// The data values of the three reference points (origin, a point on the X axis,
// a point on the Y axis) for each plot type. None is a power of e, so the
// logarithms leave rounding errors where exact zeros would be expected.
struct ChartData {
    const char* name;
    PlotType type;
    std::array<std::array<const char*, 2>, 3> values;
};

const ChartData kChartData[] = {
    {"linear", PlotType::Linear, {{{"0.1", "0.2"}, {"10.1", "0.2"}, {"0.1", "10.2"}}}},
    {"semi-log X", PlotType::SemiLogX, {{{"2", "0.5"}, {"2000", "0.5"}, {"2", "100.5"}}}},
    {"semi-log Y", PlotType::SemiLogY, {{{"0", "10"}, {"10", "10"}, {"0", "100"}}}},
    {"log-log", PlotType::LogLog, {{{"1", "10"}, {"1000", "10"}, {"1", "100"}}}},
};

// Every plot type on a chart turned by each angle (counter-clockwise on the
// screen), with the Y axis on either side of the X axis: the reference pixels
// map to their data values, and pixels all over the picture map to data values
// that the map sends back to the same pixel.
TEST_F(CalibrationModelTest, TurnedChartsMapPixelsToDataAndBack) {
    const double degrees[] = {0, 90, 180, 270, 1, 30, 89.9, 137.5, 180.2, 251, 333.3};
    for (const ChartData& chart : kChartData) {
        for (const double turn : degrees) {
            for (const bool mirrored : {false, true}) {
                SCOPED_TRACE(testing::Message() << chart.name << ", turned " << turn
                                                << (mirrored ? "°, mirrored" : "°"));
                const double t = turn * std::numbers::pi / 180;
                // The X axis runs along (cos t, −sin t) in the picture, whose Y
                // grows downwards; the Y axis at right angles to it.
                const double side = mirrored ? -1.0 : 1.0;
                const double ox = 500, oy = 400;
                const std::array<std::array<long, 2>, 3> pixels{{
                    {std::lround(ox), std::lround(oy)},
                    {std::lround(ox + 300 * std::cos(t)), std::lround(oy - 300 * std::sin(t))},
                    {std::lround(ox - side * 250 * std::sin(t)),
                     std::lround(oy - side * 250 * std::cos(t))},
                }};
                for (int r = 1; r <= 3; ++r) {
                    const auto& p = pixels[std::size_t(r - 1)];
                    const auto& v = chart.values[std::size_t(r - 1)];
                    grid.SetCells(CalibrationTable::kPixelXCol, r, QString::number(p[0]));
                    grid.SetCells(CalibrationTable::kPixelYCol, r, QString::number(p[1]));
                    grid.SetCells(CalibrationTable::kDataXCol, r, QString::fromLatin1(v[0]));
                    grid.SetCells(CalibrationTable::kDataYCol, r, QString::fromLatin1(v[1]));
                }
                model = CalibrationModel();
                ASSERT_EQ(solveGrid(chart.type), Outcome::Calibrated);
                const MapCoefficients k = model.coefficients();

                for (std::size_t i = 0; i < 3; ++i) {
                    const PixelData got =
                        pixelToData(k, chart.type, int(pixels[i][0]), int(pixels[i][1]));
                    const double x = std::strtod(chart.values[i][0], nullptr);
                    const double y = std::strtod(chart.values[i][1], nullptr);
                    EXPECT_NEAR(got.x, x, 1e-11 * std::max(1.0, std::abs(x))) << "point " << i + 1;
                    EXPECT_NEAR(got.y, y, 1e-11 * std::max(1.0, std::abs(y))) << "point " << i + 1;
                }
                // The worst round trip over the picture, in pixels; NaN counts
                // as worse than anything.
                double worst = 0;
                int worstX = 0, worstY = 0;
                for (int X = 0; X <= 1000; X += 125) {
                    for (int Y = 0; Y <= 800; Y += 100) {
                        const PixelData got = pixelToData(k, chart.type, X, Y);
                        const double x = logX(chart.type) ? std::log(got.x) : got.x;
                        const double y = logY(chart.type) ? std::log(got.y) : got.y;
                        const double error = std::max(std::abs(k[0] * x + k[1] * y + k[2] - X),
                                                      std::abs(k[3] * x + k[4] * y + k[5] - Y));
                        if (!(error <= worst)) {
                            worst = std::isnan(error) ? INFINITY : error;
                            worstX = X;
                            worstY = Y;
                        }
                    }
                }
                EXPECT_LE(worst, 1e-9) << "at pixel " << worstX << "," << worstY;
            }
        }
    }
}

// --- Refusals -----------------------------------------------------------------

TEST_F(CalibrationModelTest, PointsOnOneLineAreRefused) {
    const struct {
        const char* name;
        PlotType type;
        std::array<Row, 3> rows;
    } cases[] = {
        {"diagonal in data",
         PlotType::Linear,
         {{{"100", "350", "0", "0"}, {"500", "350", "1", "1"}, {"100", "50", "2", "2"}}}},
        {"vertical in data",
         PlotType::Linear,
         {{{"100", "350", "5", "0"}, {"500", "350", "5", "1"}, {"100", "50", "5", "3"}}}},
        {"one pixel line",
         PlotType::Linear,
         {{{"100", "100", "0", "0"}, {"200", "200", "10", "0"}, {"300", "300", "0", "10"}}}},
        {"one pixel column",
         PlotType::Linear,
         {{{"100", "100", "0", "0"}, {"100", "200", "10", "0"}, {"100", "300", "0", "10"}}}},
        // The slope 29/7 is rounded, so the line through points 1 and 2 misses
        // point 3 by a rounding error, although (84, 348) is exactly 12 × (7, 29).
        {"one pixel line that the rounded slope misses",
         PlotType::Linear,
         {{{"634", "51", "0", "0"}, {"641", "80", "10", "0"}, {"718", "399", "0", "10"}}}},
        // On one line only after the logarithms: ln 20 − ln 2 = ln 10, rounded.
        {"one line in log-log data",
         PlotType::LogLog,
         {{{"100", "350", "2", "3"}, {"500", "350", "20", "30"}, {"100", "50", "200", "300"}}}},
        {"one line in semi-log X data",
         PlotType::SemiLogX,
         {{{"100", "350", "3", "0.5"}, {"500", "350", "30", "1"}, {"100", "50", "300", "1.5"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model = CalibrationModel();
        calibrateLinearExample();
        EXPECT_EQ(solve(c.rows, c.type), Outcome::Refused);
        expectOneMessage(
            QStringLiteral("You cannot calibrate with all 3 points along the same line."),
            QStringLiteral("Calibration Error"), MsgIcon::Exclamation);
        EXPECT_TRUE(model.collinear);
        expectLinearExampleInForce();
        dialogs->clear();
    }
}

TEST_F(CalibrationModelTest, TwoPointsSharingDataXPassTheLineTest) {
    // 5, 5, 7: only points 1 and 2 lie on a vertical line.
    EXPECT_EQ(
        solve({{{"100", "350", "5", "0"}, {"100", "50", "5", "1"}, {"500", "350", "7", "0"}}}),
        Outcome::Calibrated);
    EXPECT_FALSE(model.collinear);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(CalibrationModelTest, IncompleteGridIsRefused) {
    calibrateLinearExample();
    grid.SetCells(CalibrationTable::kDataYCol, 2, QString());
    EXPECT_EQ(solveGrid(PlotType::Linear), Outcome::Refused);
    expectOneMessage(QStringLiteral("Calibration grid is incomplete"), QStringLiteral("Oops !"),
                     MsgIcon::Exclamation);
    expectLinearExampleInForce();
}

TEST_F(CalibrationModelTest, LogAxesRefuseValuesThatAreNotPositive) {
    const QString xMessage =
        QStringLiteral("X-axis data must be positive for a semi-log X-Axis plot!");
    const QString yMessage =
        QStringLiteral("Y axis data must be positive for a semi-log Y-Axis plot!");
    const QString xyMessage =
        QStringLiteral("X & Y axis data must be positive for a log-log plot!");
    const struct {
        const char* name;
        PlotType type;
        std::array<Row, 3> rows;
        QString message;
    } cases[] = {
        // Rows are checked as they are read: an incomplete row 1 does not
        // turn the bad row 2 into an incomplete-grid message.
        {"semi-log X, incomplete row 1 then -1",
         PlotType::SemiLogX,
         {{{"100", "350", "", "1"}, {"500", "350", "-1", "1"}, {"100", "50", "1", "100"}}},
         xMessage},
        {"semi-log X, zero",
         PlotType::SemiLogX,
         {{{"100", "350", "1", "0"}, {"500", "350", "10", "0"}, {"100", "50", "0", "100"}}},
         xMessage},
        {"semi-log Y, zero",
         PlotType::SemiLogY,
         {{{"100", "350", "0", "1"}, {"500", "350", "10", "0"}, {"100", "50", "0", "100"}}},
         yMessage},
        {"log-log, data Y negative",
         PlotType::LogLog,
         {{{"100", "350", "1", "1"}, {"500", "350", "10", "1"}, {"100", "50", "1", "-100"}}},
         xyMessage},
        {"log-log, data X zero",
         PlotType::LogLog,
         {{{"100", "350", "0", "1"}, {"500", "350", "10", "1"}, {"100", "50", "1", "100"}}},
         xyMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model = CalibrationModel();
        calibrateLinearExample();
        EXPECT_EQ(solve(c.rows, c.type), Outcome::Refused);
        expectOneMessage(c.message, QStringLiteral("Error"), MsgIcon::Exclamation);
        expectLinearExampleInForce();
        dialogs->clear();
    }
}

TEST_F(CalibrationModelTest, ACellThatIsNotANumberEndsTheSolveAtThatCell) {
    calibrateLinearExample();
    fill(grid, {{{"100", "350", "0", "0"}, {"7", "8", "1,5", "0"}, {"100", "50", "0", "100"}}});
    try {
        model.solve(grid, PlotType::Linear);
        FAIL() << "no error";
    } catch (const GrafeltoError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'1,5' is not a valid floating point value"));
    }
    // The cells before the bad one are stored; the map in force is not touched.
    EXPECT_EQ(model.pixelX[2], 7.0);
    EXPECT_EQ(model.pixelY[2], 8.0);
    expectLinearExampleInForce();
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(CalibrationModelTest, AZeroDeterminantFailsWithTheArithmeticError) {
    // Points 1 and 2 share their data values; point 3 is off their data X,
    // so the line tests pass and D comes out exactly zero.
    const struct {
        const char* name;
        std::array<Row, 3> rows;
        QString error;
    } cases[] = {
        {"numerator not zero",
         {{{"100", "100", "0", "0"}, {"200", "100", "0", "0"}, {"300", "50", "1", "1"}}},
         kFloatDivisionByZero},
        // P1 = P2 makes the numerator of a zero as well.
        {"numerator zero",
         {{{"100", "100", "0", "0"}, {"100", "200", "0", "0"}, {"300", "50", "1", "1"}}},
         kFloatInvalidOperation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model = CalibrationModel();
        calibrateLinearExample();
        fill(grid, c.rows);
        try {
            model.solve(grid, PlotType::Linear);
            FAIL() << "no error";
        } catch (const GrafeltoError& e) {
            EXPECT_EQ(e.message(), c.error);
        }
        EXPECT_EQ(model.determinant, 0.0);
        expectLinearExampleInForce();
        EXPECT_TRUE(dialogs->messages.empty());
    }
}

TEST_F(CalibrationModelTest, MapsThatCannotBeInvertedOrAreNotFiniteAreRefused) {
    const QString samePixel =
        QStringLiteral("These reference points cannot be used: two of them lie on the same pixel, "
                       "or all three lie "
                       "almost on one line. Please place the points apart from each other.");
    const QString dataTooClose = QStringLiteral(
        "These data values cannot be used: two of the points have the same values, or the values "
        "differ too little for their size. Please check the values in the calibration grid.");
    const QString notFinite = QStringLiteral(
        "The calibration cannot be solved with these values: the numbers are too large or too "
        "small. Please check the values in the calibration grid.");
    const struct {
        const char* name;
        PlotType type;
        std::array<Row, 3> rows;
        QString message;
    } cases[] = {
        // The pixel test sees points 1 and 2 as a vertical line with point 3
        // off it, yet the map sends two data points to one pixel.
        {"points 1 and 2 on one pixel",
         PlotType::Linear,
         {{{"100", "100", "0", "0"}, {"100", "100", "10", "0"}, {"300", "50", "0", "10"}}},
         samePixel},
        // A double click: w comes out as rounding noise (about −6e−14), not 0.
        {"points 1 and 2 on one pixel, w not exactly zero",
         PlotType::Linear,
         {{{"100", "200", "0", "0"}, {"100", "200", "1", "3"}, {"300", "50", "7", "2"}}},
         samePixel},
        // D is a rounding error (about 7e-18) instead of zero; the pixels
        // are not to blame.
        {"points 1 and 2 with the same data values",
         PlotType::Linear,
         {{{"100", "350", "0.1", "0.1"},
           {"500", "350", "0.1", "0.1"},
           {"100", "50", "0.7", "1.1"}}},
         dataTooClose},
        // Seven digits shared by every value: D is the difference of products
        // near 1e14 and keeps none of its digits.
        {"data values that differ in the eighth digit",
         PlotType::Linear,
         {{{"100", "350", "10000000.1", "10000000.1"},
           {"500", "350", "10000001.1", "10000000.1"},
           {"100", "50", "10000000.1", "10000001.1"}}},
         dataTooClose},
        {"1e200 overflows D to infinity",
         PlotType::Linear,
         {{{"100", "350", "0", "0"}, {"500", "350", "1e200", "0"}, {"100", "50", "0", "1e200"}}},
         notFinite},
        // inf − inf: a NaN that an equality test with zero lets through.
        {"1e200 makes D not a number",
         PlotType::Linear,
         {{{"100", "350", "1e200", "1e200"},
           {"500", "350", "2e200", "1e200"},
           {"100", "50", "1e200", "2e200"}}},
         notFinite},
        // a is about 4e-168: its square underflows and the angle becomes 0/0.
        {"a data range so wide the angle underflows",
         PlotType::Linear,
         {{{"100", "350", "0", "0"}, {"500", "350", "1e170", "0"}, {"100", "50", "0", "100"}}},
         notFinite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model = CalibrationModel();
        calibrateLinearExample();
        EXPECT_EQ(solve(c.rows, c.type), Outcome::Refused);
        expectOneMessage(c.message, QStringLiteral("Calibration Error"), MsgIcon::Exclamation);
        EXPECT_FALSE(model.collinear);
        expectLinearExampleInForce();
        EXPECT_DOUBLE_EQ(model.phi, std::numbers::pi / 2);
        dialogs->clear();
    }
}

TEST_F(CalibrationModelTest, ASecondFailingSolveKeepsTheFirst) {
    calibrateLinearExample();
    EXPECT_EQ(
        solve({{{"100", "350", "0", "0"}, {"500", "350", "1", "1"}, {"100", "50", "2", "2"}}}),
        Outcome::Refused);
    expectLinearExampleInForce();
    // The table is solved again from what it holds now.
    EXPECT_EQ(
        solve({{{"100", "300", "0", "0"}, {"300", "200", "10", "0"}, {"50", "200", "0", "10"}}}),
        Outcome::Calibrated);
    EXPECT_EQ(model.thetaCaption(), QStringLiteral("q = 26.6"));
}

// --- The inverse map ------------------------------------------------------------

TEST(PixelToData, GivesNoFiniteValueWhereADataValueOverflows) {
    // Log-log with ten decades per pixel: 400 pixels on, e^x overflows.
    const double perPixel = 10 * std::log(10.0);
    const MapCoefficients k{1 / perPixel, 0, 0, 0, -1 / perPixel, 0};
    EXPECT_TRUE(pixelToData(k, PlotType::LogLog, 10, -10).finite());
    EXPECT_FALSE(pixelToData(k, PlotType::LogLog, 400, 0).finite());
    EXPECT_FALSE(pixelToData(k, PlotType::SemiLogY, 0, -400).finite());
    EXPECT_TRUE(pixelToData(k, PlotType::SemiLogX, 0, -400).finite());
    // A map that cannot be inverted gives nothing usable either.
    EXPECT_FALSE(pixelToData(MapCoefficients{0, 0, 1, 0, 0, 1}, PlotType::Linear, 3, 4).finite());
}

}  // namespace
