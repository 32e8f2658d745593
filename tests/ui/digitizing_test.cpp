/*
 * Plays through digitizing work on a picture: three calibration clicks tie pixels to values, then
 * left clicks add data rows and right clicks take the latest one back. A marker covers 25 by 25
 * pixels, and the picture under it is saved as a patch in a strip, so markers that overlap have to
 * come off last first. Tests therefore copy the picture early and compare it pixel for pixel
 * later. Answers to dialogs are queued in `dialogs` before the action that asks, and the messages
 * shown are read from there afterwards. Clicks go to the calibration while its dialog is shown and
 * to the data table otherwise.
 */
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <cstdint>

#include "app/shell_widgets.h"
#include "calibration/calibrate_form.h"
#include "platform/error_report.h"
#include "platform/grid_view.h"
#include "support/work_fixture.h"
#include "workspace/image_view.h"

namespace {

using DigitizingTest = WorkTest;

TEST_F(DigitizingTest, ATypicalPieceOfWorkFromOpenToUndo) {
    openChart(writeChart(QStringLiteral("chart.bmp")));
    ASSERT_EQ(st().imageFileName, folder.file(QStringLiteral("chart.bmp")));
    EXPECT_EQ(form().StatusBar1->panelText(4), st().imageFileName);
    EXPECT_EQ(form().Image1->size(), QSize(400, 300));
    // Taken before any marker is drawn. TRect holds left, top, right and bottom, whereas
    // QImage::copy takes a width and a height, so the two forms of a region differ in their last
    // two numbers.
    const QImage clean = picture().copyRegion(TRect{0, 0, 400, 300});

    calibrateByClicks();
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_TRUE(session().getBool(QStringLiteral("calibrated")));
    EXPECT_EQ(st().calclickNo, 3);
    // Rows follow the order of the clicks. Columns 1 and 2 hold the pixel, columns 3 and 4 the
    // values that belong to it.
    EXPECT_EQ(calTable().Cells(1, 2), QStringLiteral("350"));
    EXPECT_EQ(calTable().Cells(2, 3), QStringLiteral("50"));
    EXPECT_EQ(calTable().Cells(4, 3), QStringLiteral("100"));
    EXPECT_EQ(form().ThetaLabel->caption(), QStringLiteral("q = 0"));
    EXPECT_EQ(form().phiLabel->caption(), QStringLiteral("f = 90"));
    // The calibration markers are drawn on the picture.
    EXPECT_NE(picture().copyRegion(TRect{40, 240, 65, 265}), clean.copy(40, 240, 25, 25));

    // Copied again because the calibration markers are now part of the picture that undo has to
    // bring back.
    const QImage beforeCapture = picture().copyRegion(TRect{0, 0, 400, 300});
    click(110, 190);
    click(200, 100);
    click(230, 151);
    EXPECT_EQ(st().pointCount, 3);
    EXPECT_EQ(row(1), QStringList({QStringLiteral("2"), QStringLiteral("30")}));
    EXPECT_EQ(row(2), QStringList({QStringLiteral("5"), QStringLiteral("75")}));
    // X runs at 30 pixels a unit from pixel 50, and Y at 2 pixels a unit upwards from pixel 250.
    // Pixel (230, 151) thus gives (230 - 50) / 30 = 6 and (250 - 151) / 2 = 49.5.
    EXPECT_EQ(row(3), QStringList({QStringLiteral("6"), QStringLiteral("49.5")}));
    // Three points at 25 pixels of strip each; the offset is where the next patch will go.
    EXPECT_EQ(st().markerStripOffset, 75);
    EXPECT_EQ(st().pointPixels[3], (TPoint{230, 151}));

    click(230, 151, Qt::RightButton);
    EXPECT_EQ(st().pointCount, 2);
    EXPECT_EQ(st().markerStripOffset, 50);
    EXPECT_EQ(row(3), QStringList({QString(), QString()}));
    // The marker of (230, 151) starts 10 pixels left of and above the point, at (220, 141), and is
    // 25 pixels wide and high.
    EXPECT_EQ(picture().copyRegion(TRect{220, 141, 245, 166}),
              beforeCapture.copy(220, 141, 25, 25));
    // The next point continues the numbering and the strip.
    click(140, 130);
    EXPECT_EQ(st().pointCount, 3);
    // (140 - 50) / 30 = 3 and (250 - 130) / 2 = 60, in the row that the undo had emptied.
    EXPECT_EQ(row(3), QStringList({QStringLiteral("3"), QStringLiteral("60")}));
}

TEST_F(DigitizingTest, CaptureNeedsACalibrationAndRoom) {
    putPicture(chartImage());
    click(100, 100);
    // Fatal on a mismatch, since messages[0] is read next.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("This image must 1st be calibrated!"));
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Image Not Calibrated"));
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Error);
    EXPECT_EQ(st().pointCount, 0);

    calibrateByClicks();
    dialogs->clear();
    for (int i = 0; i < 100; ++i) {
        // Five lines of twenty points, x from 60 to 345 and y from 60 to 180, all inside the
        // picture. At 15 pixels apart, neighbours in a line overlap, so patches are saved over
        // earlier markers too.
        click(60 + (i % 20) * 15, 60 + (i / 20) * 30);
    }
    EXPECT_EQ(st().pointCount, 100);
    EXPECT_EQ(st().markerStripOffset, 2500);
    EXPECT_FALSE(dataTable().Cells(1, 100).isEmpty());
    // The strip's width equals the offset, so the patch of the next point starts exactly at its
    // right edge.
    EXPECT_EQ(form().document.burnedMarkers().pointStrip.Width(), 2500);
    EXPECT_TRUE(dialogs->messages.empty());

    // The table grows with the points: the 101st takes row 101.
    click(300, 200);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(st().pointCount, 101);
    // The header row plus 101 points.
    EXPECT_GE(dataTable().RowCount(), 102);
    EXPECT_EQ(dataTable().Cells(0, 101), QStringLiteral("101"));
    EXPECT_FALSE(dataTable().Cells(1, 101).isEmpty());
    // Undone, the row is empty again; a classic project still writes the
    // table of 100 rows.
    click(300, 200, Qt::RightButton);
    EXPECT_TRUE(dataTable().Cells(1, 101).isEmpty());

    // At the series' limit a capture is refused with a message.
    form().document.series.setCapacity(100);
    click(300, 200);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("Data Grid if Full!"));
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("There's No Room At The Inn."));
    EXPECT_EQ(st().pointCount, 100);

    // Once the table is full, that message wins even without a calibration.
    session().setBool(QStringLiteral("calibrated"), false);
    click(300, 200);
    EXPECT_EQ(dialogs->messages.back().text, QStringLiteral("Data Grid if Full!"));
}

TEST_F(DigitizingTest, RightClickWithNoPointsAndMiddleClickChangeNothing) {
    putPicture(chartImage());
    const QImage before = picture().copyRegion(TRect{0, 0, 400, 300});
    click(100, 100, Qt::RightButton);
    click(100, 100, Qt::MiddleButton);
    EXPECT_EQ(st().pointCount, 0);
    // No calibration is in force here either, so the empty list also shows that the demand for one
    // belongs to the left button.
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(picture().copyRegion(TRect{0, 0, 400, 300}), before);
}

TEST_F(DigitizingTest, ACaptureRecordsThePixelPressedEvenWithoutAMoveThere) {
    putPicture(chartImage());
    calibrateByClicks();
    // Leaves the last tracked position far from the press. A capture that used it would give about
    // 8.33 and 75 instead of 2 and 30.
    QTest::mouseMove(form().Image1, QPoint(300, 100));
    // A press at another place with no move before it (a calibration put in
    // force from the keyboard with the pointer at rest works the same way).
    QTest::mousePress(form().Image1, Qt::LeftButton, Qt::NoModifier, QPoint(110, 190));
    EXPECT_EQ(row(1), QStringList({QStringLiteral("2"), QStringLiteral("30")}));
}

TEST_F(DigitizingTest, CalibrationClicksFillRowsAndRightClickTakesTheLastBack) {
    putPicture(chartImage());
    const QImage clean = picture().copyRegion(TRect{0, 0, 400, 300});
    form().toolsCalibrate->trigger();
    click(100, 100);
    // The click fills the pixel columns and then puts the focus on column 3 of its row, where the
    // first value is to be typed.
    EXPECT_EQ(dialog().CalibrateGrid->grid().focusCol(), 3);
    EXPECT_EQ(dialog().CalibrateGrid->grid().focusRow(), 1);
    EXPECT_TRUE(dialog().CalibrateGrid->hasFocus());
    click(200, 100);
    click(300, 100);
    EXPECT_EQ(st().calclickNo, 3);
    // A value entered by hand, to be told apart from the pixel cells when the point is taken back.
    calTable().SetCells(3, 3, QStringLiteral("7"));
    click(350, 250);  // a fourth click does nothing
    EXPECT_EQ(st().calclickNo, 3);
    EXPECT_EQ(calTable().Cells(1, 3), QStringLiteral("300"));
    // No data point is captured while the dialog is shown.
    EXPECT_EQ(st().pointCount, 0);

    click(300, 100, Qt::RightButton);
    EXPECT_EQ(st().calclickNo, 2);
    EXPECT_TRUE(calTable().Cells(1, 3).isEmpty());
    EXPECT_TRUE(calTable().Cells(2, 3).isEmpty());
    // Taking a point back empties its pixel cells only; the typed value stays for the click that
    // replaces it.
    EXPECT_EQ(calTable().Cells(3, 3), QStringLiteral("7"));
    EXPECT_EQ(picture().copyRegion(TRect{290, 90, 315, 115}), clean.copy(290, 90, 25, 25));
    click(320, 150);
    // The new click goes into row 3 again, the first one without a pixel.
    EXPECT_EQ(calTable().Cells(1, 3), QStringLiteral("320"));

    // Where a right click lands does not matter: it takes back the latest point, not the nearest.
    click(1, 1, Qt::RightButton);
    click(1, 1, Qt::RightButton);
    click(1, 1, Qt::RightButton);
    EXPECT_EQ(st().calclickNo, 0);
    click(1, 1, Qt::RightButton);
    // A fourth right click finds nothing to take back, and the count must not go below zero.
    EXPECT_EQ(st().calclickNo, 0);
    EXPECT_EQ(picture().copyRegion(TRect{0, 0, 400, 300}), clean);
}

TEST_F(DigitizingTest, ABadPixelCellStopsTheRightClickThere) {
    putPicture(chartImage());
    form().toolsCalibrate->trigger();
    click(100, 100);
    // Column 2 is the point's pixel Y. The right click reads the position back from the table, so
    // a cell that is no integer makes it fail.
    calTable().SetCells(2, 1, QStringLiteral("1x"));
    click(100, 100, Qt::RightButton);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("'1x' is not a valid integer value"));
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Grafelto"));
    // The conversion fails before anything is changed: the point still counts and its pixel X is
    // still in the table.
    EXPECT_EQ(st().calclickNo, 1);
    EXPECT_EQ(calTable().Cells(1, 1), QStringLiteral("100"));
}

TEST_F(DigitizingTest, CancelWithoutACalibrationTakesTheNewPointsAway) {
    putPicture(chartImage());
    const QImage clean = picture().copyRegion(TRect{0, 0, 400, 300});
    form().toolsCalibrate->trigger();
    click(100, 100);
    // The two markers overlap, so the second patch contains part of the first marker. Putting that
    // patch back last would paint this part onto the picture again.
    click(110, 110);  // closer than 25 pixels to the first
    QTest::mouseClick(dialog().CancelButton, Qt::LeftButton);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(st().calclickNo, 0);
    EXPECT_TRUE(calTable().Cells(1, 1).isEmpty());
    EXPECT_TRUE(calTable().Cells(1, 2).isEmpty());
    // Clearing the points starts below the header row.
    EXPECT_EQ(calTable().Cells(1, 0), QStringLiteral("Pixel X"));
    // Taken off last first, the two overlapping markers leave nothing behind.
    EXPECT_EQ(picture().copyRegion(TRect{0, 0, 400, 300}), clean);
}

TEST_F(DigitizingTest, CancelAfterACalibrationPutsTheOldPointsBack) {
    putPicture(chartImage());
    calibrateByClicks();
    const QImage calibrated = picture().copyRegion(TRect{0, 0, 400, 300});
    // Compared for exact equality further down, so Cancel must give back the very same numbers and
    // not merely close ones.
    const std::array<double, 6> before = form().document.calibration.coefficients();

    form().toolsCalibrate->trigger();
    // The two right clicks take points 3 and 2 back and leave point 1, so the clicks that follow
    // fill rows 2 and 3.
    click(0, 0, Qt::RightButton);
    click(0, 0, Qt::RightButton);
    click(150, 150);
    click(250, 150);
    // Makes sure that row 2 really was overwritten; otherwise finding 350 there after Cancel would
    // prove nothing.
    EXPECT_EQ(calTable().Cells(1, 2), QStringLiteral("150"));
    QTest::mouseClick(dialog().CancelButton, Qt::LeftButton);

    EXPECT_EQ(st().calclickNo, 3);
    EXPECT_EQ(calTable().Cells(1, 2), QStringLiteral("350"));
    EXPECT_EQ(calTable().Cells(2, 3), QStringLiteral("50"));
    EXPECT_TRUE(session().getBool(QStringLiteral("calibrated")));
    EXPECT_EQ(form().document.calibration.coefficients(), before);
    // Holds only if the two new markers are gone and the two old ones are drawn again.
    EXPECT_EQ(picture().copyRegion(TRect{0, 0, 400, 300}), calibrated);
}

TEST_F(DigitizingTest, CancelAfterAPlotTypeChangeKeepsTheClickedCount) {
    putPicture(chartImage());
    calibrateByClicks();
    const QImage calibrated = picture().copyRegion(TRect{0, 0, 400, 300});
    form().SemiLogYAxis->trigger();  // opens the dialog and clears the calibration
    ASSERT_TRUE(dialog().isVisible());
    // The case depends on this: the old points have to come back although the calibration flag is
    // already off.
    ASSERT_FALSE(session().getBool(QStringLiteral("calibrated")));
    QTest::mouseClick(dialog().CancelButton, Qt::LeftButton);
    // The restored table holds three clicked points with their markers drawn
    // and their patches in the strip: the count says so, so that a new click
    // cannot save its patch over the background of marker 1.
    EXPECT_EQ(st().calclickNo, 3);
    EXPECT_EQ(picture().copyRegion(TRect{0, 0, 400, 300}), calibrated);
    // Reset then takes all three markers off cleanly.
    form().toolsCalibrate->trigger();
    QTest::mouseClick(dialog().resetButton, Qt::LeftButton);
    // Marker 1 belongs to pixel (50, 250) and covers x from 40 up to but not including 65, and y
    // from 240 up to 265.
    EXPECT_EQ(picture().copyRegion(TRect{50 - 10, 250 - 10, 50 + 15, 250 + 15}),
              chartImage().copy(40, 240, 25, 25));
}

TEST_F(DigitizingTest, ResetTakesTheMarkersOffEvenWhenHidden) {
    putPicture(chartImage());
    const QImage clean = picture().copyRegion(TRect{0, 0, 400, 300});
    calibrateByClicks();
    // A caption that no calculation here produces, so the check at the end can tell that Reset
    // leaves the label alone.
    form().ThetaLabel->setCaption(QStringLiteral("q = 12"));
    // Hiding already puts the patches back, so Reset meets a picture without markers and must
    // still leave it unchanged.
    form().viewCalPointsAction->trigger();  // hide the calibration markers
    EXPECT_FALSE(form().ViewCalibrationPoints->isChecked());
    form().toolsCalibrate->trigger();
    QTest::mouseClick(dialog().resetButton, Qt::LeftButton);
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(st().calclickNo, 0);
    EXPECT_FALSE(session().getBool(QStringLiteral("calibrated")));
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 4; ++c) {
            // Columns 1 to 4 are all checked: Reset also clears the typed values, which a right
            // click keeps.
            EXPECT_TRUE(calTable().Cells(c, r).isEmpty());
        }
    }
    EXPECT_EQ(form().StatusBar1->panelText(2), QStringLiteral("X Data: "));
    EXPECT_EQ(form().StatusBar1->panelText(3), QStringLiteral("Y Data: "));
    EXPECT_EQ(form().ThetaLabel->caption(), QStringLiteral("q = 12"));
    EXPECT_EQ(picture().copyRegion(TRect{0, 0, 400, 300}), clean);
}

TEST_F(DigitizingTest, HidingAndShowingPointMarkers) {
    putPicture(chartImage());
    calibrateByClicks();
    // With the calibration markers out of the way first, the comparisons below concern the point
    // markers alone.
    form().viewCalPointsAction->trigger();
    const QImage clean = picture().copyRegion(TRect{0, 0, 400, 300});
    click(100, 100);
    click(110, 105);  // overlapping markers
    click(200, 200);
    const QImage marked = picture().copyRegion(TRect{0, 0, 400, 300});

    form().ViewPointMarkers->trigger();
    EXPECT_FALSE(form().ViewPointMarkers->isChecked());
    EXPECT_EQ(picture().copyRegion(TRect{0, 0, 400, 300}), clean);

    // While hidden a capture adds its row and saves its patch but draws nothing.
    click(300, 120);
    EXPECT_EQ(st().pointCount, 4);
    EXPECT_EQ(picture().copyRegion(TRect{0, 0, 400, 300}), clean);

    form().ViewPointMarkers->trigger();
    EXPECT_TRUE(form().ViewPointMarkers->isChecked());
    // The fourth marker, captured while markers were hidden, now appears as well; its square
    // starts at (300 - 10, 120 - 10).
    EXPECT_NE(picture().copyRegion(TRect{290, 110, 315, 135}), clean.copy(290, 110, 25, 25));
    // This part holds the first three markers and stops short of the fourth at x = 290, so it must
    // match the earlier copy exactly, overlap included.
    EXPECT_EQ(picture().copyRegion(TRect{0, 0, 250, 250}), marked.copy(0, 0, 250, 250));
    // Undo still restores exactly, last first.
    for (int i = 0; i < 4; ++i) {
        // Four points were captured, so four right clicks empty the list. The fourth point's patch
        // was saved while nothing was drawn and has to fit in with the others.
        click(0, 0, Qt::RightButton);
    }
    EXPECT_EQ(picture().copyRegion(TRect{0, 0, 400, 300}), clean);
}

TEST_F(DigitizingTest, OpeningAPictureWhileCalibratedAsksWhetherToKeepIt) {
    calibrateByClicks();
    putPicture(chartImage());
    // Smaller than the first picture: the kept calibration point at x = 350 lies beyond its right
    // edge, while the one at (50, 250) still fits into its 280 rows.
    const QString second = writeChart(QStringLiteral("second.bmp"), chartImage(300, 280));

    // Yes: the calibration stays, the point list starts again. (The work
    // counts as saved here, so that only the calibration question comes.)
    click(110, 190);
    form().document.setWorkChanged(false);
    // Queued before the picture is opened, because the question comes up in the middle of opening
    // it.
    dialogs->answer(MsgResult::Yes);
    openChart(second);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(
        dialogs->messages[0].text,
        QStringLiteral(
            "Do you wish to use the current calibration on the image you are about to open?"));
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Use Current Calibration?"));
    EXPECT_EQ(dialogs->messages[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(session().getBool(QStringLiteral("calibrated")));
    EXPECT_EQ(st().pointCount, 0);
    EXPECT_TRUE(dataTable().Cells(1, 1).isEmpty());
    // The row numbers in column 0 stay; only the data cells are emptied.
    EXPECT_EQ(dataTable().Cells(0, 1), QStringLiteral("1"));
    EXPECT_EQ(st().calclickNo, 3);
    // The kept points are marked on the new picture, over its own pixels.
    const QImage fresh = chartImage(300, 280);
    EXPECT_NE(picture().copyRegion(TRect{40, 240, 65, 265}), fresh.copy(40, 240, 25, 25));
    form().viewCalPointsAction->trigger();
    // Works only if the patches were saved anew from this picture. Those of the previous one would
    // leave its pixels here.
    EXPECT_EQ(picture().copyRegion(TRect{0, 0, 300, 280}), fresh);
    form().viewCalPointsAction->trigger();
    click(110, 190);
    // The same pixel as on the first picture gives the same values, so the kept calibration is
    // really in use.
    EXPECT_EQ(row(1), QStringList({QStringLiteral("2"), QStringLiteral("30")}));

    // No: the calibration is discarded.
    dialogs->clear();
    form().document.setWorkChanged(false);
    dialogs->answer(MsgResult::No);
    openChart(second);
    EXPECT_FALSE(session().getBool(QStringLiteral("calibrated")));
    EXPECT_TRUE(calTable().Cells(1, 1).isEmpty());
    // Discarding the calibration clears the typed values along with the pixels.
    EXPECT_TRUE(calTable().Cells(3, 1).isEmpty());
    EXPECT_EQ(st().calclickNo, 0);
    EXPECT_EQ(form().StatusBar1->panelText(2), QStringLiteral("X Data: "));
    EXPECT_EQ(form().StatusBar1->panelText(3), QStringLiteral("Y Data: "));
    // Here the captions lose their numbers, whereas Reset in the dialog leaves them as they are.
    EXPECT_EQ(form().ThetaLabel->caption(), QStringLiteral("q = "));
    EXPECT_EQ(form().phiLabel->caption(), QStringLiteral("f = "));
    EXPECT_EQ(picture().copyRegion(TRect{0, 0, 300, 280}), fresh);
    dialogs->clear();
    click(110, 190);
    EXPECT_EQ(dialogs->messages.back().text, QStringLiteral("This image must 1st be calibrated!"));
}

TEST_F(DigitizingTest, OnlyAllLowerAndAllUpperExtensionsAreRecognised) {
    const QString good = writeChart(QStringLiteral("plain.bmp"));
    for (const char* name : {"chart.Bmp", "chart.Jpg", "chart.Jpeg", "chart.Png", "chart.Tif",
                             "chart.Gif", "chart.WebP", "chart.txt", "chart"}) {
        dialogs->clear();
        // The copies are valid bitmaps, so it is the name alone that gets them refused.
        QFile::copy(good, folder.file(QString::fromLatin1(name)));
        form().FileOpen1Accept(folder.file(QString::fromLatin1(name)));
        ASSERT_EQ(dialogs->messages.size(), 1u) << name;
        EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("Must open a bitmap or JPEG image."));
        EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Invalid File Type"));
        EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Warning);
        // Still the name of a form without a picture: the refusal comes before any state is
        // changed.
        EXPECT_EQ(st().imageFileName, QStringLiteral("Untitled"));
    }
    QFile::copy(good, folder.file(QStringLiteral("UPPER.BMP")));
    dialogs->clear();
    form().FileOpen1Accept(folder.file(QStringLiteral("UPPER.BMP")));
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(st().imageFileName, folder.file(QStringLiteral("UPPER.BMP")));
}

TEST_F(DigitizingTest, ACorruptPictureLeavesEverythingAsItWas) {
    openChart(writeChart(QStringLiteral("chart.bmp")));
    calibrateByClicks();
    click(110, 190);
    const QImage before = picture().copyRegion(TRect{0, 0, 400, 300});
    QFile bad(folder.file(QStringLiteral("broken.jpg")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The name passes the extension check and the first bytes are those of a JPEG, so the failure
    // comes from decoding the content.
    bad.write("\xFF\xD8\xFF\xE0 this is not a picture");
    bad.close();
    dialogs->clear();
    openChart(bad.fileName());
    // Points and a calibration are present, yet the error is the only message: loading fails
    // before any question about unsaved work or the calibration is put.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Grafelto"));
    EXPECT_TRUE(dialogs->messages[0].text.contains(QStringLiteral("broken.jpg")))
        << dialogs->messages[0].text.toStdString();
    EXPECT_EQ(st().imageFileName, folder.file(QStringLiteral("chart.bmp")));
    EXPECT_EQ(form().StatusBar1->panelText(4), folder.file(QStringLiteral("chart.bmp")));
    EXPECT_EQ(st().pointCount, 1);
    EXPECT_TRUE(session().getBool(QStringLiteral("calibrated")));
    EXPECT_EQ(picture().copyRegion(TRect{0, 0, 400, 300}), before);
}

TEST_F(DigitizingTest, SavingThePictureByTheFilterAlone) {
    // Queued although no save should happen: if one did go through, none.bmp would exist and the
    // check below would fail.
    dialogs->chooseFile(folder.file(QStringLiteral("none.bmp")));
    form().ImageFileSaveAs->trigger();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("No image is currently open to save."));
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("Error"));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("none.bmp"))));

    openChart(writeChart(QStringLiteral("chart.bmp")));
    calibrateByClicks();
    click(110, 190);
    const QString marked = folder.file(QStringLiteral("marked.bmp"));
    dialogs->chooseFile(marked, 2);  // "Jpeg File", whatever the name says
    form().ImageFileSaveAs->trigger();
    // No earlier save has chosen a filter, so the default extension is that of the first one.
    EXPECT_EQ(dialogs->fileRequests.back().defaultExt, QStringLiteral("bmp"));
    EXPECT_EQ(dialogs->fileRequests.back().filters,
              QStringList({QStringLiteral("Bitmap File"), QStringLiteral("*.bmp"),
                           QStringLiteral("Jpeg File"), QStringLiteral("*.jpg;*.jpeg"),
                           QStringLiteral("PNG File"), QStringLiteral("*.png")}));
    QFile file(marked);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // FF D8 opens every JPEG stream, whereas a bitmap starts with "BM". The chosen filter has
    // decided the format against the .bmp in the name.
    EXPECT_TRUE(file.read(2).startsWith("\xFF\xD8"));
    file.close();

    dialogs->chooseFile(folder.file(QStringLiteral("again.bmp")), 1);
    form().ImageFileSaveAs->trigger();
    // The filter of the save before, number 2, now sets the default extension. The request is made
    // up before this dialog's own choice of filter 1 is known.
    EXPECT_EQ(dialogs->fileRequests.back().defaultExt, QStringLiteral("jpg"));
    Bitmap saved;
    saved.LoadFromBmp(folder.file(QStringLiteral("again.bmp")));
    // A bitmap loses nothing, so the file can be compared exactly, markers included.
    EXPECT_EQ(saved.copyRegion(TRect{0, 0, 400, 300}), picture().copyRegion(TRect{0, 0, 400, 300}));
    // Saving changes nothing else.
    EXPECT_EQ(st().imageFileName, folder.file(QStringLiteral("chart.bmp")));
}

// A 32-bit BMP that keeps alpha in the fourth byte of each pixel, every
// byte different from its neighbours.
QByteArray alphaBmp(int width, int height) {
    QByteArray b;
    // Writes the low byte first, the order BMP uses, whatever the machine's own order is: put(40,
    // 4) appends 40, 0, 0, 0.
    auto put = [&b](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) {
            b.append(char((v >> (8 * i)) & 0xFF));
        }
    };
    // At four bytes a pixel each row is a multiple of four long, so it needs no padding. 400 by
    // 300 pixels make 480000 bytes, and the file size below becomes 480054.
    const std::uint32_t pixelBytes = std::uint32_t(width) * std::uint32_t(height) * 4;
    b.append("BM");
    put(14 + 40 + pixelBytes, 4);  // file size
    put(0, 4);                     // reserved
    put(14 + 40, 4);               // pixel data offset
    put(40, 4);                    // header size
    put(std::uint32_t(width), 4);
    put(std::uint32_t(height), 4);  // bottom-up
    put(1, 2);                      // planes
    put(32, 2);                     // bits per pixel
    put(0, 4);                      // no compression
    put(pixelBytes, 4);
    put(2835, 4);  // resolution
    put(2835, 4);
    put(0, 4);  // colours used, important
    put(0, 4);
    std::uint32_t noise = 1;
    for (std::uint32_t i = 0; i < pixelBytes; ++i) {
        // Unsigned arithmetic wraps around by definition, so the same bytes come out on each run.
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        noise = noise * 1664525u + 1013904223u;
        b.append(char(noise >> 24));
    }
    return b;
}

TEST_F(DigitizingTest, MarkersComeOffAnAlphaPictureInItsOwnBytes) {
    const QString path = folder.file(QStringLiteral("alpha.bmp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(alphaBmp(400, 300));
    file.close();
    openChart(path);
    // The rest of the test needs the alpha bytes kept. In this format the colours are not
    // multiplied by alpha, so even the colour of a fully transparent pixel survives.
    ASSERT_EQ(picture().image().format(), QImage::Format_ARGB32);
    // Encoded bytes are compared instead of visible colours, so a change in alpha alone is noticed
    // as well.
    const QByteArray original = picture().encodeBmp();

    // Two points over the first calibration marker, then each kind hidden
    // and shown, the points taken back and the calibration markers hidden.
    calibrateByClicks();
    // The calibration marker covers x 40 to 64 and y 240 to 264. This point's marker covers 46 to
    // 70 and 236 to 260, the next one's 52 to 76 and 242 to 266, so all three overlap.
    click(56, 246);
    click(62, 252);
    form().ViewPointMarkers->trigger();
    form().viewCalPointsAction->trigger();
    // The point markers return while the calibration markers are still hidden, so the order of
    // drawing now differs from the order in which the points were clicked.
    form().ViewPointMarkers->trigger();
    form().viewCalPointsAction->trigger();
    click(0, 0, Qt::RightButton);
    click(0, 0, Qt::RightButton);
    EXPECT_EQ(st().pointCount, 0);
    form().viewCalPointsAction->trigger();
    // Compared inside EXPECT_TRUE so that a failure does not print both byte arrays.
    EXPECT_TRUE(picture().encodeBmp() == original);
}

}  // namespace
