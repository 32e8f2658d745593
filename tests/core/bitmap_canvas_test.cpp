/*
 * Draws on small in-memory bitmaps through their canvas and compares the result pixel by pixel
 * with sets of points, a source picture or a second drawing. Lines, fills, text and rectangle
 * copies are covered, on direct-colour and on palette pictures. Canvas state such as pen, font
 * colour and clip rectangle stays set until it is changed, so a test sets it before the call that
 * uses it and lifts the clip before drawing more widely. The onChanged callback is hooked up where
 * the reported rectangle matters. The last tests join these pieces into a save, draw and restore
 * cycle that must leave a picture as it was.
 */
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include "core/bitmap_test_helpers.h"
#include "platform/bitmap.h"
#include "support/test_env.h"

using namespace bitmap_test;

namespace {

using Points = std::set<std::pair<int, int>>;

// Matches the colour exactly, so a blended or slightly shifted colour is not counted. The result
// is a set, which lets a test compare a drawing with its expected points whatever order they were
// painted in.
Points pixelsOf(const Bitmap& b, TColor color) {
    Points found;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            if (b.Pixel(x, y) == color) {
                found.emplace(x, y);
            }
        }
    }
    return found;
}

// The right and bottom edges are excluded, as in TRect: rectPoints(10, 15, 20, 16) is the ten
// pixels from (10, 15) to (19, 15). A rectangle without width or height gives an empty set.
Points rectPoints(int left, int top, int right, int bottom) {
    Points p;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            p.emplace(x, y);
        }
    }
    return p;
}

// The tests count on a freshly sized bitmap being white all over; nothing is filled here.
Bitmap white(int width, int height) {
    Bitmap b;
    b.SetSize(width, height);
    return b;
}

Bitmap loadFixture(const char* name) {
    Bitmap b;
    b.LoadFromBmp(testDataPath(QStringLiteral("bmp/") + QString::fromLatin1(name)));
    return b;
}

// One line from `from` to `to` on a 30 x 30 bitmap, with the exact set of pixels it must blacken.
// `what` names the case in a failure.
struct LineCase {
    const char* what;
    TPoint from;
    TPoint to;
    int width;
    Points expected;
};

TEST(CanvasLine, CoversItsStartButNotItsEnd) {
    // The expected points follow a square pen moved over each point of the line but the last. A
    // pen of width w covers p - w / 2 up to w pixels further on, with w / 2 rounded down. For the
    // line from x = 10 to 20 the pen stands on 10 to 19: width 2 covers 9 to 19, width 3 covers 9
    // to 20. Width 4 on the vertical line covers rows 8 to 20 and columns 13 to 16.
    const LineCase cases[] = {
        {"a marker's horizontal stroke", {10, 15}, {20, 15}, 1, rectPoints(10, 15, 20, 16)},
        {"right to left", {20, 15}, {10, 15}, 1, rectPoints(11, 15, 21, 16)},
        {"a marker's vertical stroke", {15, 10}, {15, 20}, 1, rectPoints(15, 10, 16, 20)},
        {"bottom to top", {15, 20}, {15, 10}, 1, rectPoints(15, 11, 16, 21)},
        {"a diagonal", {5, 5}, {10, 10}, 1, {{5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}},
        {"no length", {7, 7}, {7, 7}, 1, {}},
        {"a 2-pixel pen", {10, 15}, {20, 15}, 2, rectPoints(9, 14, 20, 16)},
        {"a 3-pixel pen", {10, 15}, {20, 15}, 3, rectPoints(9, 14, 21, 17)},
        {"a 4-pixel pen, vertical", {15, 10}, {15, 20}, 4, rectPoints(13, 8, 17, 21)},
        {"a pen of width 0 is 1 pixel", {10, 15}, {20, 15}, 0, rectPoints(10, 15, 20, 16)},
        {"far beyond both sides", {-2000000000, 5}, {2000000000, 5}, 1, rectPoints(0, 5, 30, 6)},
        {"across a corner",
         {-100, -100},
         {100, 100},
         1,
         [] {
             // The line runs through (0, 0) and (29, 29), so clipping its start at (-100, -100)
             // must not shift the diagonal by a pixel.
             Points p;
             for (int i = 0; i < 30; ++i) {
                 p.emplace(i, i);
             }
             return p;
         }()},
        {"entirely outside", {-50, -5}, {50, -5}, 3, {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap b = white(30, 30);
        // Only the width is set; the black looked for below is the pen's default colour.
        b.canvas().PenWidth = c.width;
        b.canvas().MoveTo(c.from.X, c.from.Y);
        b.canvas().LineTo(c.to.X, c.to.Y);
        EXPECT_EQ(pixelsOf(b, clBlack), c.expected);
        // The pen moves to the end point although that pixel is not painted, so a following LineTo
        // starts there and paints it. This holds for clipped and invisible lines as well.
        EXPECT_EQ(b.canvas().PenPos(), c.to);
    }
}

TEST(CanvasLine, IsClippedAndReportsWhatChanged) {
    Bitmap b = white(30, 30);
    QRect reported;
    // The rectangles are united, so the test does not depend on whether one line is reported in
    // one call or in several.
    b.onChanged = [&](const QRect& r) { reported |= r; };
    b.canvas().PenColor = clRed;
    b.canvas().setClipRect(TRect{12, 0, 18, 30});
    b.canvas().MoveTo(0, 15);
    b.canvas().LineTo(30, 15);
    EXPECT_EQ(pixelsOf(b, clRed), rectPoints(12, 15, 18, 16));
    // QRect takes a width and a height where TRect and rectPoints take a right and bottom edge:
    // columns 12 to 17 of row 15 are 6 x 1. The report must be cut to the clip, not cover the
    // whole line.
    EXPECT_EQ(reported, QRect(12, 15, 6, 1));
}

// A 20 x 16 8-bit picture with a palette of four colours, made from a BMP.
Bitmap fourColourPicture() {
    Bytes file;
    file.raw({'B', 'M'})
        .u32(0)
        .u32(0)
        .u32(14 + 40 + 16);                      // signature, size, reserved, pixel offset
    file.u32(40).u32(20).u32(16).u16(1).u16(8);  // header size, width, height, planes, bits
    // The colour count of 4 tells the reader that the palette has four entries instead of the 256
    // that 8 bits allow. That is also why the pixel offset counts 16 bytes of palette.
    file.u32(0).u32(0).u32(0).u32(0).u32(4).u32(
        0);                        // compression, image size, resolution, colours, important
    // Palette entries are stored as blue, green, red and a reserved byte, so the 128 in third
    // place of entry 2 is red.
    file.raw({0, 0, 0, 0});        // 0: black
    file.raw({255, 255, 255, 0});  // 1: white
    file.raw({0, 0, 128, 0});      // 2: dark red
    file.raw({0, 200, 0, 0});      // 3: green
    // BMP rows are padded to a multiple of four bytes. A row of 20 one-byte pixels needs no
    // padding, so 320 bytes are the whole picture.
    for (int i = 0; i < 20 * 16; ++i) {
        file.u8(1);  // all white
    }
    return Bitmap::decodeBmp(file.bytes(), QStringLiteral("four colours"));
}

TEST(CanvasPalette, DrawingUsesTheNearestPaletteColour) {
    Bitmap b = fourColourPicture();
    // The checks below read palette indexes with pixelIndex, which only makes sense on an indexed
    // image, so the test stops here for another format.
    ASSERT_EQ(b.image().format(), QImage::Format_Indexed8);
    b.canvas().PenColor = clRed;  // nearest: dark red
    b.canvas().MoveTo(0, 1);
    b.canvas().LineTo(20, 1);
    b.canvas().FillRect(TRect{0, 3, 20, 4}, makeColor(10, 180, 10));  // nearest: green
    // Row 0 lies beside the drawn line and must still hold index 1. Red (255, 0, 0) is 127 away
    // from dark red in one channel, and (10, 180, 10) is within 20 of green in each channel.
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(b.image().pixelIndex(x, 0), 1);
        EXPECT_EQ(b.image().pixelIndex(x, 1), 2);
        EXPECT_EQ(b.image().pixelIndex(x, 3), 3);
    }
    EXPECT_EQ(b.image().format(), QImage::Format_Indexed8) << "the picture keeps its format";
    EXPECT_EQ(b.layout().palette.size(), 4u);

    // A black-and-white picture draws red as black.
    Bitmap mono = loadFixture("pal1.bmp");
    // Red differs from black by 255 in one channel and from white by 255 in two, so black is the
    // nearer one.
    mono.canvas().PenColor = clRed;
    mono.canvas().MoveTo(0, 3);
    mono.canvas().LineTo(13, 3);
    EXPECT_EQ(mono.image().format(), QImage::Format_Mono);
    for (int x = 0; x < 13; ++x) {
        EXPECT_EQ(mono.Pixel(x, 3), clBlack) << x;
    }
}

TEST(CanvasPalette, ColoursOnlyThePaddingHoldsSurviveACopyOutAndBack) {
    // Index 200 lies beyond the two colours of the palette and shows black.
    Bytes file;
    // The palette has two entries of four bytes, hence the 8 in the pixel offset. The row's two
    // pixel bytes are followed by two bytes of padding to reach four.
    file.raw({'B', 'M'}).u32(0).u32(0).u32(14 + 40 + 8);  // signature, size, reserved, pixel offset
    file.u32(40).u32(2).u32(1).u16(1).u16(8);  // header size, width, height, planes, bits
    file.u32(0).u32(0).u32(0).u32(0).u32(2).u32(
        0);                        // compression, image size, resolution, colours, important
    file.raw({255, 255, 255, 0});  // 0: white
    file.raw({0, 0, 255, 0});      // 1: red
    file.raw({1, 200, 0, 0});      // the pixels: red, black; padding
    Bitmap b = Bitmap::decodeBmp(file.bytes(), QStringLiteral("short palette"));
    ASSERT_EQ(b.Pixel(1, 0), clBlack);
    // The strip holds colours, not indexes, so the index 200 is lost on the way out and only its
    // black comes back.
    Bitmap strip = white(2, 1);
    strip.canvas().CopyRect(TRect{0, 0, 2, 1}, b, TRect{0, 0, 2, 1});
    // Both pixels are overwritten first, so the copy back has to produce them anew. Of the
    // palette's own entries red is nearer to black than white is; choosing among those two alone
    // would turn pixel 1 red.
    b.canvas().FillRect(TRect{0, 0, 2, 1}, clWhite);
    b.canvas().CopyRect(TRect{0, 0, 2, 1}, strip, TRect{0, 0, 2, 1});
    EXPECT_EQ(b.Pixel(0, 0), clRed);
    EXPECT_EQ(b.Pixel(1, 0), clBlack);
}

TEST(CanvasPalette, EveryFormatShowsTheColourItCanHoldNearest) {
    // Pure red is exact in every direct format.
    for (const char* name : {"rgb24.bmp", "rgb555.bmp", "rgb565.bmp", "argb4444.bmp",
                             "argb8888.bmp", "rgb32-alpha.bmp"}) {
        SCOPED_TRACE(name);
        Bitmap b = loadFixture(name);
        // The format is noted before drawing, because drawing must not convert the picture to a
        // format that is easier to paint on.
        const QImage::Format format = b.image().format();
        b.canvas().PenColor = clRed;
        b.canvas().MoveTo(0, 2);
        b.canvas().LineTo(13, 2);
        for (int x = 0; x < 13; ++x) {
            EXPECT_EQ(b.Pixel(x, 2), clRed) << x;
        }
        // For a format without alpha QImage::pixel reports 255 anyway, so this check matters for
        // the pictures that have an alpha channel.
        EXPECT_EQ(qAlpha(b.image().pixel(5, 2)), 255) << "drawn pixels are opaque";
        EXPECT_EQ(b.image().format(), format);
    }
}

TEST(CanvasText, SitsOnAWhiteBoxAtItsTopLeftCorner) {
    const QFont font = Canvas::defaultFont();
    // QFontInfo tells which font was really found, not which was asked for. A substitute font
    // would have other metrics and glyphs, and the checks below would be about the wrong font.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
    const QFontMetrics metrics(font);
    EXPECT_GE(metrics.height(), 11);
    EXPECT_LE(metrics.height(), 14);

    Bitmap b = white(60, 30);
    // A silver ground makes the white text box visible, since a new bitmap is white already. The
    // brush colour is not set, so the white box also shows the brush's default.
    b.canvas().FillRect(TRect{0, 0, 60, 30}, clSilver);
    b.canvas().FontColor = clRed;
    QRect reported;
    // Hooked up after the fill, so the rectangle kept is the one from TextOut and not the fill's.
    b.onChanged = [&](const QRect& r) { reported = r; };
    b.canvas().TextOut(5, 7, QStringLiteral("12"));

    const QRect box(5, 7, metrics.horizontalAdvance(QStringLiteral("12")), metrics.height());
    int red = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 60; ++x) {
            const TColor c = b.Pixel(x, y);
            if (box.contains(x, y)) {
                // No antialiasing: only the two colours.
                EXPECT_TRUE(c == clRed || c == clWhite) << x << ", " << y;
                red += c == clRed;
            } else {
                EXPECT_EQ(c, clSilver) << x << ", " << y;
            }
        }
    }
    // A box without glyphs would pass the loop above, so some red pixels are demanded as well.
    EXPECT_GT(red, 10);
    EXPECT_EQ(b.Pixel(box.left(), box.top()), clWhite);
    // The report may be larger than the box but must not miss a part of it, or a view that
    // repaints by it would show old pixels.
    EXPECT_TRUE(reported.contains(box));
}

TEST(CanvasText, StaysInsideTheClipAndThePalette) {
    Bitmap b = fourColourPicture();
    b.canvas().FontColor = clRed;
    b.canvas().BrushColor = clWhite;
    const QImage before = b.image();
    b.canvas().setClipRect(TRect{0, 0, 10, 16});
    b.canvas().TextOut(0, 0, QStringLiteral("88"));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 20; ++x) {
            const int index = b.image().pixelIndex(x, y);
            if (x >= 10) {
                EXPECT_EQ(index, before.pixelIndex(x, y)) << x << ", " << y;
            } else {
                // Red is not in the palette and becomes index 2, dark red. An index of 0 or 3
                // would mean that text and box were mixed into colours nobody asked for.
                EXPECT_TRUE(index == 1 || index == 2)
                    << "white box or dark red text, not " << index;
            }
        }
    }
    EXPECT_EQ(pixelsOf(b, makeColor(128, 0, 0)).empty(), false);

    b.canvas().setClipRect(std::nullopt);
    const QImage drawn = b.image();
    b.canvas().TextOut(0, 0, QString());
    EXPECT_EQ(b.image(), drawn) << "no text, no box";
}

// Marker labels are drawn from glyphs laid out once; they must give the
// pixels the font drawn as any other text gives, in every format, at every
// position, clipped or not. A font equal in every way that matters but not
// the default one takes the general way, which is the reference.
TEST(CanvasText, LabelsDrawnFromGlyphsMatchTheFontDrawnAsText) {
    QFont general = Canvas::defaultFont();
    // A letter spacing of zero moves nothing, but setting it makes the font compare unequal to the
    // default one. The assertion below makes sure of that, since equal fonts would send both
    // drawings the same way.
    general.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    ASSERT_NE(general, Canvas::defaultFont());
    // Without this check the comparison could pass with both bitmaps drawn the general way, and
    // would prove nothing about the glyphs.
    EXPECT_TRUE(Canvas::labelsFromGlyphs()) << "the labels are drawn as any text";
    struct Case {
        const char* label;
        int x;
        int y;
        std::optional<TRect> clip;
    };
    // The positions cover the middle of the picture, labels cut by a clip rectangle, one that
    // starts left of and above the picture, and one at (75, 55) that runs over the edge of 80 x
    // 60.
    const Case cases[] = {
        {"1", 10, 10, std::nullopt},       {"C3", 3, 4, std::nullopt},
        {"100", 30, 20, TRect{25, 15, 50, 40}}, {"98765", -4, -3, std::nullopt},
        {"4711", 60, 45, TRect{0, 0, 70, 50}},  {"20", 75, 55, std::nullopt},
    };
    for (const bool indexed : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (indexed ? " on a palette picture" : ""));
            const Bitmap start =
                indexed ? Bitmap::fromImage(repeatingPaletteImage(80, 60)) : patternPicture(80, 60);
            Bitmap stamped = start;
            Bitmap drawn = start;
            // Both copies get the same colours and clip; the font set afterwards is the only
            // difference between them.
            for (Bitmap* b : {&stamped, &drawn}) {
                b->canvas().FontColor = clRed;
                b->canvas().BrushColor = clWhite;
                b->canvas().setClipRect(c.clip);
            }
            drawn.canvas().Font = general;
            stamped.canvas().TextOut(c.x, c.y, QString::fromLatin1(c.label));
            drawn.canvas().TextOut(c.x, c.y, QString::fromLatin1(c.label));
            // Guards against two drawings that agree because neither painted anything.
            ASSERT_NE(drawn.image(), start.image());
            EXPECT_EQ(stamped.image(), drawn.image());
        }
    }
}

TEST(CanvasCopy, EqualSizesCopyExactly) {
    const Bitmap source = patternPicture(20, 20);
    Bitmap b = white(30, 30);
    b.canvas().CopyRect(TRect{5, 5, 15, 15}, source, TRect{2, 3, 12, 13});
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= 5 && x < 15 && y >= 5 && y < 15;
            // The destination starts at (5, 5) and the source at (2, 3), so a pixel comes from 3
            // columns to the left and 2 rows up: (5, 5) shows source (2, 3).
            EXPECT_EQ(b.Pixel(x, y), inside ? source.Pixel(x - 3, y - 2) : clWhite)
                << x << ", " << y;
        }
    }
}

TEST(CanvasCopy, UnequalSizesStretchToTheNearestPixel) {
    const Bitmap source = patternPicture(4, 4);
    Bitmap twice = white(8, 8);
    twice.canvas().CopyRect(TRect{0, 0, 8, 8}, source, TRect{0, 0, 4, 4});
    Bitmap half = white(2, 2);
    half.canvas().CopyRect(TRect{0, 0, 2, 2}, source, TRect{0, 0, 4, 4});
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(twice.Pixel(x, y), source.Pixel(x / 2, y / 2)) << x << ", " << y;
        }
    }
    // Each destination pixel takes the source pixel under its centre.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            // The centre of destination pixel 0 is 0.5, which lies at 0.5 * 2 = 1.0 in the source,
            // so it takes pixel 1; pixel 1 takes pixel 3. Rounding down from the left edge would
            // give 0 and 2.
            EXPECT_EQ(half.Pixel(x, y), source.Pixel(2 * x + 1, 2 * y + 1)) << x << ", " << y;
        }
    }
}

TEST(CanvasCopy, LeavesWhatLiesBeyondTheSourceUntouched) {
    // The magnifier at the picture's top-left corner, enlarging 2 times.
    const Bitmap source = patternPicture(10, 10);
    Bitmap magnifier = white(20, 20);
    magnifier.canvas().FillRect(TRect{0, 0, 20, 20}, clSilver);
    QRect reported;
    magnifier.onChanged = [&](const QRect& r) { reported = r; };
    magnifier.canvas().CopyRect(TRect{0, 0, 20, 20}, source, TRect{-5, -5, 5, 5});
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Ten source pixels fill twenty, so source column -5 lands on column 0 and source
            // column 0 on column 10. What would come from negative columns or rows stays silver.
            const TColor expected =
                x < 10 || y < 10 ? clSilver : source.Pixel((x - 10) / 2, (y - 10) / 2);
            EXPECT_EQ(magnifier.Pixel(x, y), expected) << x << ", " << y;
        }
    }
    // Only the painted quarter is reported, not the whole destination rectangle that was asked
    // for.
    EXPECT_EQ(reported, QRect(10, 10, 10, 10));

    // A source rectangle entirely outside copies nothing.
    const QImage before = magnifier.image();
    // The source's last column is 9, so a rectangle that starts at 10 just misses it.
    magnifier.canvas().CopyRect(TRect{0, 0, 20, 20}, source, TRect{10, 0, 20, 10});
    EXPECT_EQ(magnifier.image(), before);
}

TEST(CanvasCopy, IsClippedToTheDestinationAndTheClipRect) {
    const Bitmap source = patternPicture(10, 10);
    Bitmap b = white(5, 5);
    // Both rectangles are 10 x 10, so nothing is stretched. Cutting three columns and rows off the
    // destination must cut the same from the source: (0, 0) shows source (3, 3).
    b.canvas().CopyRect(TRect{-3, -3, 7, 7}, source, TRect{0, 0, 10, 10});
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(b.Pixel(x, y), source.Pixel(x + 3, y + 3));
        }
    }
    Bitmap clipped = white(10, 10);
    clipped.canvas().setClipRect(TRect{2, 2, 4, 4});
    clipped.canvas().CopyRect(TRect{0, 0, 10, 10}, source, TRect{0, 0, 10, 10});
    // The clip lets 2 x 2 pixels through, so 100 - 4 = 96 stay white.
    EXPECT_EQ(pixelsOf(clipped, clWhite).size(), 96u);
    EXPECT_EQ(clipped.Pixel(3, 3), source.Pixel(3, 3));

    // Rectangles at the ends of the coordinate range neither overflow nor
    // take long.
    clipped.canvas().setClipRect(std::nullopt);
    // The width INT_MAX - INT_MIN does not fit in an int. These two copies only have to return;
    // the fill after them covers whatever they painted, and its 100 blue pixels are what is
    // checked.
    clipped.canvas().CopyRect(TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, source,
                              TRect{0, 0, 10, 10});
    clipped.canvas().CopyRect(TRect{0, 0, 10, 10}, source,
                              TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    clipped.canvas().FillRect(TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, clBlue);
    EXPECT_EQ(pixelsOf(clipped, clBlue).size(), 100u);
}

TEST(CanvasCopy, APictureCopiesOntoItselfAsIfFromACopy) {
    for (const char* name : {"rgb24.bmp", "pal8.bmp", "pal1.bmp"}) {
        SCOPED_TRACE(name);
        Bitmap b = loadFixture(name);
        const Bitmap original = b;
        // Source and destination overlap, shifted by two columns. Copying in place from left to
        // right would read column 2 after it was overwritten and repeat the first two columns
        // across the picture.
        b.canvas().CopyRect(TRect{2, 0, 13, 7}, b, TRect{0, 0, 11, 7});
        for (int y = 0; y < 7; ++y) {
            for (int x = 2; x < 13; ++x) {
                EXPECT_EQ(b.Pixel(x, y), original.Pixel(x - 2, y)) << x << ", " << y;
            }
        }
        // Compared with a fresh load, because `original` is itself the reference above and a write
        // that reached it through shared pixels would go unnoticed.
        EXPECT_EQ(original.image(), loadFixture(name).image())
            << "the copy it was taken from is untouched";
    }
}

// A marker's work through colours alone: save the 25 x 25 patch under
// (x, y) into a 24-bit strip, draw a label and a cross clipped to the patch,
// and put the patch back.
void markAndErase(Bitmap& picture, int x, int y) {
    Bitmap strip;
    strip.SetSize(75, 25);
    // The patch runs from x - 10 to x + 14, which is 25 pixels, and the slot is the middle third
    // of the strip. Equal sizes matter: a stretched copy could not restore the pixels exactly.
    const TRect patch{x - 10, y - 10, x + 15, y + 15};
    const TRect slot{25, 0, 50, 25};
    // Must come before any drawing. Where the patch reaches beyond the picture the strip stays as
    // it was, and those parts are clipped away again when the patch is put back.
    strip.canvas().CopyRect(slot, picture, patch);
    Canvas& canvas = picture.canvas();
    // The label may be wider than the patch. Pixels drawn outside the patch were not saved and
    // would remain after the restore.
    canvas.setClipRect(patch);
    canvas.PenColor = clRed;
    canvas.FontColor = clRed;
    canvas.TextOut(x + 2, y + 2, QStringLiteral("C3"));
    canvas.MoveTo(x - 5, y);
    canvas.LineTo(x + 5, y);
    canvas.MoveTo(x, y - 5);
    canvas.LineTo(x, y + 5);
    canvas.setClipRect(std::nullopt);
    picture.canvas().CopyRect(patch, strip, slot);
}

TEST(CanvasCopy, APatchPutBackRestoresEveryFormatExactly) {
    for (const char* name : {"rgb24.bmp", "rgb24-core.bmp", "pal8.bmp", "pal8-core.bmp", "pal4.bmp",
                             "pal1.bmp", "rle8.bmp", "rgb555.bmp", "rgb565.bmp"}) {
        SCOPED_TRACE(name);
        Bitmap b = loadFixture(name);
        const Bitmap original = b;
        // The patch is larger than the pictures and hangs over their edges at all three places: at
        // (0, 0) it starts at (-10, -10). The markers follow one another on the same bitmap, so an
        // error left by one also shows in the next.
        for (const TPoint at : {TPoint{6, 3}, TPoint{12, 6}, TPoint{0, 0}}) {
            markAndErase(b, at.X, at.Y);
            EXPECT_EQ(b.image(), original.image()) << "marker at " << at.X << ", " << at.Y;
        }
        EXPECT_EQ(b.layout(), original.layout());
    }
    // Through a 24-bit strip, pictures with alpha get their colours back;
    // their alpha is not kept.
    for (const char* name : {"argb1555.bmp", "argb4444.bmp", "argb8888.bmp", "rgb32-alpha.bmp"}) {
        SCOPED_TRACE(name);
        Bitmap b = loadFixture(name);
        const Bitmap original = b;
        markAndErase(b, 6, 3);
        // Compares the regions and not the images, because the images would differ in their alpha.
        // At (6, 3) the patch covers columns -4 to 20 and rows -7 to 17, so the whole 13 x 7
        // region has been through the strip.
        EXPECT_EQ(b.copyRegion(TRect{0, 0, 13, 7}), original.copyRegion(TRect{0, 0, 13, 7}));
    }
}

}  // namespace
