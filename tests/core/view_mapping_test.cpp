#include <gtest/gtest.h>

#include <cmath>

#include "calibration/calibration_markers.h"
#include "platform/errors.h"
#include "support/qt_printers.h"
#include "workspace/magnifier.h"
#include "workspace/view_mapping.h"
#include "workspace/window_placement.h"

namespace {

TEST(ViewMappingTest, ZoomStaysInRangeAndFindsPowersOfTwoAgain) {
    ViewMapping m;
    EXPECT_EQ(m.setZoom(64.0), 32.0);
    EXPECT_EQ(m.setZoom(0.01), 0.125);
    EXPECT_EQ(m.setZoom(std::nan("")), 0.125);
    // Five notches in and five out come back to 1:1 exactly.
    double z = 1.0;
    for (int i = 0; i < 5; ++i) {
        z = m.setZoom(ViewMapping::wheelZoomed(z, 1.0));
    }
    for (int i = 0; i < 5; ++i) {
        z = m.setZoom(ViewMapping::wheelZoomed(z, -1.0));
    }
    EXPECT_EQ(z, 1.0);
    EXPECT_FALSE(m.zoomedIn());
}

TEST(ViewMappingTest, ScreenAndPictureMapBothWays) {
    struct Case {
        double zoom;
        int s;
        double position;
    };
    const Case cases[] = {
        {1.0, 0, 0.0},   {1.0, 57, 57.0},      {2.0, 0, -0.25}, {2.0, 1, 0.25},
        {4.0, 9, 1.875}, {32.0, 0, -0.484375}, {0.5, 3, 6.5},   {0.125, 2, 19.5},
    };
    for (const Case& c : cases) {
        ViewMapping m;
        m.setZoom(c.zoom);
        EXPECT_EQ(m.toPicture(c.s), c.position) << c.zoom << " " << c.s;
        if (c.zoom >= 1.0) {
            EXPECT_EQ(m.toScreen(c.position), c.s) << c.zoom << " " << c.s;
        }
    }
}

TEST(ViewMappingTest, PaintingTakesWholePicturePixelsUnderTheExposedArea) {
    ViewMapping m;
    m.setZoom(4.0);
    const QSize picture(100, 50);
    EXPECT_EQ(m.sourceFor(QRect(0, 0, 4, 4), picture), QRect(0, 0, 1, 1));
    EXPECT_EQ(m.sourceFor(QRect(3, 3, 2, 2), picture), QRect(0, 0, 2, 2));
    EXPECT_EQ(m.sourceFor(QRect(390, 190, 100, 100), picture), QRect(97, 47, 3, 3));
    EXPECT_EQ(m.screenSize(picture), QSize(400, 200));
    m.setZoom(0.125);
    EXPECT_EQ(m.sourceFor(QRect(1, 1, 2, 1), picture), QRect(8, 8, 16, 8));
    EXPECT_EQ(m.screenSize(QSize(6000, 4001)), QSize(750, 501));
}

TEST(ViewMappingTest, FitAndAnchorKeepTheRightPlace) {
    EXPECT_DOUBLE_EQ(ViewMapping::fitZoom(QSize(600, 300), QSize(1200, 400)), 0.5);
    EXPECT_DOUBLE_EQ(ViewMapping::fitZoom(QSize(600, 300), QSize(0, 0)), 1.0);
    // The content coordinate under the anchor, (scroll + anchor) / zoom,
    // stays the same.
    const double scroll = ViewMapping::anchoredScroll(100.0, 50.0, 2.0, 4.0);
    EXPECT_DOUBLE_EQ((scroll + 50.0) / 4.0, (100.0 + 50.0) / 2.0);
}

TEST(ViewMappingTest, PositionsReadAsTheirPixelAndTheirTexts) {
    struct Case {
        double p;
        int pixel;
        const char* panel;  // zoomed in
        const char* cell;
    };
    const Case cases[] = {
        {12.0, 12, "12.00", "12"},     {1.875, 2, "1.88", "1.875"},
        {-0.25, 0, "-0.25", "-0.25"},  {2.5, 2, "2.50", "2.5"},
        {-0.5, -1, "-0.50", "-0.5"},   {2.640625, 3, "2.64", "2.640625"},
        {-0.004, 0, "0.00", "-0.004"}, {1e12, 2147483647, "1000000000000.00", "1e+12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(holdingPixel(c.p), c.pixel) << c.p;
        EXPECT_EQ(pixelPanelText(c.p, true), QString::fromLatin1(c.panel)) << c.p;
        EXPECT_EQ(pixelCellText(c.p), QString::fromLatin1(c.cell)) << c.p;
    }
    EXPECT_EQ(pixelPanelText(12.0, false), QStringLiteral("12"));
}

TEST(ViewMappingTest, ClickedCalibrationCellsMayHoldFractions) {
    EXPECT_EQ(calibrationCellPixel(QStringLiteral("49.875"), true), 50);
    EXPECT_EQ(calibrationCellPixel(QStringLiteral("17"), false), 17);
    // A typed row holds whole pixels, as before; nothing else passes either.
    for (const auto& [text, clicked] :
         {std::pair{"4.5", false}, std::pair{"1x", true}, std::pair{"", true}}) {
        try {
            calibrationCellPixel(QString::fromLatin1(text), clicked);
            ADD_FAILURE() << text;
        } catch (const GrafeltoError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(text)));
        }
    }
}

TEST(ViewMappingTest, TheMagnifierMapsItsPixelsBackToThePicture) {
    double x = 0.0;
    double y = 0.0;
    EXPECT_FALSE(Magnifier::pictureAt(TRect{}, TRect{0, 0, 200, 200}, 5, 5, x, y));
    // 100 x 100 picture pixels from (71, 31) over 200 x 200: half a pixel each.
    ASSERT_TRUE(Magnifier::pictureAt(TRect{71, 31, 171, 131}, TRect{0, 0, 200, 200}, 100, 1, x, y));
    EXPECT_DOUBLE_EQ(x, 120.75);
    EXPECT_DOUBLE_EQ(y, 31.25);
    // A step with a fractional pointer still copies whole pixels.
    const Magnifier::Step step = Magnifier::plan(9.875, 9.125, 100, 100, 40, 40, 4.0);
    EXPECT_EQ(step.source, (TRect{5, 5, 15, 15}));
}

TEST(WindowPlacementTest, CornersOfTheAreaKeptOnTheScreen) {
    const QRect area(100, 50, 800, 600);  // right edge 899, bottom 649
    const QRect screen(0, 0, 1000, 700);
    EXPECT_EQ(WindowPlacement::topRightOf(area, QSize(201, 201), screen), QPoint(691, 58));
    EXPECT_EQ(WindowPlacement::bottomRightOf(area, QSize(390, 190), screen), QPoint(502, 452));
    // An area reaching beyond the screen puts the window back on it; one too
    // small puts it at the screen's top left.
    EXPECT_EQ(WindowPlacement::topRightOf(QRect(700, -20, 800, 600), QSize(201, 201), screen),
              QPoint(799, 0));
    EXPECT_EQ(WindowPlacement::bottomRightOf(area, QSize(1200, 900), screen), QPoint(0, 0));
}

// A tool window goes where it covers the least of the picture in sight:
// the area's bottom right while that is clear, over the data table when the
// picture fills the area, elsewhere when the table's place covers more.
TEST(WindowPlacementTest, AToolWindowCoversTheLeastOfThePicture) {
    const QRect screen(0, 0, 1600, 1000);
    const QRect table(0, 60, 220, 900);
    const QRect area(224, 60, 1376, 900);  // right edge 1599, bottom 959
    const QSize window(390, 220);
    const QPoint bottomRight(1202, 732);
    const QPoint overTable(8, 68);
    const struct {
        const char* what;
        QRect picture;
        QPoint at;
    } cases[] = {
        {"no picture", QRect(), bottomRight},
        {"a small picture in the middle", QRect(700, 300, 400, 300), bottomRight},
        {"a fitted picture filling the area", area, overTable},
        {"a picture over the right half", QRect(900, 60, 700, 900), overTable},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowPlacement::leastCovering(window, c.picture, area, table, screen), c.at)
            << c.what;
    }
}

TEST(WindowPlacementTest, AMoveThatIsNotTheProgramsIsTheUsers) {
    WindowPlacement p;
    p.moved(QPoint(3, 3), QPoint(5, 25));
    EXPECT_TRUE(p.mayPlace());
    p.placing(QPoint(10, 10));
    p.moved(QPoint(8, 8), QPoint(10, 10));    // not framed yet
    p.moved(QPoint(10, 10), QPoint(12, 32));  // framed
    EXPECT_TRUE(p.mayPlace());
    p.moved(QPoint(40, 10), QPoint(42, 32));
    EXPECT_FALSE(p.mayPlace());
}

}  // namespace
