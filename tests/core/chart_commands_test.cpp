/*
 * Runs axis detection and curve finding on charts drawn in memory and checks the document they
 * leave. Each test first opens a picture in its own session, then calls the commands as the menus
 * and dialog buttons would. Calibration has to come before extraction, which turns pixels into
 * chart values. The drawn chart knows its own coefficients and curve functions, so results are
 * measured against the truth, not against saved output.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include "calibration/calibration_table.h"
#include "core/work_document_fixture.h"
#include "document/work_session.h"
#include "platform/errors.h"
#include "plotted_charts.h"

namespace {

// Google Test builds a new fixture for each test, so no calibration, table entry or curve carries
// over.
class ChartCommandsTest : public ::testing::Test {
protected:
    // The body runs once all members are built, so the address handed over is that of a finished
    // dialog.
    ChartCommandsTest() { session.calibration.attachDialog(&dialog); }

    void open(const QImage& picture) {
        session.images.showOpenedPicture(Bitmap::fromImage(picture), QStringLiteral("chart.png"));
    }
    QString cell(int col, int row) const {
        return session.document.calibrationTable.Cells(col, row);
    }

    // Declared first, so it exists before the session is built and is destroyed after it.
    ScopedDialogs dialogs;
    WorkSession session;
    FakeCalibrationDialog dialog;
};

// Detect Axes fills the table with three points and their values and opens
// the dialog; Calibrate then gives the chart's own map, and Cancel instead
// goes back to the table as it was.
TEST_F(ChartCommandsTest, DetectAxesFillsTheDialogForTheUserToConfirm) {
    const plotted::Chart chart = plotted::threeCurves(plotted::Grid::Dotted, QColor(160, 160, 160));
    open(chart.draw());
    // Set to the wrong type on purpose: the Linear check below then shows that the command itself
    // sets the type.
    session.document.setPlotType(PlotType::LogLog);
    session.charts.toolsDetectAxesExecute();
    EXPECT_TRUE(dialog.open);
    EXPECT_EQ(session.document.plotType(), PlotType::Linear);
    // Agrees with the three rows filled, as if the user had clicked three points.
    EXPECT_EQ(session.document.state.calclickNo, 3);
    for (int row = 1; row <= 3; ++row) {
        for (int col = 1; col <= 4; ++col) {
            EXPECT_FALSE(cell(col, row).isEmpty()) << col << "," << row;
        }
    }
    session.calibration.CalibrateButtonClick();
    ASSERT_TRUE(session.extraction.calibrated());
    const MapCoefficients got = session.document.calibration.coefficients();
    const MapCoefficients want = chart.coefficients();
    // The tolerance is relative above 1 and absolute below: a coefficient of 200 may be off by
    // 0.2, one of 0.01 by 0.001.
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-3 * std::max(1.0, std::abs(want[i]))) << i;
    }

    // This time a calibration exists already, and cancelling the new detection must not lose it.
    session.charts.toolsDetectAxesExecute();
    EXPECT_TRUE(dialog.open);
    session.calibration.CancelButtonClick();
    EXPECT_TRUE(session.extraction.calibrated());
}

TEST_F(ChartCommandsTest, DetectAxesSaysWhatItFoundAndChangesNothing) {
    QImage blank(400, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    open(blank);
    // A marker: had the command cleared or filled the table before giving up, the 7 would be gone.
    session.document.calibrationTable.SetCells(CalibrationTable::kDataXCol, 1, QStringLiteral("7"));
    try {
        session.charts.toolsDetectAxesExecute();
        // Reached only if nothing was thrown. An exception of another type passes the catch below
        // and fails the test too.
        FAIL() << "no notice";
    } catch (const UserNotice& notice) {
        EXPECT_EQ(notice.message(),
                  QStringLiteral("Found no axes: no long straight dark lines with tick marks."));
        EXPECT_EQ(notice.caption(), QStringLiteral("Detect Axes"));
    }
    EXPECT_FALSE(dialog.open);
    EXPECT_EQ(cell(CalibrationTable::kDataXCol, 1), QStringLiteral("7"));
}

// Detect Axes, Find Curves and their extraction: a curve for each colour,
// named after the legend, the first in the empty curve there was, all undone and redone as one
// step, and the CSV of all curves holds each curve's values.
TEST_F(ChartCommandsTest, FindCurvesExtractsEachCurveAsOneStep) {
    const plotted::Chart chart = plotted::threeCurves(plotted::Grid::Dotted, QColor(160, 160, 160));
    open(chart.draw());
    // Needs no button click afterwards, unlike the command that opens the dialog.
    session.charts.calibrateFromAxes();
    const std::vector<FoundCurve> found = session.charts.findCurves();
    ASSERT_EQ(found.size(), 3U);
    ExtractRequest settings;
    // Chooses a number of points instead of a step. Three curves of 101 points make 303, so the
    // lower bound of 280 allows for 23 missing.
    settings.byStep = false;
    settings.points = QStringLiteral("101");
    const QString report = session.charts.extractCurves(found, settings);
    // A reference, so the counts after Undo and Redo are read from the live document.
    const CurveSet& curves = session.document.curves;
    ASSERT_EQ(curves.count(), 3);
    EXPECT_EQ(report,
              QStringLiteral("3 curves extracted, %1 points").arg(curves.totalPoints()));
    EXPECT_GE(curves.totalPoints(), 280U);
    // Named after the legend.
    QStringList names;
    for (int c = 0; c < curves.count(); ++c) {
        names << curves.info(c).name;
    }
    // Sorted so that the check does not depend on the order in which the curves were found.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("line"), QStringLiteral("touching"),
                                  QStringLiteral("wave")}));
    for (int c = 0; c < curves.count(); ++c) {
        // Each curve's values follow one of the chart's functions.
        const std::vector<PointEntry>& points = curves.points(c);
        // Stops the test here on a short curve; with no points the median below would read past
        // the end.
        ASSERT_GT(points.size(), 90U);
        int best = -1;
        double bestMedian = 1e300;
        // Compares the curve with every function and keeps the one with the smallest median error
        // in Y. The median bears strays, as where curves cross: of 101 sorted errors it takes the
        // 51st, so 50 bad points cannot raise it.
        for (std::size_t f = 0; f < chart.curves.size(); ++f) {
            std::vector<double> off;
            off.reserve(points.size());
            for (const PointEntry& p : points) {
                off.push_back(std::abs(p.y.toDouble() - chart.curves[f].y(p.x.toDouble())));
            }
            std::sort(off.begin(), off.end());
            if (off[off.size() / 2] < bestMedian) {
                bestMedian = off[off.size() / 2];
                best = int(f);
            }
        }
        // A quarter of a pixel is 0.037 of Y here.
        EXPECT_LE(bestMedian, 0.037) << "curve " << c << " like " << best;
    }
    session.edits.Undo();
    EXPECT_EQ(curves.count(), 1);
    EXPECT_EQ(curves.totalPoints(), 0U);
    session.edits.Redo();
    EXPECT_EQ(curves.count(), 3);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("all.csv"));
    session.exports.FileSaveAsCsvAllAccept(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Only a lower bound, because a heading and the empty piece after the last newline can add to
    // the count.
    EXPECT_GE(lines.size(), qsizetype(curves.totalPoints()));
}

TEST_F(ChartCommandsTest, FindCurvesNeedsACalibration) {
    const plotted::Chart chart = plotted::threeCurves(plotted::Grid::None, QColor());
    open(chart.draw());
    // The axes are never calibrated here. The count below shows that the refusal leaves no points
    // behind.
    EXPECT_THROW(session.charts.extractCurves(session.charts.findCurves(), ExtractRequest{}),
                 UserNotice);
    EXPECT_EQ(session.document.curves.totalPoints(), 0U);
}

}  // namespace
