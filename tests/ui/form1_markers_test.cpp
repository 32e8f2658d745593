#include <QAction>
#include <QImage>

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
        const Bitmap& picture = form().Image1->Picture();
        const TRect all{0, 0, 100, 80};

        form().drawPointMarker(50, 40, 1, 25);
        EXPECT_EQ(form().document.copyImage.Width(), 2500);
        EXPECT_EQ(form().document.state.pointSlotRect, (TRect{25, 0, 50, 25}));
        EXPECT_EQ(picture.Pixel(47, 40), ticked ? form().document.state.pointMarkerColor : clWhite);
        form().erasePointMarker(50, 40, 25);
        EXPECT_EQ(picture.copyRegion(all), white);

        form().drawCalMarker(20, 20, 3, 50);
        EXPECT_EQ(form().document.calPointsImage.Width(), 75);
        EXPECT_EQ(form().document.state.calSlotRect, (TRect{50, 0, 75, 25}));
        EXPECT_EQ(picture.Pixel(17, 20), ticked ? form().document.state.calMarkerColor : clWhite);
        form().eraseCalMarker(20, 20, 50);
        EXPECT_EQ(picture.copyRegion(all), white);
    }
}

}  // namespace
