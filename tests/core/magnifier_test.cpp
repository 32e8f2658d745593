/*
 * Checks the magnifier in three stages: planning which square of the picture to show, stretching
 * that square onto a surface, and drawing the crosshair over it. The plan tests are pure
 * arithmetic on a 400 by 300 picture. The copy tests start from a surface filled with one
 * background colour and a picture whose pixels all differ, so an untouched pixel and a wrongly
 * sampled one can both be told. The crosshair tests use the same background and need no picture.
 */
#include <QImage>

#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "workspace/magnifier.h"

namespace {

TEST(MagnifierPlan, CentresTheSquareOnTheNextPixelAndFlagsTheEdges) {
    // The square is centred on (x + 1, y + 1), and its half size is the client's whole-number half
    // divided by the magnification. At 16X, 201 / 2 = 100 and 100 / 16 = 6.25, so the columns run
    // from 200 - 6.25 = 193.75 to 206.25, cut to 193 and 206. In the case at (10, 260), it is the
    // left edge, 11 - 25 = -14, that calls for clearing; the rows end at 286, inside the 300.
    const struct {
        const char* name;
        int x, y;
        int clientWidth, clientHeight;
        double magnification;
        double halfWidth, halfHeight;
        bool copies, clearFirst;
        TRect source;
    } cases[] = {
        {"inside at 2X", 199, 149, 201, 201, 2, 50, 50, true, false, {150, 100, 250, 200}},
        {"inside at 16X, truncated",
         199,
         149,
         201,
         201,
         16,
         6.25,
         6.25,
         true,
         false,
         {193, 143, 206, 156}},
        {"odd client halves round down",
         199,
         149,
         193,
         174,
         2,
         48,
         43.5,
         true,
         false,
         {152, 106, 248, 193}},
        // Truncation is toward zero, so negative edges move right.
        {"corner (0, 0) at 2X", 0, 0, 201, 201, 2, 50, 50, true, true, {-49, -49, 51, 51}},
        {"near the right edge", 380, 150, 201, 201, 2, 50, 50, true, true, {331, 101, 431, 201}},
        {"square just fits", 49, 49, 201, 201, 2, 50, 50, true, false, {0, 0, 100, 100}},
        {"near the bottom edge", 10, 260, 201, 201, 4, 25, 25, true, true, {-14, 236, 36, 286}},
        {"last column", 399, 10, 201, 201, 2, 50, 50, false, false, {}},
        {"last row", 10, 299, 201, 201, 8, 12.5, 12.5, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Magnifier::Step s =
            Magnifier::plan(c.x, c.y, 400, 300, c.clientWidth, c.clientHeight, c.magnification);
        // Exact comparison of doubles works here because the expected halves, such as 6.25 and
        // 43.5, have exact binary forms.
        EXPECT_EQ(s.halfWidth, c.halfWidth);
        EXPECT_EQ(s.halfHeight, c.halfHeight);
        EXPECT_EQ(s.copies, c.copies);
        EXPECT_EQ(s.clearFirst, c.clearFirst);
        EXPECT_EQ(s.source, c.source);
        // A step that copies fills the whole client area; one that does not leaves both rectangles
        // empty, though its half sizes are still worked out.
        const TRect dest = c.copies ? TRect{0, 0, c.clientWidth, c.clientHeight} : TRect{};
        EXPECT_EQ(s.dest, dest);
    }
}

// A picture in which every pixel has a colour of its own.
Bitmap numberedPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Blue tells apart the 256-pixel blocks in which red and green repeat: pixel (399,
            // 299) gets (143, 43, 17). Colours stay unique up to 4096 pixels each way, where x /
            // 256 or y / 256 would reach 16.
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
        }
    }
    return Bitmap::fromImage(image);
}

// Must not occur in the numbered picture, or a copied pixel would pass for an untouched one. At
// 400 by 300 the picture's blue is at most 17, far from 240.
constexpr TColor kBackground = makeColor(7, 7, 240);

Bitmap clearedSurface(int width, int height) {
    Bitmap s;
    s.SetSize(width, height);
    s.canvas().FillRect(TRect{0, 0, width, height}, kBackground);
    return s;
}

class MagnifierCopy : public ::testing::Test {
protected:
    Bitmap picture = numberedPicture(400, 300);
    Bitmap surface = clearedSurface(201, 201);

    // Everything left of `firstX` or above `firstY` still shows the
    // background; everything else shows the picture.
    void expectPictureFrom(int firstX, int firstY, int endX = 201, int endY = 201) {
        int wrong = 0;
        for (int y = 0; y < surface.Height(); ++y) {
            for (int x = 0; x < surface.Width(); ++x) {
                const bool inside = x >= firstX && y >= firstY && x < endX && y < endY;
                // A pixel is wrong when it is background inside the area or anything else outside
                // it. The increment runs only for wrong pixels, so all are counted but just the
                // first five are reported. Which picture pixel was copied is left to each test's
                // own checks.
                if ((surface.Pixel(x, y) == kBackground) == inside && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel " << x << "," << y
                                  << (inside ? " not copied" : " copied");
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
};

TEST_F(MagnifierCopy, StretchesTheWholeSquareOverTheClientArea) {
    Magnifier::copyStretched(surface, TRect{0, 0, 201, 201}, picture, TRect{150, 100, 250, 200});
    expectPictureFrom(0, 0);
    EXPECT_EQ(surface.Pixel(0, 0), picture.Pixel(150, 100));
    EXPECT_EQ(surface.Pixel(200, 200), picture.Pixel(249, 199));
    EXPECT_EQ(surface.Pixel(101, 101), picture.Pixel(200, 150));
}

TEST_F(MagnifierCopy, AtTheCornerShowsThePictureInTheLowerRightOnly) {
    // The square (-49, -49, 51, 51): 49 of its 100 columns and rows lie
    // beyond the picture, the first 98.49 magnifier pixels.
    Magnifier::copyStretched(surface, TRect{0, 0, 201, 201}, picture, TRect{-49, -49, 51, 51});
    // Pixel 98 has its centre at 98.5, just past 98.49, so it is the first to show the picture.
    expectPictureFrom(98, 98);
    EXPECT_EQ(surface.Pixel(98, 98), picture.Pixel(0, 0));
    EXPECT_EQ(surface.Pixel(200, 200), picture.Pixel(50, 50));
}

TEST_F(MagnifierCopy, AtTheRightEdgeLeavesWhatLiesBeyondAlone) {
    Magnifier::copyStretched(surface, TRect{0, 0, 201, 201}, picture, TRect{331, 101, 431, 201});
    // 69 columns of 100 are inside: 138.69 magnifier pixels.
    expectPictureFrom(0, 0, 139, 201);
    EXPECT_EQ(surface.Pixel(0, 0), picture.Pixel(331, 101));
    EXPECT_EQ(surface.Pixel(138, 200), picture.Pixel(399, 200));
}

TEST_F(MagnifierCopy, CopiesNothingFromOutsideOrFromNothing) {
    Magnifier::copyStretched(surface, TRect{0, 0, 201, 201}, picture, TRect{400, 0, 500, 100});
    Magnifier::copyStretched(surface, TRect{0, 0, 201, 201}, picture, TRect{});
    Magnifier::copyStretched(surface, TRect{0, 0, 201, 201}, Bitmap(), TRect{0, 0, 100, 100});
    // With the start at 201 no pixel counts as inside, so the whole surface must still be
    // background after all three calls.
    expectPictureFrom(201, 201);
}

TEST(MagnifierCrosshair, DrawsTwoArmsOfHundredPixelsWithoutTheirEndPoints) {
    for (const QSize client : {QSize(201, 201), QSize(193, 174), QSize(150, 150)}) {
        SCOPED_TRACE(client.width());
        Bitmap surface = clearedSurface(client.width(), client.height());
        Magnifier::drawCrosshair(surface, client.width(), client.height(), clRed, 1);
        const int cx = client.width() / 2;
        const int cy = client.height() / 2;
        int wrong = 0;
        for (int y = 0; y < client.height(); ++y) {
            for (int x = 0; x < client.width(); ++x) {
                // Each arm is half-open: with a client 201 wide, cx is 100 and the arm covers
                // columns 50 to 149. The length stays 100 whatever the client's size.
                const bool onArm = (y == cy && x >= cx - 50 && x < cx + 50) ||
                                   (x == cx && y >= cy - 50 && y < cy + 50);
                const TColor want = onArm ? clRed : kBackground;
                if (surface.Pixel(x, y) != want && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(MagnifierCrosshair, AWidePenIsCentredOnTheArms) {
    const TColor green = makeColor(0, 255, 0);
    const struct {
        // The first row is 100 - width / 2 in whole numbers, so an even pen has its extra row
        // above the centre: width 4 covers 98 to 101.
        int width;
        int first;  // first row of the horizontal arm, first column of the vertical one
    } cases[] = {{2, 99}, {3, 99}, {4, 98}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Bitmap surface = clearedSurface(201, 201);
        Magnifier::drawCrosshair(surface, 201, 201, green, c.width);
        for (int i = -3; i < 6; ++i) {
            const bool on = i + 100 >= c.first && i + 100 < c.first + c.width;
            // Column 60 and row 140 each cross one arm well away from the other, so only that
            // arm's thickness is measured.
            EXPECT_EQ(surface.Pixel(60, 100 + i) == green, on) << "row " << 100 + i;
            EXPECT_EQ(surface.Pixel(100 + i, 140) == green, on) << "column " << 100 + i;
        }
        // A wider pen must not lengthen the arm, which still ends at column 149.
        EXPECT_EQ(surface.Pixel(150, 100), kBackground);
    }
}

}  // namespace
