#include <QByteArray>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "app/working_state.h"
#include "workspace/markers.h"

namespace {

using PixelFn = std::function<TColor(int x, int y)>;

void putLe(QByteArray& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.append(char((value >> (8 * i)) & 0xFF));
    }
}

// A BMP file in memory, bottom-up rows: 24-bit, or 8-bit with `palette` when
// it is not empty (then `pixel` gives palette indices).
QByteArray bmpBytes(int width, int height, const PixelFn& pixel,
                    const std::vector<TColor>& palette = {}) {
    const bool indexed = !palette.empty();
    const int bytesPerPixel = indexed ? 1 : 3;
    const int stride = (width * bytesPerPixel + 3) / 4 * 4;
    const int paletteBytes = indexed ? 4 * int(palette.size()) : 0;
    const int offset = 14 + 40 + paletteBytes;
    QByteArray b;
    b.append("BM");
    putLe(b, std::uint32_t(offset + stride * height), 4);  // file size
    putLe(b, 0, 4);                                        // reserved
    putLe(b, std::uint32_t(offset), 4);                    // pixel data offset
    putLe(b, 40, 4);                                       // info header size
    putLe(b, std::uint32_t(width), 4);
    putLe(b, std::uint32_t(height), 4);  // positive: bottom-up
    putLe(b, 1, 2);                      // planes
    putLe(b, indexed ? 8 : 24, 2);       // bits per pixel
    putLe(b, 0, 4);                      // no compression
    putLe(b, std::uint32_t(stride * height), 4);
    putLe(b, 2835, 4);  // 72 dpi
    putLe(b, 2835, 4);
    putLe(b, std::uint32_t(palette.size()), 4);  // colours used
    putLe(b, 0, 4);                              // important colours
    for (TColor c : palette) {
        b.append(char(colorBlue(c)));
        b.append(char(colorGreen(c)));
        b.append(char(colorRed(c)));
        b.append('\0');
    }
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            const TColor c = pixel(x, y);
            if (indexed) {
                row.append(char(c & 0xFF));
            } else {
                row.append(char(colorBlue(c)));
                row.append(char(colorGreen(c)));
                row.append(char(colorRed(c)));
            }
        }
        row.append(QByteArray(stride - row.size(), '\0'));
        b.append(row);
    }
    return b;
}

// A picture in which every pixel has a colour of its own (an odd multiplier
// is a bijection modulo 2^24), so that any pixel a marker leaves behind shows.
Bitmap noisePicture(int width, int height, std::uint32_t seed = 1) {
    const PixelFn noise = [=](int x, int y) {
        return TColor((std::uint32_t(y * width + x) + seed) * 2654435761u) & 0xFFFFFF;
    };
    return Bitmap::decodeBmp(bmpBytes(width, height, noise), QStringLiteral("noise.bmp"));
}

// An 8-bit picture with a 256-colour palette in diagonal bands.
Bitmap palettePicture(int width, int height) {
    std::vector<TColor> palette;
    palette.reserve(256);
    for (int i = 0; i < 256; ++i) {
        palette.push_back(makeColor(i, (i * 37) & 0xFF, 255 - i));
    }
    const PixelFn index = [](int x, int y) { return TColor((x * 3 + y * 7) & 0xFF); };
    return Bitmap::decodeBmp(bmpBytes(width, height, index, palette),
                             QStringLiteral("palette.bmp"));
}

Bitmap whitePicture(int width, int height) {
    Bitmap b;
    b.SetSize(width, height);
    return b;
}

QImage whole(const Bitmap& b) {
    return b.copyRegion(TRect{0, 0, b.Width(), b.Height()});
}

::testing::AssertionResult samePixels(const QImage& expected, const QImage& actual) {
    if (expected.size() != actual.size()) {
        return ::testing::AssertionFailure() << "sizes differ";
    }
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (expected.pixel(x, y) != actual.pixel(x, y)) {
                return ::testing::AssertionFailure()
                       << "first difference at (" << x << ", " << y << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TRect patchOf(int x, int y) {
    return TRect{x - 10, y - 10, x + 15, y + 15};
}

constexpr TColor kPointColor = clBlue;
constexpr TColor kCalColor = clRed;

class MarkersTest : public ::testing::Test {
protected:
    MarkersTest() {
        state.FormCreate();
        state.pointMarkerColor = kPointColor;
        state.calMarkerColor = kCalColor;
        setPicture(noisePicture(80, 60));
    }

    // Puts a picture in place with the point-marker colours on its canvas, as
    // the picture-opening command leaves it.
    void setPicture(Bitmap b) {
        picture = std::move(b);
        picture.canvas().PenColor = state.pointMarkerColor;
        picture.canvas().FontColor = state.pointMarkerColor;
    }

    MarkerPainter painter(bool pointsShown = true, bool calShown = true) {
        return MarkerPainter(picture, pointStrip, calStrip, state, pointsShown, calShown);
    }

    void addPoint(int x, int y) {
        ++state.pointCount;
        state.pointPixels[std::size_t(state.pointCount)] = TPoint{x, y};
    }

    Bitmap picture;
    Bitmap pointStrip;
    Bitmap calStrip;
    WorkingState state;
};

TEST_F(MarkersTest, DrawThenEraseRestoresEveryPixel) {
    struct Case {
        const char* name;
        std::function<Bitmap()> make;
    };
    const Case pictures[] = {
        {"24-bit noise", [] { return noisePicture(80, 60); }},
        {"8-bit palette", [] { return palettePicture(80, 60); }},
    };
    for (const Case& c : pictures) {
        for (bool calibration : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (calibration ? ", calibration" : ", point"));
            setPicture(c.make());
            const QImage before = whole(picture);
            MarkerPainter m = painter();
            if (calibration) {
                m.drawCalMarker(40, 30, 2, 25);
            } else {
                m.drawPointMarker(40, 30, 7, 25);
            }
            ASSERT_FALSE(samePixels(before, whole(picture))) << "the marker drew nothing";
            if (calibration) {
                m.eraseCalMarker(40, 30, 25);
            } else {
                m.erasePointMarker(40, 30, 25);
            }
            EXPECT_TRUE(samePixels(before, whole(picture)));
        }
    }
}

TEST_F(MarkersTest, PatchesAtTheEdgeSaveAndRestoreTheirVisiblePart) {
    struct Case {
        int x, y;
        TRect patch;  // the part of the patch inside the 80 x 60 picture
        TRect slot;   // the matching part of the slot at x offset 50
    };
    const Case cases[] = {
        {0, 0, {0, 0, 15, 15}, {60, 10, 75, 25}},
        {79, 0, {69, 0, 80, 15}, {50, 10, 61, 25}},
        {0, 59, {0, 49, 15, 60}, {60, 0, 75, 11}},
        {79, 59, {69, 49, 80, 60}, {50, 0, 61, 11}},
        {5, 30, {0, 20, 20, 45}, {55, 0, 75, 25}},
        {74, 30, {64, 20, 80, 45}, {50, 0, 66, 25}},
        {40, 3, {30, 0, 55, 18}, {50, 7, 75, 25}},
        {40, 55, {30, 45, 55, 60}, {50, 0, 75, 15}},
        // Centres outside the picture with part of the patch inside.
        {-5, -5, {0, 0, 10, 10}, {65, 15, 75, 25}},
        {-14, 30, {0, 20, 1, 45}, {74, 0, 75, 25}},
        {85, 64, {75, 54, 80, 60}, {50, 0, 55, 6}},
    };
    constexpr int kSlot = 50;
    for (const Case& c : cases) {
        for (bool shown : {true, false}) {
            SCOPED_TRACE(testing::Message() << "centre (" << c.x << ", " << c.y << ")"
                                            << (shown ? " shown" : " hidden"));
            setPicture(noisePicture(80, 60));
            pointStrip = noisePicture(markers::kPointStripWidth, markers::kStripHeight, 99);
            const Bitmap pictureBefore = picture;
            const QImage stripBefore = whole(pointStrip);

            MarkerPainter m = painter(shown);
            m.drawPointMarker(c.x, c.y, 42, kSlot);
            EXPECT_EQ(state.pointPatchRect, c.patch);
            EXPECT_EQ(state.pointSlotRect, c.slot);

            // Each slot pixel holds the picture pixel at the same place of the
            // patch where that lies inside the picture, and is left as it was
            // elsewhere; the rest of the strip is untouched.
            QImage expectedStrip = stripBefore;
            for (int v = 0; v < 25; ++v) {
                for (int u = 0; u < 25; ++u) {
                    const int px = c.x - 10 + u;
                    const int py = c.y - 10 + v;
                    if (px >= 0 && py >= 0 && px < 80 && py < 60) {
                        expectedStrip.setPixel(kSlot + u, v, pictureBefore.image().pixel(px, py));
                    }
                }
            }
            EXPECT_TRUE(samePixels(expectedStrip, whole(pointStrip)));

            // Nothing outside the patch changed.
            const QImage after = whole(picture);
            ASSERT_EQ(after.size(), QSize(80, 60));
            QImage masked = after;
            for (int y = c.patch.Top; y < c.patch.Bottom; ++y) {
                for (int x = c.patch.Left; x < c.patch.Right; ++x) {
                    masked.setPixel(x, y, pictureBefore.image().pixel(x, y));
                }
            }
            EXPECT_TRUE(samePixels(whole(pictureBefore), masked));

            m.erasePointMarker(c.x, c.y, kSlot);
            EXPECT_EQ(state.pointPatchRect, c.patch);
            EXPECT_EQ(state.pointSlotRect, c.slot);
            EXPECT_TRUE(samePixels(whole(pictureBefore), whole(picture)));
        }
    }
}

TEST_F(MarkersTest, MarkersWhollyOutsideThePictureOrStripDoNothing) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        int x, y, s;
    };
    const Case cases[] = {
        {kMax, kMax, 0}, {kMin, kMin, 0}, {kMax, kMin, 0}, {kMin, kMax, 0},
        {kMax, 30, 25},  {40, kMin, 25},  {-15, 30, 0},    {40, 70, 0},
        {90, -15, 50},   {40, 30, kMax},  {40, 30, kMin},  {40, 30, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "centre (" << c.x << ", " << c.y << "), slot " << c.s);
        const QImage before = whole(picture);
        MarkerPainter m = painter();
        m.drawPointMarker(c.x, c.y, 1, c.s);
        m.drawCalMarker(c.x, c.y, 1, c.s);
        m.erasePointMarker(c.x, c.y, c.s);
        m.eraseCalMarker(c.x, c.y, c.s);
        EXPECT_TRUE(samePixels(before, whole(picture)));
        EXPECT_TRUE(pointStrip.Empty());
        EXPECT_TRUE(calStrip.Empty());
        EXPECT_TRUE(state.pointPatchRect.isEmpty());
        EXPECT_TRUE(state.calPatchRect.isEmpty());
        EXPECT_EQ(picture.canvas().PenColor, kPointColor);
    }
}

TEST_F(MarkersTest, StripsAreCreatedAtTheirSizeWhenTheFirstPatchIsSaved) {
    const QImage before = whole(picture);
    MarkerPainter m = painter(false, false);
    // Nothing saved yet: an erase has nothing to put back.
    m.erasePointMarker(40, 30, 0);
    m.eraseCalMarker(40, 30, 0);
    EXPECT_TRUE(pointStrip.Empty());
    EXPECT_TRUE(calStrip.Empty());
    EXPECT_TRUE(samePixels(before, whole(picture)));

    // Hidden markers still save their patches.
    m.drawPointMarker(40, 30, 1, 0);
    EXPECT_EQ(pointStrip.Width(), 2500);
    EXPECT_EQ(pointStrip.Height(), 25);
    EXPECT_TRUE(calStrip.Empty());
    m.drawCalMarker(40, 30, 1, 0);
    EXPECT_EQ(calStrip.Width(), 75);
    EXPECT_EQ(calStrip.Height(), 25);
}

TEST_F(MarkersTest, HundredthPatchFillsTheLastSlot) {
    const QImage patch = picture.copyRegion(patchOf(40, 30));
    MarkerPainter m = painter();
    m.drawPointMarker(40, 30, 100, 2475);
    EXPECT_EQ(state.pointSlotRect, (TRect{2475, 0, 2500, 25}));
    EXPECT_TRUE(samePixels(patch, pointStrip.copyRegion(TRect{2475, 0, 2500, 25})));
    // The rest of the new strip is still blank.
    QImage blank(2475, 25, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(samePixels(blank, pointStrip.copyRegion(TRect{0, 0, 2475, 25})));
    m.erasePointMarker(40, 30, 2475);
    EXPECT_TRUE(samePixels(patch, picture.copyRegion(patchOf(40, 30))));
}

TEST_F(MarkersTest, CalibrationMarkerLeavesThePointMarkerColourOnThePicture) {
    setPicture(whitePicture(80, 60));
    MarkerPainter m = painter();
    m.drawCalMarker(20, 20, 1, 0);
    EXPECT_EQ(picture.Pixel(17, 20), kCalColor);
    EXPECT_EQ(picture.Pixel(20, 17), kCalColor);
    EXPECT_EQ(picture.canvas().PenColor, kPointColor);
    EXPECT_EQ(picture.canvas().FontColor, kPointColor);

    m.drawPointMarker(60, 40, 1, 0);
    EXPECT_EQ(picture.Pixel(57, 40), kPointColor);
    EXPECT_EQ(picture.Pixel(60, 37), kPointColor);

    // The labels are in the markers' colours too.
    auto labelHas = [&](int x, int y, TColor colour) {
        for (int v = y + 2; v < y + 15; ++v) {
            for (int u = x + 2; u < x + 15; ++u) {
                if (picture.Pixel(u, v) == colour) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(labelHas(20, 20, kCalColor));
    EXPECT_TRUE(labelHas(60, 40, kPointColor));
}

TEST_F(MarkersTest, HiddenMarkersSaveTheirPatchesAndDrawNothing) {
    const QImage before = whole(picture);
    MarkerPainter hidden = painter(false, false);
    hidden.drawPointMarker(40, 30, 1, 25);
    hidden.drawCalMarker(20, 20, 1, 50);
    EXPECT_TRUE(samePixels(before, whole(picture)));
    EXPECT_TRUE(samePixels(picture.copyRegion(patchOf(40, 30)),
                           pointStrip.copyRegion(TRect{25, 0, 50, 25})));
    EXPECT_TRUE(
        samePixels(picture.copyRegion(patchOf(20, 20)), calStrip.copyRegion(TRect{50, 0, 75, 25})));

    // Erasing does not look at the switches: a marker drawn while shown comes
    // off while hidden.
    painter().drawPointMarker(40, 30, 1, 25);
    painter().drawCalMarker(20, 20, 1, 50);
    hidden.erasePointMarker(40, 30, 25);
    hidden.eraseCalMarker(20, 20, 50);
    EXPECT_TRUE(samePixels(before, whole(picture)));
}

TEST_F(MarkersTest, OverlappingPointMarkersComeOffExactly) {
    const QImage before = whole(picture);
    addPoint(30, 30);
    addPoint(40, 36);
    addPoint(36, 44);

    // Captures, then undo last first.
    MarkerPainter m = painter();
    m.showAllPointMarkers();
    m.erasePointMarker(36, 44, 50);
    m.erasePointMarker(40, 36, 25);
    m.erasePointMarker(30, 30, 0);
    EXPECT_TRUE(samePixels(before, whole(picture)));

    // Hiding all, as often as the colour commands redraw them.
    m.showAllPointMarkers();
    m.hideAllPointMarkers();
    EXPECT_TRUE(samePixels(before, whole(picture)));
    m.showAllPointMarkers();
    m.hideAllPointMarkers();
    m.showAllPointMarkers();
    m.hideAllPointMarkers();
    EXPECT_TRUE(samePixels(before, whole(picture)));

    // The markers do overlap: taking them off first to last leaves part of
    // an earlier marker behind.
    m.showAllPointMarkers();
    m.erasePointMarker(30, 30, 0);
    m.erasePointMarker(40, 36, 25);
    m.erasePointMarker(36, 44, 50);
    EXPECT_FALSE(samePixels(before, whole(picture)));
}

TEST_F(MarkersTest, OverlappingCalibrationMarkersComeOffExactly) {
    const QImage before = whole(picture);
    const CalMarkerEntry entries[] = {{1, 30, 30}, {2, 38, 33}, {3, 45, 40}};
    MarkerPainter m = painter();
    m.showAllCalMarkers(entries);
    EXPECT_FALSE(samePixels(before, whole(picture)));
    m.hideAllCalMarkers(entries);
    EXPECT_TRUE(samePixels(before, whole(picture)));

    // Only the rows that hold a point are listed.
    const CalMarkerEntry someRows[] = {{1, 30, 30}, {3, 45, 40}};
    m.showAllCalMarkers(someRows);
    EXPECT_EQ(state.calSlotRect, (TRect{50, 0, 75, 25}));
    m.hideAllCalMarkers(someRows);
    EXPECT_TRUE(samePixels(before, whole(picture)));
}

TEST_F(MarkersTest, LongLabelsStayInsideThePatch) {
    struct Case {
        const char* name;
        bool calibration;
        int n;
    };
    const Case cases[] = {{"100", false, 100}, {"C3", true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPicture(noisePicture(80, 60));
        const QImage before = whole(picture);
        MarkerPainter m = painter();
        if (c.calibration) {
            m.drawCalMarker(40, 30, c.n, 0);
        } else {
            m.drawPointMarker(40, 30, c.n, 0);
        }
        QImage masked = whole(picture);
        const TRect patch = patchOf(40, 30);
        // The label's box reaches the patch's last column.
        EXPECT_NE(masked.pixel(patch.Right - 1, 34), before.pixel(patch.Right - 1, 34));
        for (int y = patch.Top; y < patch.Bottom; ++y) {
            for (int x = patch.Left; x < patch.Right; ++x) {
                masked.setPixel(x, y, before.pixel(x, y));
            }
        }
        EXPECT_TRUE(samePixels(before, masked));
    }
}

// Whether the canvas draws a line up to the pixel before its end point, as
// the cross's geometry needs.
bool canvasLinesReachTheirEnd() {
    Bitmap probe = whitePicture(12, 1);
    probe.canvas().MoveTo(0, 0);
    probe.canvas().LineTo(10, 0);
    return probe.Pixel(9, 0) == clBlack && probe.Pixel(10, 0) == clWhite;
}

TEST_F(MarkersTest, CrossStrokesLeaveOutTheirEndPoints) {
    if (!canvasLinesReachTheirEnd()) {
        GTEST_SKIP() << "Canvas::LineTo stops short of the pixel before its end point";
    }
    setPicture(whitePicture(80, 60));
    painter().drawPointMarker(40, 30, 5, 0);
    for (int d = -5; d <= 4; ++d) {
        EXPECT_EQ(picture.Pixel(40 + d, 30), kPointColor) << "horizontal at " << d;
        EXPECT_EQ(picture.Pixel(40, 30 + d), kPointColor) << "vertical at " << d;
    }
    EXPECT_NE(picture.Pixel(45, 30), kPointColor);
    EXPECT_NE(picture.Pixel(40, 35), kPointColor);
    EXPECT_EQ(picture.Pixel(34, 30), clWhite);
    EXPECT_EQ(picture.Pixel(40, 24), clWhite);
    // One pixel wide.
    EXPECT_EQ(picture.Pixel(37, 29), clWhite);
    EXPECT_EQ(picture.Pixel(37, 31), clWhite);
    EXPECT_EQ(picture.Pixel(39, 27), clWhite);
    EXPECT_EQ(picture.Pixel(41, 27), clWhite);
}

}  // namespace
