#include <QAction>
#include <QImage>

#include <functional>

#include "calibration/calibrate_form.h"
#include "calibration/calibration_table.h"
#include "platform/grid_view.h"
#include "support/app_fixture.h"
#include "workspace/image_view.h"

namespace {

using Form1MarkersTest = AppTest;

// The main window's marker routines work on its displayed picture and its two
// strips, and follow the two marker switches the View menu shows.
TEST_F(Form1MarkersTest, RoutinesDrawOnThePictureAsTheViewTicksSay) {
    for (bool ticked : {true, false}) {
        SCOPED_TRACE(ticked ? "markers shown" : "markers hidden");
        QImage white(100, 80, QImage::Format_RGB32);
        white.fill(Qt::white);
        putPicture(white);
        form().document.copyImage = Bitmap();
        form().document.calPointsImage = Bitmap();
        // The document holds the two switches; the View menu shows them.
        form().document.setPointMarkersShown(ticked);
        form().document.setCalMarkersShown(ticked);
        EXPECT_EQ(form().ViewPointMarkers->isChecked(), ticked);
        EXPECT_EQ(form().ViewCalibrationPoints->isChecked(), ticked);
        const auto shown = [&] { return form().document.markedPicture(); };
        const TRect all{0, 0, 100, 80};

        form().drawPointMarker(50, 40, 1, 25);
        EXPECT_EQ(form().document.state.pointSlotRect, (TRect{25, 0, 50, 25}));
        EXPECT_EQ(shown().Pixel(47, 40), ticked ? form().document.state.pointMarkerColor : clWhite);
        form().erasePointMarker(50, 40, 25);
        EXPECT_EQ(shown().copyRegion(all), white);
        // The slot the marker left keeps the white it was drawn over.
        EXPECT_EQ(form().document.copyImage.Width(), 2500);
        EXPECT_EQ(form().document.copyImage.Pixel(25 + 7, 10), clWhite);

        form().drawCalMarker(20, 20, 3, 50);
        if (ticked) {
            // A shown marker's patch goes into its slot when files are written.
            EXPECT_EQ(form().document.burnedMarkers().calStrip.Width(), 75);
        }
        EXPECT_EQ(form().document.state.calSlotRect, (TRect{50, 0, 75, 25}));
        EXPECT_EQ(shown().Pixel(17, 20), ticked ? form().document.state.calMarkerColor : clWhite);
        form().eraseCalMarker(20, 20, 50);
        EXPECT_EQ(shown().copyRegion(all), white);
    }
}

// Both calibration-marker commands read every pixel cell before they touch
// the tick or the picture: a cell that is not a whole number stops them with
// the markers as they were, so that the next show cannot save patches that
// hold markers.
TEST_F(Form1MarkersTest, ABadPixelCellLeavesTheTickAndThePictureAsTheyWere) {
    struct Case {
        const char* name;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"View Calibration Markers", [&] { form().viewCalPointsAction->trigger(); }},
        {"Calibration Marker Color",
         [&] {
             dialogs->pickColor(makeColor(0, 128, 0));
             form().CalibrationPointColor1->trigger();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage white(100, 80, QImage::Format_RGB32);
        white.fill(Qt::white);
        putPicture(white);
        form().document.copyImage = Bitmap();
        form().document.calPointsImage = Bitmap();
        form().document.setCalMarkersShown(true);
        StringGrid& table = form().CalibrateForm->CalibrateGrid->grid();
        table.ClearNormalCells();
        table.SetCells(CalibrationTable::kPixelXCol, 1, QStringLiteral("30"));
        table.SetCells(CalibrationTable::kPixelYCol, 1, QStringLiteral("30"));
        form().drawCalMarker(30, 30, 1, 0);
        table.SetCells(CalibrationTable::kPixelXCol, 2, QStringLiteral("60"));
        table.SetCells(CalibrationTable::kPixelYCol, 2, QStringLiteral("4.5"));
        const auto picture = [&] { return form().document.markedPicture(); };
        const QImage marked = picture().image();
        dialogs->clear();

        c.command();
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("'4.5' is not a valid integer value"));
        EXPECT_TRUE(form().ViewCalibrationPoints->isChecked());
        EXPECT_EQ(picture().image(), marked);

        // Mended, the cell lets the markers go off and on and off cleanly.
        table.SetCells(CalibrationTable::kPixelYCol, 2, QStringLiteral("40"));
        form().viewCalPointsAction->trigger();
        EXPECT_FALSE(form().ViewCalibrationPoints->isChecked());
        EXPECT_EQ(picture().copyRegion(TRect{0, 0, 100, 80}), white);
        form().viewCalPointsAction->trigger();
        EXPECT_NE(picture().Pixel(57, 40), clWhite);
        form().viewCalPointsAction->trigger();
        EXPECT_EQ(picture().copyRegion(TRect{0, 0, 100, 80}), white);
    }
}

}  // namespace
