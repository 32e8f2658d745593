/*
 * Drives the view commands for magnification, crosshair, marker colours and marker visibility, and
 * checks the result in the menus, the stored state and the pixels drawn. Colour dialogs are
 * answered by queuing a choice or a cancel before the command is triggered. Marker tests look for
 * colours in small squares around the clicked points, or compare whole pictures taken before and
 * after.
 */
#include <QAction>
#include <QTest>

#include "calibration/calibrate_form.h"
#include "support/work_fixture.h"
#include "workspace/image_view.h"
#include "workspace/zoom_form.h"

namespace {

class ViewOptionsTest : public WorkTest {
protected:
    TZoomForm& zoom() { return *windows.ZoomForm; }

    // The colours that occur in a rectangle of the picture.
    QSet<QRgb> coloursIn(const TRect& r) {
        const QImage part = picture().copyRegion(r);
        QSet<QRgb> out;
        for (int y = 0; y < part.height(); ++y) {
            for (int x = 0; x < part.width(); ++x) {
                // The alpha byte is forced to opaque, because qRgb() yields opaque values and a
                // picture without alpha may hold anything there.
                out.insert(part.pixel(x, y) | 0xFF000000u);
            }
        }
        return out;
    }
};

TEST_F(ViewOptionsTest, MagnificationTicksBothMenusAndNamesTheFactor) {
    putPicture(chartImage());
    QTest::mouseMove(form().Image1, QPoint(200, 150));
    // A copy, not a reference, so it keeps the 2X square while the state changes.
    const TRect before = st().zoomSourceRect;

    form().pop8X->trigger();
    for (QAction* ticked : {form().Mag8X, form().pop8X}) {
        EXPECT_TRUE(ticked->isChecked());
    }
    for (QAction* unticked : {form().Mag2X, form().pop2X, form().Mag4X, form().pop16X}) {
        EXPECT_FALSE(unticked->isChecked());
    }
    EXPECT_EQ(zoom().windowTitle(), QStringLiteral("Zoom 8X"));
    EXPECT_EQ(st().magnification, 8.0);
    // The magnified square changes only at the next move.
    EXPECT_EQ(st().zoomSourceRect, before);
    QTest::mouseMove(form().Image1, QPoint(201, 150));
    // A higher factor shows less of the picture in the same window: 8X needs a quarter of the
    // width that 2X does.
    EXPECT_LT(st().zoomSourceRect.width(), before.width());

    // This time the command comes from the other menu, so the ticks are shown to follow in both
    // directions.
    form().Mag16X->trigger();
    EXPECT_TRUE(form().pop16X->isChecked());
    EXPECT_FALSE(form().pop8X->isChecked());
    EXPECT_EQ(zoom().windowTitle(), QStringLiteral("Zoom 16X"));
}

TEST_F(ViewOptionsTest, WidthThenColourDrawsTheCrosshairWithBoth) {
    putPicture(QImage(400, 300, QImage::Format_RGB32));
    // A new QImage has undefined pixels; the white fill gives the crosshair a known background to
    // be counted against.
    basePicture().canvas().FillRect(TRect{0, 0, 400, 300}, clWhite);
    QTest::mouseMove(form().Image1, QPoint(200, 150));

    form().popCHW4->trigger();
    EXPECT_TRUE(form().CHW4->isChecked());
    EXPECT_EQ(form().document.crossHairPenWidth, 4);
    dialogs->pickColor(clBlue);
    form().CrossHairColorAction->trigger();
    EXPECT_EQ(st().crossHairColor, clBlue);
    EXPECT_EQ(dialogs->colorRequests, std::vector<TColor>{clBlack});

    const Bitmap& surface = zoom().surface();
    const int cx = zoom().ClientWidth() / 2;
    const int cy = zoom().ClientHeight() / 2;
    // A blue bar four pixels thick along the horizontal arm.
    int blueRows = 0;
    // Nine rows are searched, since a pen four pixels wide cannot lie evenly about one row and may
    // have its extra row on either side. The column 20 pixels from the centre keeps clear of the
    // vertical arm.
    for (int y = cy - 4; y <= cy + 4; ++y) {
        if (surface.Pixel(cx + 20, y) == clBlue) {
            ++blueRows;
        }
    }
    EXPECT_EQ(blueRows, 4);
    EXPECT_EQ(surface.Pixel(cx + 20, cy - 10), clWhite);
}

TEST_F(ViewOptionsTest, ACancelledColourDialogChangesNothing) {
    dialogs->cancelColor();
    form().CrossHairColorAction->trigger();
    dialogs->cancelColor();
    form().pickPointColor->trigger();
    dialogs->cancelColor();
    form().CalibrationPointColor1->trigger();
    EXPECT_EQ(st().crossHairColor, clBlack);
    EXPECT_EQ(st().pointMarkerColor, clBlack);
    EXPECT_EQ(st().calMarkerColor, clRed);
    // The document's pen colour is kept apart from the state's crosshair colour and starts red,
    // not black; a cancel must leave both alone.
    EXPECT_EQ(form().document.crossHairPenColor, clRed);

    // The dialog opens on the colour last accepted in it, by any command.
    dialogs->pickColor(makeColor(0, 128, 0));
    form().CalibrationPointColor1->trigger();
    dialogs->cancelColor();
    form().CrossHairColorAction->trigger();
    // Five openings in order: three cancelled and one accepted all start from black, even for the
    // calibration colour that is red. The last starts from the green just accepted, although
    // another command asked for it.
    EXPECT_EQ(dialogs->colorRequests,
              (std::vector<TColor>{clBlack, clBlack, clBlack, clBlack, makeColor(0, 128, 0)}));
}

TEST_F(ViewOptionsTest, PointMarkersAreRedrawnInTheNewColour) {
    putPicture(chartImage());
    calibrateByClicks();
    form().viewCalPointsAction->trigger();  // calibration markers out of the way
    // Taken once the calibration markers are hidden and before any point is clicked, so it can be
    // compared with the picture after the point markers are hidden too.
    const QImage clean = pixels();
    click(100, 100);
    click(110, 108);
    click(200, 200);
    const TColor green = makeColor(0, 200, 0);
    dialogs->pickColor(green);
    form().pickPointColor->trigger();
    // The square covers 195 to 205 both ways, centred on the lone marker at (200, 200). Green must
    // be there and black gone, so the old marker was replaced and not just drawn over in part.
    EXPECT_TRUE(coloursIn(TRect{195, 195, 206, 206}).contains(qRgb(0, 200, 0)));
    EXPECT_FALSE(coloursIn(TRect{195, 195, 206, 206}).contains(qRgb(0, 0, 0)));
    // The pixels under the markers are still those before they were first drawn.
    form().ViewPointMarkers->trigger();
    EXPECT_EQ(pixels(), clean);
}

TEST_F(ViewOptionsTest, RecolouringHiddenMarkersDrawsNothingUntilShown) {
    putPicture(chartImage());
    calibrateByClicks();
    form().viewCalPointsAction->trigger();
    click(200, 200);
    form().ViewPointMarkers->trigger();
    const QImage hidden = pixels();
    dialogs->pickColor(clBlue);
    form().pickPointColor->trigger();
    // The new colour is only remembered while the markers are hidden; showing them again below is
    // what draws it.
    EXPECT_EQ(pixels(), hidden);
    form().ViewPointMarkers->trigger();
    EXPECT_TRUE(coloursIn(TRect{195, 195, 206, 206}).contains(qRgb(0, 0, 255)));
}

TEST_F(ViewOptionsTest, CalibrationMarkerColourLeavesThePointColour) {
    putPicture(chartImage());
    calibrateByClicks();
    dialogs->pickColor(clBlue);
    form().CalibrationPointColor1->trigger();
    // This square surrounds (50, 250), where calibrateByClicks() has left a marker.
    EXPECT_TRUE(coloursIn(TRect{45, 245, 56, 256}).contains(qRgb(0, 0, 255)));
    // Markers of both kinds are drawn on this picture, so blue must not linger in its pen; the
    // point clicked next has to come out black.
    EXPECT_EQ(basePicture().canvas().PenColor, clBlack);
    click(200, 200);
    const QSet<QRgb> point = coloursIn(TRect{195, 195, 206, 206});
    EXPECT_TRUE(point.contains(qRgb(0, 0, 0)));
    EXPECT_FALSE(point.contains(qRgb(0, 0, 255)));
}

}  // namespace
