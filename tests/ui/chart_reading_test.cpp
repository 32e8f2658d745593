// Detect Axes and Find Curves from the Tools menu, as a user works them.
#include <QAction>
#include <QPushButton>
#include <QTest>

#include "app/form1.h"
#include "calibration/calibrate_form.h"
#include "calibration/calibration_table.h"
#include "core/plotted_charts.h"
#include "support/work_fixture.h"

namespace {

using ChartReadingTest = WorkTest;

// Follows the whole chain: detection fills the calibration table, the user confirms with
// Calibrate, and only then can curves be searched for. Find Curves is disabled up to that point
// because the picture alone gives no scale.
TEST_F(ChartReadingTest, DetectAxesThenFindCurvesDigitizesTheChart) {
    const plotted::Chart chart = plotted::threeCurves(plotted::Grid::Dotted, QColor(160, 160, 160));
    EXPECT_EQ(form().toolsDetectAxes->text(), QStringLiteral("Detect &Axes"));
    EXPECT_EQ(form().toolsDetectAxes->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    EXPECT_EQ(form().toolsFindCurves->text(), QStringLiteral("&Find Curves"));
    openChart(writeChart(QStringLiteral("three.bmp"), chart.draw()));
    ASSERT_TRUE(form().toolsDetectAxes->isEnabled());
    EXPECT_FALSE(form().toolsFindCurves->isEnabled());

    form().toolsDetectAxes->trigger();
    ASSERT_TRUE(dialog().isVisible());
    // Detection enters the reference points but does not solve: rows 1 and 2 carry X from 0 to 10,
    // row 3 the Y value 100, and the dialog stays open for the user to check them.
    const StringGrid& table = form().document.calibrationTable;
    EXPECT_EQ(table.Cells(CalibrationTable::kDataXCol, 1), QStringLiteral("0"));
    EXPECT_EQ(table.Cells(CalibrationTable::kDataXCol, 2), QStringLiteral("10"));
    EXPECT_EQ(table.Cells(CalibrationTable::kDataYCol, 3), QStringLiteral("100"));
    QTest::mouseClick(dialog().CalibrateButton, Qt::LeftButton);
    ASSERT_TRUE(session().getBool(QStringLiteral("calibrated")));
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_TRUE(form().toolsFindCurves->isEnabled());

    // The user unticks the second colour found.
    dialogs->fillForm({QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")});
    form().toolsFindCurves->trigger();
    ASSERT_FALSE(dialogs->formRequests.empty());
    const TextFormRequest& asked = dialogs->formRequests.back();
    EXPECT_EQ(asked.title, QStringLiteral("Find Curves"));
    EXPECT_EQ(asked.okText, QStringLiteral("Extract"));
    ASSERT_EQ(asked.checks.size(), 3);
    // Each colour under its legend's name, the plot's share it crosses.
    QStringList offered = asked.checks;
    // Each entry reads like "wave, across ...", so the part before the first comma is the name.
    // The names are sorted because the test does not fix the order in which colours are found.
    for (QString& check : offered) {
        check = check.section(u',', 0, 0);
    }
    offered.sort();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("line"), QStringLiteral("touching"),
                                    QStringLiteral("wave")}));
    EXPECT_TRUE(asked.checks[0].contains(QStringLiteral(", across ")));
    EXPECT_EQ(asked.checkColours.size(), 3U);
    // Three colours less the unticked one. The empty curve that was there before does not count as
    // a third.
    EXPECT_EQ(form().document.curves.count(), 2);
    EXPECT_GT(form().document.curves.totalPoints(), 150U);

    // One undo takes back the whole extraction, both curves and their points, and leaves the
    // single empty curve.
    form().editUndo->trigger();
    EXPECT_EQ(form().document.curves.count(), 1);
    EXPECT_EQ(form().document.curves.totalPoints(), 0U);
}

// The failure shows as a message, and the calibration dialog must not open over a table with
// nothing detected.
TEST_F(ChartReadingTest, DetectAxesOnAPictureWithoutAxesSaysSo) {
    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    openChart(writeChart(QStringLiteral("blank.bmp"), blank));
    form().toolsDetectAxes->trigger();
    EXPECT_FALSE(dialog().isVisible());
    ASSERT_FALSE(dialogs->messages.empty());
    EXPECT_EQ(dialogs->messages.back().text,
              QStringLiteral("Found no axes: no long straight dark lines with tick marks."));
    EXPECT_EQ(dialogs->messages.back().caption, QStringLiteral("Detect Axes"));
}

}  // namespace
