/*
 * Drives the calibration dialog through its menu entry, tool button and Calibrate button, then
 * checks the session, the angle labels and the message boxes. The usual path is to open the
 * dialog, put three reference points into its table, press Calibrate and read the session's values
 * by name. Message boxes are recorded in dialogs, so a test that counts them must first clear
 * those of earlier steps. Other tests cover where the tool windows open, the backup taken when the
 * dialog is shown, and what a change of plot type does to a finished calibration.
 */
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "app/extract_curve_form.h"
#include "app/shell_widgets.h"
#include "calibration/calibrate_form.h"
#include "calibration/calibration_table.h"
#include "platform/errors.h"
#include "platform/grid_view.h"
#include "support/app_fixture.h"
#include "workspace/image_view.h"
#include "workspace/window_placement.h"

namespace {

using Rows = std::array<std::array<const char*, 4>, 3>;

// Each row is pixel X, pixel Y, data X, data Y. The X axis is level and spans 400 pixels for 10
// units, so the coefficient a comes out as (500 - 100) / 10 = 40. Pixel Y falls from 350 to 50
// while data Y climbs to 100, because pixels count downwards.
const Rows kLinear = {
    {{"100", "350", "0", "0"}, {"500", "350", "10", "0"}, {"100", "50", "0", "100"}}};
// The X axis runs 200 pixels right and 100 up, an angle of atan(100 / 200) = 26.6 degrees. The Y
// axis runs 50 left and 100 up; 200 * -50 + 100 * 100 = 0, so the axes are 90 degrees apart.
const Rows kTilted = {
    {{"100", "300", "0", "0"}, {"300", "200", "10", "0"}, {"50", "200", "0", "10"}}};

class CalibrationCommandsTest : public AppTest {
protected:
    TCalibrateForm& dialog() { return *windows.CalibrateForm; }
    StringGrid& table() { return dialog().CalibrateGrid->grid(); }

    // Row 0 of the grid holds the headings and column 0 is left alone, hence the shift by one in
    // both indexes. All twelve cells are overwritten, so nothing of an earlier fill remains.
    void fill(const Rows& rows) {
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 4; ++c) {
                table().SetCells(c, r,
                                 QString::fromLatin1(rows[std::size_t(r - 1)][std::size_t(c - 1)]));
            }
        }
    }

    void pressCalibrate() { QTest::mouseClick(dialog().CalibrateButton, Qt::LeftButton); }

    // Opens the dialog, enters `rows` and presses Calibrate.
    void calibrate(const Rows& rows) {
        form().toolsCalibrate->trigger();
        fill(rows);
        pressCalibrate();
        // A failure here returns from this helper only: the calling test runs on, with its
        // messages not cleared.
        ASSERT_TRUE(session().getBool(QStringLiteral("calibrated")));
        dialogs->clear();
    }
};

TEST_F(CalibrationCommandsTest, CalibrateShowsTheAnglesAndHidesTheDialog) {
    EXPECT_FALSE(session().getBool(QStringLiteral("calibrated")));
    EXPECT_TRUE(form().toolsCalibrate->isEnabled());
    QTest::mouseClick(form().CalibrateToolButton, Qt::LeftButton);
    ASSERT_TRUE(dialog().isVisible());
    EXPECT_TRUE(dialog().CalibrateButton->isEnabled());
    EXPECT_TRUE(dialog().CancelButton->isEnabled());
    EXPECT_TRUE(dialog().resetButton->isEnabled());

    fill(kTilted);
    pressCalibrate();
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_TRUE(session().getBool(QStringLiteral("calibrated")));
    // The same label gives plain letters through caption() and Greek ones through text(); the
    // number must agree in both.
    EXPECT_EQ(form().ThetaLabel->caption(), QStringLiteral("q = 26.6"));
    EXPECT_EQ(form().phiLabel->caption(), QStringLiteral("f = 90"));
    EXPECT_EQ(form().ThetaLabel->text(), QStringLiteral("θ = 26.6"));
    EXPECT_EQ(form().phiLabel->text(), QStringLiteral("φ = 90"));
    // b is the pixel X shift per unit of data Y: from (100, 300) to (50, 200) over 10 units, (50 -
    // 100) / 10 = -5.
    EXPECT_EQ(session().getDouble(QStringLiteral("b")), -5.0);
}

// 390 x 220 is the size of the window with its frame: the inside is what is
// left once the frame's edges and title bar are taken off.
TEST_F(CalibrationCommandsTest, TheWindowIs390By220FrameIncluded) {
    // The frame is taken off both sides of each dimension: 390 - 4 - 4 = 382 and 220 - 24 - 4 =
    // 192. In the last case 390 - 400 would be negative, and the size has to stop at 0.
    const struct {
        QMargins frame;
        QSize inner;
    } cases[] = {
        {QMargins(), QSize(390, 220)},                // no frame at all
        {QMargins(4, 24, 4, 4), QSize(382, 192)},     // title bar and borders
        {QMargins(1, 30, 2, 3), QSize(387, 187)},     // every side its own
        {QMargins(200, 120, 200, 120), QSize(0, 0)},  // more frame than window
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TCalibrateForm::innerSizeFor(TCalibrateForm::kOuterSize, c.frame), c.inner)
            << c.frame.left() << "," << c.frame.top();
    }

    form().toolsCalibrate->trigger();
    ASSERT_TRUE(dialog().isVisible());
    // Pending events are handled before measuring, since frame and position may settle only after
    // the window is shown.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog().frameGeometry().size(), QSize(390, 220));
    const QRect inner = dialog().geometry();
    const QRect outer = dialog().frameGeometry();
    // QRect's right() and bottom() lie one pixel inside the true edge, but both rectangles share
    // that offset, so it cancels out here.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    EXPECT_EQ(dialog().size(), TCalibrateForm::innerSizeFor(QSize(390, 220), frame));
    // In the bottom right corner of the picture area, frame and all, away
    // from the axes a user clicks next.
    const QWidget* area = form().ScrollBox1->viewport();
    const QPoint areaBottomRight = area->mapToGlobal(QPoint(area->width(), area->height()));
    // Here the offset does not cancel: areaBottomRight is built from width and height and so lies
    // just past the area, hence the added (1, 1).
    EXPECT_EQ(outer.bottomRight() + QPoint(1, 1),
              areaBottomRight - QPoint(WindowPlacement::kMargin, WindowPlacement::kMargin));
}

TEST_F(CalibrationCommandsTest, CalibrateTakesTheTextOfAnOpenCellEditor) {
    form().toolsCalibrate->trigger();
    fill(kLinear);
    // With this cell empty the table is incomplete, so the solve can succeed only if it takes the
    // text still being typed in the editor.
    table().SetCells(CalibrationTable::kDataYCol, 3, QString());
    GridView* view = dialog().CalibrateGrid;
    // The model's index takes the row first, while SetCells and Cells take the column first.
    const QModelIndex cell = view->model()->index(3, CalibrationTable::kDataYCol);
    view->setCurrentIndex(cell);
    view->edit(cell);
    QWidget* editor = view->indexWidget(cell);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("100"));

    // The handler is called directly, so no mouse click can move the focus off the editor and
    // commit its text beforehand.
    session().CalibrateButtonClick();
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(table().Cells(CalibrationTable::kDataYCol, 3), QStringLiteral("100"));
    EXPECT_TRUE(session().getBool(QStringLiteral("calibrated")));
}

// An empty cell is refused with a message, and the earlier solve survives whole: the flag, the
// angle label and a = (300 - 100) / 10 = 20.
TEST_F(CalibrationCommandsTest, ARefusedSolveKeepsTheDialogOpenAndTheAngles) {
    calibrate(kTilted);
    form().toolsCalibrate->trigger();
    table().SetCells(CalibrationTable::kDataYCol, 2, QString());
    pressCalibrate();
    EXPECT_EQ(dialogs->messageTexts(),
              QStringList{QStringLiteral("Calibration grid is incomplete")});
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_TRUE(session().getBool(QStringLiteral("calibrated")));
    EXPECT_EQ(form().ThetaLabel->caption(), QStringLiteral("q = 26.6"));
    EXPECT_EQ(session().getDouble(QStringLiteral("a")), 20.0);
}

TEST_F(CalibrationCommandsTest, FaultsOfTheSolveReachTheErrorReport) {
    // In the second case two points share the data values (0, 0), so the equations have no single
    // solution and the determinant is 0. The fault must arrive as an error report, not as a
    // calibration.
    const struct {
        const char* name;
        Rows rows;
        QString text;
    } cases[] = {
        {"not a number",
         {{{"100", "350", "0", "0"}, {"500", "350", "abc", "0"}, {"100", "50", "0", "100"}}},
         QStringLiteral("'abc' is not a valid floating point value")},
        {"zero determinant",
         {{{"100", "100", "0", "0"}, {"200", "100", "0", "0"}, {"300", "50", "1", "1"}}},
         kFloatDivisionByZero},
    };
    // A good calibration comes first, so that each faulty solve has something it could spoil; the
    // checks in the loop show that it did not.
    calibrate(kTilted);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form().toolsCalibrate->trigger();
        fill(c.rows);
        pressCalibrate();
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text, c.text);
        EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Grafelto"));
        EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Error);
        EXPECT_TRUE(dialog().isVisible());
        EXPECT_TRUE(session().getBool(QStringLiteral("calibrated")));
        EXPECT_EQ(form().ThetaLabel->caption(), QStringLiteral("q = 26.6"));
        // Without this the next round would find two messages and fail its count.
        dialogs->clear();
    }
}

TEST_F(CalibrationCommandsTest, ShowingTheDialogBacksUpTheTableOnlyWhenItWasHidden) {
    table().SetCells(1, 1, QStringLiteral("12"));
    form().document.state.calclickNo = 1;
    form().toolsCalibrate->trigger();
    ASSERT_TRUE(dialog().isVisible());
    // The backup holds the heading row as well as the cells, and the number of the calibration
    // click beside them.
    EXPECT_EQ(session().cancelGrid.Cells(1, 1), QStringLiteral("12"));
    EXPECT_EQ(session().cancelGrid.Cells(1, 0), QStringLiteral("Pixel X"));
    EXPECT_EQ(session().cancelClickNo, 1);

    // Shown again while visible: nothing happens, the backup stays.
    table().SetCells(1, 1, QStringLiteral("34"));
    form().document.state.calclickNo = 2;
    form().toolsCalibrate->trigger();
    EXPECT_EQ(session().cancelGrid.Cells(1, 1), QStringLiteral("12"));
    EXPECT_EQ(session().cancelClickNo, 1);

    // Hidden (the close box) and shown again: a new backup.
    dialog().close();
    ASSERT_FALSE(dialog().isVisible());
    form().toolsCalibrate->trigger();
    EXPECT_EQ(session().cancelGrid.Cells(1, 1), QStringLiteral("34"));
    EXPECT_EQ(session().cancelClickNo, 2);
}

TEST_F(CalibrationCommandsTest, SwitchingPlotTypeWhileCalibratedAsksForANewCalibration) {
    calibrate(kLinear);
    // The switch clears the calibrated flag and opens the dialog again, which the earlier
    // successful solve had hidden.
    form().SemiLogYAxis->trigger();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("You have switched plot types. You must now recalibrate your plot."));
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Infomation"));
    EXPECT_EQ(dialogs->messages[0].buttons, MsgButtons::OK);
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Information);
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_FALSE(session().getBool(QStringLiteral("calibrated")));
    EXPECT_TRUE(form().SemiLogYAxis->isChecked());
    EXPECT_FALSE(form().Linear1->isChecked());
    // The angles stay on show; the coefficients stay in memory, unused.
    EXPECT_EQ(form().ThetaLabel->caption(), QStringLiteral("q = 0"));
    EXPECT_EQ(session().getDouble(QStringLiteral("a")), 40.0);

    // Calibrate now solves the same points under the new plot type.
    dialogs->clear();
    // The table still holds kLinear, where two points have Y = 0. A logarithmic axis has no place
    // for 0, so the values that solved before are now refused.
    pressCalibrate();
    EXPECT_EQ(
        dialogs->messageTexts(),
        QStringList{QStringLiteral("Y axis data must be positive for a semi-log Y-Axis plot!")});
}

TEST_F(CalibrationCommandsTest, ClickingTheTickedPlotTypeChangesNothing) {
    calibrate(kLinear);
    // calibrate() has already cleared the messages, so an empty list shows that this trigger
    // raised none.
    form().Linear1->trigger();
    EXPECT_TRUE(form().Linear1->isChecked());
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_TRUE(session().getBool(QStringLiteral("calibrated")));
}

TEST_F(CalibrationCommandsTest, SwitchingPlotTypeUncalibratedShowsNothing) {
    // Linear is the type at the start, so this order makes every trigger a real change and ends
    // where it began.
    for (QAction* item :
         {form().SemiLogXAxis, form().LogLog1, form().SemiLogYAxis, form().Linear1}) {
        item->trigger();
        EXPECT_TRUE(item->isChecked());
    }
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_FALSE(session().getBool(QStringLiteral("calibrated")));
}

}  // namespace

namespace {

// Over a picture that fills the area, the calibration dialog and the Extract
// Curve window open over the data table, where they cover the least of it
// (far less than in the area's corner, over the chart's usual reference
// points).
TEST_F(CalibrationCommandsTest, ToolWindowsOpenClearOfAPictureThatFillsTheArea) {
    const QSize area = form().ScrollBox1->maximumViewportSize();
    // Three times the area in both directions keeps its proportions, so fitting the picture to the
    // window fills the area. Only geometry is compared; the pixels are never set.
    putPicture(QImage(area.width() * 3, area.height() * 3, QImage::Format_RGB32));
    form().viewFitToWindow->trigger();
    QCoreApplication::processEvents();
    const QWidget* viewport = form().ScrollBox1->viewport();
    const QRect shown = QRect(form().Image1->mapToGlobal(QPoint(0, 0)), form().Image1->size())
                            .intersected(QRect(viewport->mapToGlobal(QPoint(0, 0)),
                                               viewport->size()));
    ASSERT_FALSE(shown.isEmpty());
    const QRect table(form().DataGrid->mapToGlobal(QPoint(0, 0)), form().DataGrid->size());
    // Measures the overlap in square pixels with the visible part of the picture, not with what is
    // scrolled out of view.
    const auto covered = [&](const QRect& window) {
        const QRect both = window.intersected(shown);
        return both.isEmpty() ? 0 : both.width() * both.height();
    };
    // The yardstick: a window of the same size in the area's bottom right corner, where the dialog
    // opens when no picture is in the way.
    const auto inCorner = [&](QSize size) {
        return QRect(WindowPlacement::bottomRightOf(
                         QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()), size,
                         QRect()),
                     size);
    };
    form().toolsCalibrate->trigger();
    QCoreApplication::processEvents();
    const QRect calibration = dialog().frameGeometry();
    // Only the top left corner has to lie over the table; a window larger than the table may reach
    // beyond it.
    EXPECT_TRUE(table.contains(calibration.topLeft())) << calibration.x() << "," << calibration.y();
    EXPECT_LT(covered(calibration), covered(inCorner(calibration.size())) / 2);
    // A successful solve also hides the calibration dialog, so the Extract Curve window is placed
    // without it on screen.
    fill(kLinear);
    pressCalibrate();
    form().toolsExtractCurve->trigger();
    QCoreApplication::processEvents();
    const QRect extract = form().extractCurveForm().frameGeometry();
    EXPECT_TRUE(table.contains(extract.topLeft())) << extract.x() << "," << extract.y();
    EXPECT_LT(covered(extract), covered(inCorner(extract.size())));
    form().extractCurveForm().hide();
}

}  // namespace
