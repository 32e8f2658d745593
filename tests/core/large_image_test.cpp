#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

#include "platform/bitmap.h"
#include "platform/large_image.h"

namespace {

// Small and large pictures in formats of 1, 8, 24 and 32 bits: each must be
// laid out as QImage lays out its own, so that every reader of scan lines
// and bytesPerLine agrees.
TEST(PictureImage, IsLaidOutLikeAnOrdinaryImage) {
    struct Case {
        int width;
        int height;
        QImage::Format format;
    };
    const Case cases[] = {
        {640, 480, QImage::Format_BGR888},      // small: an ordinary image
        {3001, 1000, QImage::Format_BGR888},    // large, rows padded to 32 bits
        {2999, 3001, QImage::Format_Indexed8},  // large, odd sizes
        {20001, 4000, QImage::Format_Mono},     // large, bit-packed rows
        {2048, 1500, QImage::Format_RGB32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
        const QImage expected(c.width, c.height, c.format);
        QImage image = newPictureImage(c.width, c.height, c.format);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), expected.size());
        EXPECT_EQ(image.format(), expected.format());
        EXPECT_EQ(image.bytesPerLine(), expected.bytesPerLine());
        EXPECT_EQ(image.sizeInBytes(), expected.sizeInBytes());
        // Every byte is writable, the last row's padding too.
        std::memset(image.bits(), 0x5A, size_t(image.sizeInBytes()));
        EXPECT_EQ(image.constScanLine(c.height - 1)[image.bytesPerLine() - 1], 0x5A);
    }
}

// A large picture is drawn on in place, and a copy of it keeps its own
// pixels once either of them changes.
TEST(PictureImage, CopiesShareUntilOneIsDrawnOn) {
    QImage image = newPictureImage(3000, 1000, QImage::Format_BGR888);
    image.fill(Qt::white);
    const uchar* pixels = image.constBits();
    image.scanLine(10)[0] = 1;
    EXPECT_EQ(image.constBits(), pixels) << "drawing on the only copy must not move its pixels";

    QImage copy = image;
    copy.scanLine(10)[0] = 2;
    EXPECT_EQ(image.constScanLine(10)[0], 1);
    EXPECT_EQ(copy.constScanLine(10)[0], 2);
    image = QImage();  // the last copy of the first pixels goes
    EXPECT_EQ(copy.constScanLine(999)[8999], 0xFF);
}

// New large pictures and decoded ones start as they always did.
TEST(PictureImage, ANewLargeBitmapIsWhite) {
    Bitmap picture;
    picture.SetSize(4000, 3000);
    EXPECT_EQ(picture.image().format(), QImage::Format_BGR888);
    EXPECT_EQ(picture.Pixel(0, 0), picture.Pixel(3999, 2999));
    EXPECT_EQ(picture.Pixel(3999, 2999), makeColor(255, 255, 255));
}

}  // namespace
