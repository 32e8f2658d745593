/*
 * Drives the main form with synthetic mouse moves over the picture and checks what follows: the
 * status panels, the data values computed from the calibration, and the square of picture copied
 * into the magnifier. The fixture's helpers set the stage, either a calibration typed into the
 * grid or a numbered picture with a magnifier of known size, and moveTo then supplies the event.
 * Results are read from the document's shared state and from the magnifier's surface, so a test
 * that needs a calibration or an open picture must set it up before its first move.
 */
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>

#include "app/shell_widgets.h"
#include "calibration/calibrate_form.h"
#include "platform/grid_view.h"
#include "support/app_fixture.h"
#include "workspace/image_view.h"
#include "workspace/zoom_form.h"

namespace {

using Rows = std::array<std::array<const char*, 4>, 3>;

// A picture in which every pixel has a colour of its own.
QImage numberedImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red and green repeat every 256 pixels and blue tells the repeats apart: (5, 0) has
            // blue 64, (261, 0) has blue 80. This stays unique while x is below 3072 and y below
            // 4096. Blue is at least 64, so no pixel can be mistaken for the pure red crosshair.
            image.setPixel(x, y, qRgb(x % 256, y % 256, 64 + (x / 256) * 16 + y / 256));
        }
    }
    return image;
}

class PointerTrackingTest : public AppTest {
protected:
    TZoomForm& zoom() { return *windows.ZoomForm; }
    QString panel(int i) { return form().StatusBar1->panelText(i); }

    // The pointer moves onto picture pixel (x, y), a little inside it. The
    // event is sent directly: QTest::mouseMove skips a move to where the
    // pointer already is and takes (0, 0) for the widget's centre.
    void moveTo(int x, int y) {
        ImageView* image = form().Image1;
        // The unequal fractions show up rounding: (12, 34) is sent as (12.25, 34.75), which gives
        // row 34 when truncated but 35 when rounded.
        const QPointF local(x + 0.25, y + 0.75);
        QMouseEvent move(QEvent::MouseMove, local, image->mapToGlobal(local), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(image, &move);
    }

    // Each row is one reference point: pixel x, pixel y, data x, data y. The grid's cells are
    // addressed from 1, the array from 0. The ASSERT lines return from this helper only, so a
    // failed calibration is recorded but the calling test runs on.
    void calibrate(const Rows& rows, QAction* plotType) {
        plotType->trigger();
        // Drops anything the plot type command reported, so the check at the end sees messages
        // from the calibration alone.
        dialogs->clear();
        StringGrid& grid = windows.CalibrateForm->CalibrateGrid->grid();
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 4; ++c) {
                grid.SetCells(c, r,
                              QString::fromLatin1(rows[std::size_t(r - 1)][std::size_t(c - 1)]));
            }
        }
        windows.Form1->calibrationSession.CalibrateButtonClick();
        ASSERT_TRUE(windows.Form1->calibrationSession.getBool(QStringLiteral("calibrated")));
        ASSERT_TRUE(dialogs->messages.empty());
    }

    // One fixed format, because QImage comparison also fails on differing formats.
    QImage surfaceImage() { return zoom().surface().image().convertToFormat(QImage::Format_RGB32); }

    // Opens a 400 x 300 picture and gives the magnifier a known client size.
    void openNumberedPicture() {
        putPicture(numberedImage(400, 300));
        // An odd size gives the square a middle pixel, 100, with 100 pixels on either side; the
        // expected crosshair and source rectangles below rest on it.
        zoom().resize(201, 201);
        QCoreApplication::processEvents();
        ASSERT_EQ(zoom().ClientWidth(), 201);
    }

    TColor background() { return zoom().backgroundColor(); }
    TColor picturePixel(int x, int y) { return form().Image1->Picture().Pixel(x, y); }
};

TEST_F(PointerTrackingTest, MovesShowThePixelAndUncalibratedKeepTheDataPanels) {
    const QImage before = surfaceImage();
    moveTo(12, 34);
    EXPECT_EQ(panel(0), QStringLiteral("X Pixel: 12"));
    EXPECT_EQ(panel(1), QStringLiteral("Y Pixel: 34"));
    EXPECT_EQ(panel(2), QStringLiteral("X Data:"));
    EXPECT_EQ(panel(3), QStringLiteral("Y Data :"));
    // Without a calibration the data value keeps its initial zero.
    EXPECT_EQ(form().document.state.cursorDataX, 0.0);
    // No picture is open: the magnifier is left alone.
    EXPECT_EQ(surfaceImage(), before);
    EXPECT_TRUE(form().document.state.zoomSourceRect.isEmpty());
}

// The linear case maps pixel x = 40 x + 100 and pixel y = -3 y + 350, so (301, 201) gives 201 / 40
// = 5.025 and -149 / -3 = 49.67, shown to four digits. In the log-log case row 200 is halfway
// between 1 and 100 on a log scale, hence 10.
TEST_F(PointerTrackingTest, CalibratedMovesShowTheDataValues) {
    const struct {
        const char* name;
        Rows rows;
        QAction* TForm1::*plotType;
        QPoint pixel;
        const char* x;
        const char* y;
    } cases[] = {
        {"linear",
         {{{"100", "350", "0", "0"}, {"500", "350", "10", "0"}, {"100", "50", "0", "100"}}},
         &TForm1::Linear1,
         {301, 201},
         "X data: 5.025",
         "Y data: 49.67"},
        // Log axes show the exponential of the linear inverse.
        {"log-log",
         {{{"0", "400", "1", "1"}, {"100", "400", "2.5e6", "1"}, {"0", "0", "1", "100"}}},
         &TForm1::LogLog1,
         {100, 200},
         "X data: 2.5E6",
         "Y data: 10"},
        // Turned by 90°: a is zero and x comes from the second equation.
        {"turned by 90 degrees",
         {{{"100", "300", "0", "0"}, {"100", "100", "10", "0"}, {"300", "300", "0", "10"}}},
         &TForm1::Linear1,
         {300, 100},
         "X data: 10",
         "Y data: 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case calibrates over the one before, so the plot type has to be set again every
        // time.
        calibrate(c.rows, form().*c.plotType);
        moveTo(c.pixel.x(), c.pixel.y());
        EXPECT_EQ(panel(2), QString::fromUtf8(c.x));
        EXPECT_EQ(panel(3), QString::fromUtf8(c.y));
        EXPECT_TRUE(form().document.state.cursorDataInRange);
    }
}

TEST_F(PointerTrackingTest, AMoveKeepsTheWorkingValuesOfTheMapping) {
    calibrate({{{"100", "350", "0", "0"}, {"500", "350", "10", "0"}, {"100", "50", "0", "100"}}},
              form().Linear1);
    moveTo(300, 200);
    const WorkingState& s = form().document.state;
    EXPECT_EQ(s.mapCoefficients, (std::array<double, 6>{40, 0, 100, 0, -3, 350}));
    // This is the numerator for y: 40 * (200 - 350) = -6000, and divided by the determinant 40 *
    // -3 = -120 it gives 50.
    EXPECT_EQ(s.mapNumerator, -6000.0);
    EXPECT_EQ(s.mapDeterminant, -120.0);
    EXPECT_EQ(s.cursorDataX, 5.0);
    EXPECT_EQ(s.cursorDataY, 50.0);
    EXPECT_EQ(panel(2), QStringLiteral("X data: 5"));
    EXPECT_EQ(panel(3), QStringLiteral("Y data: 50"));
}

TEST_F(PointerTrackingTest, ADataValueThatOverflowsIsNeitherShownNorKept) {
    // A hundred decades in ten pixels: 40 pixels on, e^x overflows.
    calibrate({{{"0", "400", "1", "1"}, {"10", "400", "1e100", "1"}, {"0", "0", "1", "100"}}},
              form().LogLog1);
    moveTo(5, 200);
    const double x = form().document.state.cursorDataX;
    // Column 5 is half of a hundred decades, so 1e50; the comparison is relative because the value
    // passes through a logarithm and an exponential.
    EXPECT_NEAR(x / 1e50, 1.0, 1e-9);

    moveTo(400, 200);
    EXPECT_EQ(panel(2), QStringLiteral("X data: out of range"));
    EXPECT_EQ(panel(3), QStringLiteral("Y data: 10"));
    EXPECT_FALSE(form().document.state.cursorDataInRange);
    // Column 400 would be 10^4000, far beyond a double, so the value from the previous move must
    // survive unchanged.
    EXPECT_EQ(form().document.state.cursorDataX, x);

    moveTo(5, 200);
    EXPECT_TRUE(form().document.state.cursorDataInRange);
    EXPECT_EQ(panel(2), QStringLiteral("X data: 1E50"));
}

TEST_F(PointerTrackingTest, TheMagnifierFollowsThePointerOnceAPictureIsOpen) {
    openNumberedPicture();
    moveTo(199, 149);
    // A reference, as is the surface below, so the later checks see the state after the second
    // move.
    const WorkingState& s = form().document.state;
    EXPECT_EQ(s.zoomHalfWidth, 50.0);
    // The square is centred on the pixel's far corner: 199 + 1 - 50 = 150 to 199 + 1 + 50 = 250.
    // The right and bottom edges are exclusive, so the last column copied is 249.
    EXPECT_EQ(s.zoomSourceRect, (TRect{150, 100, 250, 200}));
    EXPECT_EQ(s.zoomDestRect, (TRect{0, 0, 201, 201}));
    const Bitmap& surface = zoom().surface();
    EXPECT_EQ(surface.Pixel(0, 0), picturePixel(150, 100));
    EXPECT_EQ(surface.Pixel(200, 200), picturePixel(249, 199));
    // The crosshair, red, with its end points left out.
    EXPECT_EQ(surface.Pixel(50, 100), clRed);
    EXPECT_EQ(surface.Pixel(149, 100), clRed);
    EXPECT_NE(surface.Pixel(150, 100), clRed);
    EXPECT_EQ(surface.Pixel(100, 50), clRed);
    EXPECT_NE(surface.Pixel(100, 150), clRed);

    // At 16X the square is an eighth as wide; the crosshair keeps its size.
    form().document.state.magnification = 16.0;
    // The new magnification takes effect with a move, even one to the same pixel. Half the width
    // is 100 / 16 = 6.25, and 200 - 6.25 = 193.75 and 200 + 6.25 = 206.25 are cut to 193 and 206.
    moveTo(199, 149);
    EXPECT_EQ(s.zoomHalfWidth, 6.25);
    EXPECT_EQ(s.zoomSourceRect, (TRect{193, 143, 206, 156}));
    EXPECT_EQ(surface.Pixel(50, 100), clRed);
    EXPECT_NE(surface.Pixel(150, 100), clRed);
}

TEST_F(PointerTrackingTest, AtTheCornerTheMagnifierIsClearedFirst) {
    openNumberedPicture();
    // Fills the whole surface with picture first, so leftovers would show at the corner.
    moveTo(199, 149);
    moveTo(0, 0);
    const Bitmap& surface = zoom().surface();
    EXPECT_EQ(form().document.state.zoomSourceRect, (TRect{-49, -49, 51, 51}));
    // Beyond the picture's top and left edges: the background, not the old image.
    EXPECT_EQ(surface.Pixel(10, 10), background());
    EXPECT_EQ(surface.Pixel(10, 190), background());
    EXPECT_EQ(surface.Pixel(190, 10), background());
    // Source column 0 lies 49 columns into the square, and 49 * 201 / 100 is about 98.5, so
    // surface pixel 98 is the first to show the picture.
    EXPECT_EQ(surface.Pixel(98, 98), picturePixel(0, 0));
    EXPECT_EQ(surface.Pixel(200, 200), picturePixel(50, 50));
}

TEST_F(PointerTrackingTest, OnTheLastColumnOrRowOnlyTheCrosshairIsDrawn) {
    openNumberedPicture();
    moveTo(199, 149);
    const QImage before = surfaceImage();
    const TRect source = form().document.state.zoomSourceRect;
    // A new pen colour tells a freshly drawn crosshair from the red one left by the first move.
    form().document.crossHairPenColor = makeColor(0, 255, 0);
    // The last column of a 400 wide picture is 399 and the last row of a 300 high one is 299; the
    // other coordinate is well inside, so each edge is tested by itself.
    for (const QPoint last : {QPoint(399, 150), QPoint(200, 299)}) {
        moveTo(last.x(), last.y());
        EXPECT_EQ(form().document.state.zoomSourceRect, source);
        EXPECT_EQ(zoom().surface().Pixel(0, 0), TColor(fromQColor(before.pixelColor(0, 0))));
        EXPECT_EQ(zoom().surface().Pixel(60, 100), makeColor(0, 255, 0));
        EXPECT_EQ(panel(0), QStringLiteral("X Pixel: %1").arg(last.x()));
    }
}

TEST_F(PointerTrackingTest, RefreshCopiesTheLastSquareAgain) {
    openNumberedPicture();
    // Before any move both rectangles are empty: only the crosshair is drawn.
    form().refreshZoom();
    EXPECT_EQ(zoom().surface().Pixel(0, 0), background());
    EXPECT_EQ(zoom().surface().Pixel(60, 100), clRed);

    moveTo(199, 149);
    const QImage after = surfaceImage();
    // Wipes the surface, so the match below can come only from a redraw using the stored
    // rectangles.
    zoom().surface().canvas().FillRect(TRect{0, 0, 201, 201}, clBlack);
    form().refreshZoom();
    EXPECT_EQ(surfaceImage(), after);
}

TEST_F(PointerTrackingTest, TheMenuItemAndTheCloseBoxHideTheMagnifier) {
    ASSERT_TRUE(zoom().isVisible());
    EXPECT_TRUE(form().ViewZoom1->isEnabled());
    openNumberedPicture();
    moveTo(199, 149);

    form().ViewZoom1->trigger();
    EXPECT_FALSE(zoom().isVisible());
    EXPECT_FALSE(form().ViewZoom1->isChecked());
    // Hidden, it still follows the pointer, out of sight.
    moveTo(150, 100);
    // The stored square moves on while the window is hidden: 150 + 1 - 50 = 101 and 100 + 1 - 50 =
    // 51.
    EXPECT_EQ(form().document.state.zoomSourceRect, (TRect{101, 51, 201, 151}));

    form().ViewZoom1->trigger();
    EXPECT_TRUE(zoom().isVisible());
    EXPECT_TRUE(form().ViewZoom1->isChecked());
    // Shown again, it is cleared until the next move.
    EXPECT_EQ(zoom().surface().Pixel(0, 0), background());
    EXPECT_EQ(zoom().surface().Pixel(60, 100), background());

    // Closing the window must also clear the menu item's check mark, or the next trigger would
    // hide instead of show.
    zoom().close();
    EXPECT_FALSE(zoom().isVisible());
    EXPECT_FALSE(form().ViewZoom1->isChecked());
    form().ViewZoom1->trigger();
    EXPECT_TRUE(zoom().isVisible());
    EXPECT_TRUE(form().ViewZoom1->isChecked());
}

TEST_F(PointerTrackingTest, TheMagnifierHasItsPlaceSizeAndPointer) {
    // In the top right corner of the picture area.
    const QWidget* area = form().ScrollBox1->viewport();
    const QPoint areaTopRight = area->mapToGlobal(QPoint(area->width(), 0));
    // QRect::topRight() is the last pixel inside the frame, one short of its edge, hence the added
    // 1 before comparing with the area's width.
    EXPECT_EQ(zoom().frameGeometry().topRight() + QPoint(1, 0),
              areaTopRight + QPoint(-WindowPlacement::kMargin, WindowPlacement::kMargin));
    EXPECT_EQ(zoom().frameGeometry().size(), QSize(201, 201));
    EXPECT_EQ(zoom().cursor().shape(), Qt::ForbiddenCursor);
    EXPECT_EQ(zoom().surface().Width(), zoom().ClientWidth());
}

}  // namespace
