/*
 * Drives the calibration session through clicks, button handlers and accessors called by name,
 * then checks what each leaves behind in the document, the dialog, the message list, the status
 * texts and the picture's pixels. Every test runs on the fixture's one document and session, so
 * the state a step leaves is the input of the next. Input the session will not take ends in one of
 * three ways: a recorded message, a thrown notice, or a click that changes nothing. Comparing
 * whole images before and after shows whether markers came off without a trace.
 */
#include <gtest/gtest.h>

#include "calibration/plot_type.h"
#include "core/work_document_fixture.h"
#include "platform/errors.h"

namespace {

using CalibrationSessionTest = WorkDocumentTest;

QString cell(const StringGrid& grid, int col, int row) {
    return grid.Cells(col, row);
}

TEST_F(CalibrationSessionTest, AccessorsReachTheCalibrationByExactName) {
    calibrateLinear();
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    for (std::size_t i = 0; i < 6; ++i) {
        // The comparison is exact, with no tolerance: the accessor has to hand out the stored
        // coefficient itself, with a to f standing for indexes 0 to 5.
        EXPECT_EQ(session.getDouble(QString::fromLatin1(names[i])),
                  document.calibration.coefficients()[i]);
    }
    EXPECT_TRUE(session.getBool(QStringLiteral("calibrated")));
    EXPECT_FALSE(session.getBool(QStringLiteral("collinear")));
    // Each flag is set to the opposite of what it held, so a setter that mixed up the two names
    // would fail both checks below.
    session.setBool(QStringLiteral("collinear"), true);
    session.setBool(QStringLiteral("calibrated"), false);
    EXPECT_TRUE(document.calibration.collinear);
    EXPECT_FALSE(document.calibration.calibrated);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(CalibrationSessionTest, AccessorsRefuseOtherNamesWithAMessage) {
    calibrateLinear();
    // A failed ASSERT leaves only this lambda, before messages[0] is read. Clearing at the end
    // lets each call expect exactly one new message.
    auto expectOne = [this](const QString& text) {
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text, text);
        EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Stop);
        dialogs->clear();
    };
    // These cover wrong case, the letter just past f, an empty name, a longer word and a name that
    // only getBool knows. Since -1.0 could also be a real coefficient, the message is what marks
    // the refusal.
    for (const char* name : {"A", "g", "", "theta", "calibrated"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(session.getDouble(QString::fromLatin1(name)), -1.0);
        expectOne(QStringLiteral("Invalid request of function getDouble()! Variable requested "
                                 "must be 'a-f' -1.0 returned by default."));
    }
    // The calibrated flag is true here, so false for 'Calibrated' is the default and not the
    // stored value.
    for (const char* name : {"Calibrated", "a", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(session.getBool(QString::fromLatin1(name)));
        expectOne(QStringLiteral("Invalid request of function getBool()! Variable requested "
                                 "must be 'calibrated' or 'collinear'. 'false' returned by "
                                 "default."));
    }
    session.setBool(QStringLiteral("Collinear"), true);
    expectOne(QStringLiteral("Invalid request of function setBool()! 'Collinear' is invalid. "
                             "Must request 'calibrated' or 'collinear'."));
    EXPECT_FALSE(document.calibration.collinear);
    EXPECT_TRUE(document.calibration.calibrated);
}

TEST_F(CalibrationSessionTest, ClicksPlaceThreePointsAndARightClickTakesTheLastBack) {
    const QImage before = pixels();
    const StringGrid& table = document.calibrationTable;
    const int xs[] = {100, 300, 120, 400};
    const int ys[] = {350, 340, 60, 200};
    for (int i = 0; i < 4; ++i) {
        session.calibrationClick(Qt::LeftButton, xs[i], ys[i]);
    }
    // The fourth click is ignored: three points at most.
    EXPECT_EQ(document.state.calclickNo, 3);
    EXPECT_EQ(cell(table, CalibrationTable::kPixelXCol, 3), QStringLiteral("120"));
    EXPECT_EQ(cell(table, CalibrationTable::kPixelYCol, 3), QStringLiteral("60"));
    // Focus waits in row 3, where the third point's data values are to be typed; the ignored
    // fourth click has not moved it.
    EXPECT_EQ((std::pair{dialog.focusCol, dialog.focusRow}),
              (std::pair{CalibrationTable::kDataXCol, 3}));
    EXPECT_NE(pixels(), before);

    // A middle click neither places nor removes a point.
    session.calibrationClick(Qt::MiddleButton, 10, 10);
    EXPECT_EQ(document.state.calclickNo, 3);
    // Each right click empties the row of the highest point: the first takes the count from 3 to 2
    // and blanks row 3. The position 0, 0 is nowhere near a marker, so it plays no part in the
    // choice.
    for (int n = 3; n >= 1; --n) {
        session.calibrationClick(Qt::RightButton, 0, 0);
        EXPECT_EQ(document.state.calclickNo, n - 1);
        EXPECT_TRUE(cell(table, CalibrationTable::kPixelXCol, n).isEmpty());
    }
    // Taken off last first, the markers leave the picture's own pixels.
    EXPECT_EQ(pixels(), before);
    // With no points left, a further right click keeps the count at 0 and does not take it below.
    session.calibrationClick(Qt::RightButton, 0, 0);
    EXPECT_EQ(document.state.calclickNo, 0);
}

TEST_F(CalibrationSessionTest, CancelPutsTheTableAndMarkersBackAsTheyWereWhenShown) {
    session.calibrationClick(Qt::LeftButton, 100, 350);
    session.toolsCalibrateExecute();
    // The state to return to is the one at this call: one point placed and its data cell blank.
    // The second click and the typed 7 come later, so Cancel has to undo both yet keep the first
    // point.
    session.FormShow();
    const QImage shown = pixels();
    session.calibrationClick(Qt::LeftButton, 300, 100);
    document.calibrationTable.SetCells(CalibrationTable::kDataXCol, 1, QStringLiteral("7"));

    session.CancelButtonClick();
    EXPECT_EQ(document.state.calclickNo, 1);
    EXPECT_TRUE(document.calibrationTable.Cells(CalibrationTable::kDataXCol, 1).isEmpty());
    EXPECT_TRUE(document.calibrationTable.Cells(CalibrationTable::kPixelXCol, 2).isEmpty());
    EXPECT_EQ(pixels(), shown);
    EXPECT_FALSE(dialog.open);
}

TEST_F(CalibrationSessionTest, ResetTakesEverythingOffAndLeavesTheDialogOpen) {
    const QImage before = pixels();
    calibrateLinear();
    session.toolsCalibrateExecute();
    // The clicks land at x 50, 110 and 170 on one pixel row. They are never solved; they only give
    // the reset markers to remove.
    for (int i = 0; i < 3; ++i) {
        session.calibrationClick(Qt::LeftButton, 50 + 60 * i, 100);
    }
    session.resetButtonClick();
    EXPECT_FALSE(session.getBool(QStringLiteral("calibrated")));
    EXPECT_EQ(document.state.calclickNo, 0);
    EXPECT_TRUE(document.calibrationTable.Cells(CalibrationTable::kDataYCol, 3).isEmpty());
    EXPECT_EQ(pixels(), before);
    // The labels stay, with no value after them.
    EXPECT_EQ(status[2], QStringLiteral("X Data: "));
    EXPECT_EQ(status[3], QStringLiteral("Y Data: "));
    EXPECT_TRUE(dialog.open);
}

TEST_F(CalibrationSessionTest, ASolveShowsTheAnglesAndARefusalKeepsTheDialogOpen) {
    session.toolsCalibrateExecute();
    calibrateLinear();
    EXPECT_EQ(angles, (QStringList{QStringLiteral("q = 0"), QStringLiteral("f = 90")}));
    EXPECT_FALSE(dialog.open);

    session.toolsCalibrateExecute();
    // Emptied so that the check after the refusal can tell that no angles were shown again.
    angles.clear();
    // One blank cell among the values left from the first solve is enough for a refusal.
    document.calibrationTable.SetCells(CalibrationTable::kDataYCol, 2, QString());
    try {
        session.CalibrateButtonClick();
        // FAIL returns from the test at once, so the checks after the catch block run only when
        // the notice was thrown.
        FAIL() << "no refusal";
    } catch (const UserNotice& notice) {
        EXPECT_EQ(notice.message(), QStringLiteral("Calibration grid is incomplete"));
        EXPECT_EQ(notice.caption(), QStringLiteral("Oops !"));
        EXPECT_EQ(notice.icon(), MsgIcon::Exclamation);
    }
    EXPECT_TRUE(dialog.open);
    EXPECT_TRUE(angles.isEmpty());
    // The calibration solved before stays in force.
    EXPECT_TRUE(session.getBool(QStringLiteral("calibrated")));
}

TEST_F(CalibrationSessionTest, ANewPlotTypeDropsTheCalibrationAndOffersTheDialog) {
    session.plotTypeChosen(PlotType::SemiLogX);
    EXPECT_EQ(document.plotType(), PlotType::SemiLogX);
    EXPECT_TRUE(dialogs->messages.empty());
    // With nothing calibrated there is nothing to lose, so the type changes without a message or a
    // dialog.
    EXPECT_EQ(dialog.opens, 0);

    session.plotTypeChosen(PlotType::Linear);
    calibrateLinear();
    session.plotTypeChosen(PlotType::LogLog);
    EXPECT_EQ(document.plotType(), PlotType::LogLog);
    // The messages were not cleared on the way, so a count of one also shows that the return to
    // Linear and the solve added none.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("You have switched plot types. You must now recalibrate your plot."));
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Infomation"));
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Information);
    EXPECT_TRUE(dialog.open);
    EXPECT_FALSE(session.getBool(QStringLiteral("calibrated")));
}

TEST_F(CalibrationSessionTest, ACountOutsideZeroToThreeIsRefused) {
    session.setCalclickNo(2);
    // The values just outside either end of the range. The setter reports them by message, does
    // not throw, and keeps the earlier count of 2.
    for (int bad : {-1, 4}) {
        SCOPED_TRACE(bad);
        session.setCalclickNo(bad);
        EXPECT_EQ(session.getCalclickNo(), 2);
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Out-Of-Range Error"));
        dialogs->clear();
    }
}

}  // namespace
