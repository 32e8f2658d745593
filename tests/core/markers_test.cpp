#include <QByteArray>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "core/bitmap_test_helpers.h"
#include "workspace/markers.h"
#include "workspace/working_state.h"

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
        record.forget();
        picture.canvas().PenColor = state.pointMarkerColor;
        picture.canvas().FontColor = state.pointMarkerColor;
    }

    MarkerPainter painter(bool pointsShown = true, bool calShown = true) {
        return MarkerPainter(picture, pointStrip, calStrip, record, state, pointsShown, calShown);
    }

    void addPoint(int x, int y) {
        ++state.pointCount;
        state.pointPixels[std::size_t(state.pointCount)] = TPoint{x, y};
    }

    Bitmap picture;
    Bitmap pointStrip;
    Bitmap calStrip;
    MarkerRecord record;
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

    // The markers do overlap: the second marker's patch holds part of the
    // first. Taken off first to last, the later ones come off and go back
    // on around each erase, so nothing of an earlier marker stays behind.
    m.showAllPointMarkers();
    EXPECT_FALSE(
        samePixels(before.copy(30, 26, 25, 25), pointStrip.copyRegion(TRect{25, 0, 50, 25})));
    m.erasePointMarker(30, 30, 0);
    m.erasePointMarker(40, 36, 25);
    m.erasePointMarker(36, 44, 50);
    EXPECT_TRUE(samePixels(before, whole(picture)));
}

TEST_F(MarkersTest, OverlappingCalibrationMarkersComeOffExactly) {
    const QImage before = whole(picture);
    const CalMarkerEntry entries[] = {{1, 30, 30}, {2, 38, 33}, {3, 45, 40}};
    MarkerPainter m = painter();
    m.showAllCalMarkers(entries);
    EXPECT_FALSE(samePixels(before, whole(picture)));
    m.hideAllCalMarkers();
    EXPECT_TRUE(samePixels(before, whole(picture)));

    // Only the rows that hold a point are listed.
    const CalMarkerEntry someRows[] = {{1, 30, 30}, {3, 45, 40}};
    m.showAllCalMarkers(someRows);
    EXPECT_EQ(state.calSlotRect, (TRect{50, 0, 75, 25}));
    m.hideAllCalMarkers();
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

// --- Exactness in the picture's own bytes ----------------------------------

// Everything a picture holds that a saved file or a view can see: its
// format, its colour table and the used bytes of every row (palette
// indices, packed values, alpha). Comparing colours would hide a rewritten
// index or a lost alpha.
QByteArray rawBytes(const Bitmap& b) {
    const QImage& image = b.image();
    QByteArray out = QByteArray::number(int(image.format())) + ':';
    for (const QRgb c : image.colorTable()) {
        out += QByteArray::number(c, 16) + ',';
    }
    const qsizetype used = (qsizetype(image.width()) * image.depth() + 7) / 8;
    for (int y = 0; y < image.height(); ++y) {
        out.append(reinterpret_cast<const char*>(image.constScanLine(y)), used);
    }
    return out;
}

// The same bytes every run: a small linear congruential generator.
class ByteNoise {
public:
    explicit ByteNoise(std::uint32_t seed) : state_(seed) {}
    int next() {
        state_ = state_ * 1664525u + 1013904223u;
        return int(state_ >> 24);
    }

private:
    std::uint32_t state_;
};

// One layout the bitmap reader accepts, for a picture of noise.
struct LayoutCase {
    const char* name;
    int bits;
    std::uint32_t compression;             // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
    std::vector<QRgb> palette;             // the colour table, for 1, 4 and 8 bits
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha, for bit fields
};

// A palette that holds each colour several times, as padded palettes hold
// black: `count` entries cycling through `distinct` colours.
std::vector<QRgb> repeatingPalette(int count, int distinct) {
    std::vector<QRgb> palette;
    for (int i = 0; i < count; ++i) {
        const int c = i % distinct;
        palette.push_back(qRgb((c * 97) & 0xFF, (c * 41 + 30) & 0xFF, (255 - c * 23) & 0xFF));
    }
    return palette;
}

// The BMP file of a `width` x `height` picture of noise in `layout`: bottom-up
// rows, a 40-byte header (56 bytes with the four masks for bit fields).
QByteArray layoutBmp(const LayoutCase& layout, int width, int height) {
    using bitmap_test::Bytes;
    ByteNoise noise(7);
    const int paletteBytes = 4 * int(layout.palette.size());
    const int headerSize = layout.compression == 3 ? 56 : 40;
    Bytes pixels;
    const int stride = (width * layout.bits + 31) / 32 * 4;
    const int indexLimit = layout.bits <= 8 ? 1 << layout.bits : 256;
    for (int y = 0; y < height; ++y) {
        if (layout.compression == 1 || layout.compression == 2) {
            // One literal run per row (width is even and at least 3), then
            // the end-of-row mark.
            pixels.u8(0).u8(width);
            const int bytes = layout.compression == 1 ? width : width / 2;
            for (int i = 0; i < bytes; ++i) {
                pixels.u8(layout.compression == 1 ? noise.next() % indexLimit : noise.next());
            }
            pixels.zeros(bytes % 2).u8(0).u8(0);
            continue;
        }
        for (int i = 0; i < stride; ++i) {
            pixels.u8(i < (width * layout.bits + 7) / 8 ? noise.next() : 0);
        }
    }
    if (layout.compression == 1 || layout.compression == 2) {
        pixels.u8(0).u8(1);  // end of picture
    }
    const int offset = 14 + headerSize + paletteBytes;
    Bytes file;
    file.raw({'B', 'M'}).u32(offset + pixels.size()).u32(0).u32(offset);
    file.u32(headerSize).u32(width).u32(height).u16(1).u16(layout.bits);
    file.u32(layout.compression).u32(pixels.size()).u32(2835).u32(2835);
    file.u32(std::int64_t(layout.palette.size())).u32(0);  // colours used, important
    if (layout.compression == 3) {
        for (const std::uint32_t mask : layout.masks) {
            file.u32(mask);
        }
    }
    for (const QRgb c : layout.palette) {
        file.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c)).u8(0);
    }
    QByteArray bytes = file.bytes();
    bytes += pixels.bytes();
    return bytes;
}

std::vector<LayoutCase> everyLayout() {
    return {
        {"1-bit", 1, 0, {qRgb(0, 0, 0), qRgb(255, 255, 255)}},
        {"4-bit, repeated colours", 4, 0, repeatingPalette(16, 5)},
        {"8-bit, repeated colours", 8, 0, repeatingPalette(256, 40)},
        {"RLE4, repeated colours", 4, 2, repeatingPalette(16, 5)},
        {"RLE8, repeated colours", 8, 1, repeatingPalette(256, 40)},
        {"16-bit 5-5-5", 16, 0, {}},
        {"16-bit 5-6-5", 16, 3, {}, {0xF800, 0x07E0, 0x001F, 0}},
        {"16-bit with an alpha mask", 16, 3, {}, {0x0F00, 0x00F0, 0x000F, 0xF000}},
        {"24-bit", 24, 0, {}},
        {"32-bit, alpha in the fourth byte", 32, 0, {}},
        {"32-bit bit fields with an alpha mask", 32, 3, {}, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
        {"32-bit bit fields, masks out of order", 32, 3, {}, {0xFF, 0xFF0000, 0xFF00, 0xFF000000}},
    };
}

TEST_F(MarkersTest, CaptureUndoHideAndShowGiveBackThePicturesOwnBytes) {
    struct Picture {
        std::string name;
        Bitmap bitmap;
    };
    std::vector<Picture> pictures;
    for (const LayoutCase& layout : everyLayout()) {
        pictures.push_back(
            {layout.name, Bitmap::decodeBmp(layoutBmp(layout, 40, 30), QStringLiteral("x.bmp"))});
    }
    pictures.push_back(
        {"JPEG", Bitmap::decodeJpeg(noisePicture(40, 30).encodeJpeg(), QStringLiteral("x.jpg"))});
    const CalMarkerEntry cal[] = {{1, 18, 15}, {2, 26, 12}};
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        setPicture(p.bitmap);
        pointStrip = Bitmap();
        calStrip = Bitmap();
        state.pointCount = 0;
        const QByteArray original = rawBytes(picture);
        const QByteArray originalFile = picture.encodeBmp();

        // A capture, then its undo.
        const QImage patchColours = picture.copyRegion(patchOf(15, 12));
        painter().drawPointMarker(15, 12, 1, 0);
        ASSERT_TRUE(rawBytes(picture) != original) << "the marker drew nothing";
        EXPECT_TRUE(samePixels(patchColours, pointStrip.copyRegion(TRect{0, 0, 25, 25})));
        painter().erasePointMarker(15, 12, 0);
        EXPECT_TRUE(rawBytes(picture) == original);
        EXPECT_TRUE(picture.encodeBmp() == originalFile);

        // Calibration and point markers overlapping one another, hidden and
        // shown in turn.
        addPoint(15, 12);
        addPoint(22, 18);
        painter().showAllCalMarkers(cal);
        painter().showAllPointMarkers();
        const QByteArray marked = rawBytes(picture);
        painter(false, true).hideAllPointMarkers();
        painter(false, false).hideAllCalMarkers();
        EXPECT_TRUE(rawBytes(picture) == original);
        painter(true, false).showAllPointMarkers();
        painter(true, true).showAllCalMarkers(cal);
        EXPECT_TRUE(rawBytes(picture) == marked);
        painter().eraseCalMarker(26, 12, 25);
        painter().eraseCalMarker(18, 15, 0);
        painter().erasePointMarker(22, 18, 25);
        painter().erasePointMarker(15, 12, 0);
        EXPECT_TRUE(rawBytes(picture) == original);
        EXPECT_TRUE(picture.encodeBmp() == originalFile);

        // What a project saves of the strips stays a 24-bit file of the
        // patches' colours, white where no patch was saved.
        for (const Bitmap* strip : {&pointStrip, &calStrip}) {
            EXPECT_EQ(strip->layout(), BmpLayout{});
            const QImage colours = whole(*strip);
            EXPECT_TRUE(strip->encodeBmp() == Bitmap::fromImage(colours).encodeBmp());
        }
        EXPECT_EQ(pointStrip.Pixel(60, 5), clWhite);
    }
}

TEST_F(MarkersTest, AStripReadBackFromItsFileRestoresThroughItsColours) {
    // A project's strip file holds colours only: after it is read back, a
    // patch of a palette picture comes back in the same colours, and the
    // next patch saved from the picture is exact again.
    LayoutCase layout{"8-bit", 8, 0, repeatingPalette(256, 40)};
    setPicture(Bitmap::decodeBmp(layoutBmp(layout, 40, 30), QStringLiteral("x.bmp")));
    const QByteArray original = rawBytes(picture);
    const QImage colours = whole(picture);
    painter().drawPointMarker(15, 12, 1, 0);
    pointStrip = Bitmap::decodeBmp(pointStrip.encodeBmp(), QStringLiteral("x_copy.bmp"));
    painter().erasePointMarker(15, 12, 0);
    EXPECT_TRUE(samePixels(colours, whole(picture)));

    setPicture(Bitmap::decodeBmp(layoutBmp(layout, 40, 30), QStringLiteral("x.bmp")));
    painter().drawPointMarker(15, 12, 1, 0);
    painter().erasePointMarker(15, 12, 0);
    EXPECT_TRUE(rawBytes(picture) == original);
}

// --- Markers of both kinds together ----------------------------------------

// Which markers a step leaves shown, and the toggles that lead there.
enum class Toggle { Points, Calibration };

TEST_F(MarkersTest, HidingEitherKindLeavesOnlyTheShownMarkersAsIfDrawnAlone) {
    // Calibration markers and points that overlap one another and each
    // other's kind.
    const CalMarkerEntry cal[] = {{1, 30, 30}, {2, 42, 34}, {3, 52, 26}};
    const TPoint points[] = {{36, 32}, {46, 28}, {38, 40}};
    const Bitmap clean = noisePicture(80, 60);

    // The picture on which only the shown markers were ever drawn: the
    // calibration markers in row order, then the points in order.
    auto drawnAlone = [&](bool pointsShown, bool calShown) {
        Bitmap alone = clean;
        alone.canvas().PenColor = kPointColor;
        alone.canvas().FontColor = kPointColor;
        Bitmap s1;
        Bitmap s2;
        MarkerRecord r;
        WorkingState st = state;
        MarkerPainter m(alone, s1, s2, r, st, pointsShown, calShown);
        m.showAllCalMarkers(cal);
        m.showAllPointMarkers();
        return rawBytes(alone);
    };

    struct Case {
        const char* name;
        bool pointsFirst;  // the points were captured before the calibration clicks
        std::vector<Toggle> toggles;
    };
    const Case cases[] = {
        {"hide points, show points", false, {Toggle::Points, Toggle::Points}},
        {"hide calibration, show it", false, {Toggle::Calibration, Toggle::Calibration}},
        {"hide both, show in the same order",
         false,
         {Toggle::Points, Toggle::Calibration, Toggle::Points, Toggle::Calibration}},
        {"hide both, show in the other order",
         false,
         {Toggle::Calibration, Toggle::Points, Toggle::Points, Toggle::Calibration}},
        {"recolour both twice",
         false,
         {Toggle::Calibration, Toggle::Calibration, Toggle::Points, Toggle::Points,
          Toggle::Calibration, Toggle::Calibration}},
        {"points drawn first, hide calibration", true, {Toggle::Calibration, Toggle::Calibration}},
        {"points drawn first, hide points",
         true,
         {Toggle::Points, Toggle::Calibration, Toggle::Points, Toggle::Calibration}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPicture(clean);
        pointStrip = Bitmap();
        calStrip = Bitmap();
        state.pointCount = 0;
        for (const TPoint p : points) {
            addPoint(p.X, p.Y);
        }
        if (c.pointsFirst) {
            painter().showAllPointMarkers();
            for (const CalMarkerEntry& e : cal) {
                painter().drawCalMarker(e.x, e.y, e.row, 25 * (e.row - 1));
            }
        } else {
            painter().showAllCalMarkers(cal);
            painter().showAllPointMarkers();
        }
        bool pointsShown = true;
        bool calShown = true;
        int step = 0;
        for (const Toggle t : c.toggles) {
            SCOPED_TRACE(testing::Message() << "after toggle " << ++step);
            if (t == Toggle::Points) {
                pointsShown = !pointsShown;
                MarkerPainter m = painter(pointsShown, calShown);
                pointsShown ? m.showAllPointMarkers() : m.hideAllPointMarkers();
            } else {
                calShown = !calShown;
                MarkerPainter m = painter(pointsShown, calShown);
                calShown ? m.showAllCalMarkers(cal) : m.hideAllCalMarkers();
            }
            EXPECT_TRUE(rawBytes(picture) == drawnAlone(pointsShown, calShown));
        }
    }
}

TEST_F(MarkersTest, TakingBackAMarkerUnderAnotherKindLeavesTheOtherWhole) {
    const Bitmap clean = noisePicture(80, 60);
    setPicture(clean);
    addPoint(36, 32);
    const CalMarkerEntry cal[] = {{1, 30, 30}};
    // A point, then a calibration click over it: undoing the point must not
    // cut the calibration marker.
    painter().showAllPointMarkers();
    painter().drawCalMarker(30, 30, 1, 0);
    painter().erasePointMarker(36, 32, 0);
    EXPECT_EQ(state.pointPatchRect, patchOf(36, 32));

    Bitmap alone = clean;
    alone.canvas().PenColor = kPointColor;
    alone.canvas().FontColor = kPointColor;
    Bitmap s1;
    Bitmap s2;
    MarkerRecord r;
    WorkingState noPoints = state;
    noPoints.pointCount = 0;
    MarkerPainter(alone, s1, s2, r, noPoints, true, true).showAllCalMarkers(cal);
    EXPECT_TRUE(rawBytes(picture) == rawBytes(alone));

    // A marker captured while its kind was hidden is not on the picture:
    // taking it back leaves the picture as it is, even after the markers
    // around it changed.
    painter(false, true).drawPointMarker(36, 32, 1, 0);
    painter(false, true).hideAllCalMarkers();
    painter(false, false).erasePointMarker(36, 32, 0);
    EXPECT_TRUE(rawBytes(picture) == rawBytes(clean));
}

}  // namespace
