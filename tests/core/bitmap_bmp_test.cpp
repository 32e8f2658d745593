#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/bitmap_test_helpers.h"
#include "platform/bitmap.h"
#include "platform/errors.h"
#include "support/test_env.h"

using namespace bitmap_test;

namespace {

// The files that make-fixtures.sh wrote with ImageMagick, and what each is.
struct Fixture {
    const char* file;
    int bitCount;
    std::uint32_t headerSize;
    QImage::Format format;
    std::uint32_t masks[4];  // red, green, blue, alpha as the file gives them
    int paletteSize;
    bool rle;
    bool alpha;  // whether the pixels carry alpha worth comparing
};

const Fixture kFixtures[] = {
    {"rgb24.bmp", 24, 40, QImage::Format_BGR888, {}, 0, false, false},
    {"rgb24-v5.bmp", 24, 124, QImage::Format_BGR888, {}, 0, false, false},
    {"rgb24-core.bmp", 24, 12, QImage::Format_BGR888, {}, 0, false, false},
    {"pal8.bmp", 8, 40, QImage::Format_Indexed8, {}, 256, false, false},
    {"pal8-v5.bmp", 8, 124, QImage::Format_Indexed8, {}, 256, false, false},
    {"pal8-core.bmp", 8, 12, QImage::Format_Indexed8, {}, 256, false, false},
    {"pal4.bmp", 4, 40, QImage::Format_Indexed8, {}, 16, false, false},
    {"pal4-core.bmp", 4, 12, QImage::Format_Indexed8, {}, 16, false, false},
    {"pal1.bmp", 1, 40, QImage::Format_Mono, {}, 2, false, false},
    {"pal1-core.bmp", 1, 12, QImage::Format_Mono, {}, 2, false, false},
    {"rle8.bmp", 8, 40, QImage::Format_Indexed8, {}, 256, true, false},
    {"rle8-v5.bmp", 8, 124, QImage::Format_Indexed8, {}, 256, true, false},
    {"rgb555.bmp", 16, 124, QImage::Format_RGB555, {0x7C00, 0x3E0, 0x1F, 0}, 0, false, false},
    {"rgb565.bmp", 16, 124, QImage::Format_RGB16, {0xF800, 0x7E0, 0x1F, 0}, 0, false, false},
    {"argb1555.bmp", 16, 124, QImage::Format_ARGB32, {0x7C00, 0x3E0, 0x1F, 0x8000}, 0, false, true},
    {"argb4444.bmp", 16, 124, QImage::Format_ARGB32, {0xF00, 0xF0, 0xF, 0xF000}, 0, false, true},
    {"argb8888.bmp",
     32,
     124,
     QImage::Format_ARGB32,
     {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
     0,
     false,
     true},
    // Uncompressed 32 bits with alpha kept in the unused fourth byte.
    {"rgb32-alpha.bmp", 32, 40, QImage::Format_ARGB32, {}, 0, false, true},
};

QString fixturePath(const Fixture& f) {
    return testDataPath(QStringLiteral("bmp/") + QString::fromLatin1(f.file));
}

// A channel value reduced to the precision the file stores it in, so that
// decoders that widen 4 or 5 bits to 8 in different ways (ImageMagick shifts,
// we scale to the full range) compare equal.
int reduced(int value8, std::uint32_t mask) {
    const int bits = mask == 0 ? 8 : std::popcount(mask);
    return value8 >> (8 - bits);
}

std::int64_t strideOf(std::int64_t width, int bitCount) {
    return (width * bitCount + 31) / 32 * 4;
}

TEST(BmpFixtures, DecodeToWhatImageMagickReadsAndKeepTheLayout) {
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.file);
        Bitmap b;
        b.LoadFromBmp(fixturePath(f));
        ASSERT_FALSE(b.Empty());
        EXPECT_EQ(b.Width(), 13);
        EXPECT_EQ(b.Height(), 7);
        EXPECT_EQ(b.image().format(), f.format);
        const BmpLayout& layout = b.layout();
        EXPECT_EQ(layout.bitCount, f.bitCount);
        EXPECT_EQ(layout.headerSize, f.headerSize);
        EXPECT_FALSE(layout.topDown);
        EXPECT_EQ(layout.redMask, f.masks[0]);
        EXPECT_EQ(layout.greenMask, f.masks[1]);
        EXPECT_EQ(layout.blueMask, f.masks[2]);
        EXPECT_EQ(layout.alphaMask, f.masks[3]);
        EXPECT_EQ(int(layout.palette.size()), f.paletteSize);

        // The reference pixels, as ImageMagick reads the same file.
        const QByteArray rgba =
            readFile(fixturePath(f).replace(QStringLiteral(".bmp"), QStringLiteral(".rgba")));
        ASSERT_EQ(rgba.size(), 13 * 7 * 4);
        int mismatches = 0;
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 13; ++x) {
                const auto* ref =
                    reinterpret_cast<const uchar*>(rgba.constData()) + (y * 13 + x) * 4;
                const QRgb ours = b.image().pixel(x, y);
                const bool same =
                    reduced(qRed(ours), f.masks[0]) == reduced(ref[0], f.masks[0]) &&
                    reduced(qGreen(ours), f.masks[1]) == reduced(ref[1], f.masks[1]) &&
                    reduced(qBlue(ours), f.masks[2]) == reduced(ref[2], f.masks[2]) &&
                    (!f.alpha || reduced(qAlpha(ours), f.masks[3]) == reduced(ref[3], f.masks[3]));
                if (!same && mismatches++ < 3) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << ours
                                  << ", expected rgba " << int(ref[0]) << " " << int(ref[1]) << " "
                                  << int(ref[2]) << " " << int(ref[3]);
                }
            }
        }

        // Decoding the same bytes in memory gives the same picture.
        const Bitmap fromBytes =
            Bitmap::decodeBmp(readFile(fixturePath(f)), QStringLiteral("same"));
        EXPECT_EQ(fromBytes.image(), b.image());
        EXPECT_EQ(fromBytes.layout(), b.layout());
    }
}

TEST(BmpFixtures, SaveWritesTheSameLayoutAndPixelBytes) {
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.file);
        const QByteArray original = readFile(fixturePath(f));
        const Bitmap b = Bitmap::decodeBmp(original, QStringLiteral("fixture"));
        const QByteArray saved = b.encodeBmp();
        ASSERT_GT(saved.size(), 54);
        EXPECT_EQ(saved.left(2), QByteArray("BM"));
        EXPECT_EQ(le32(saved, 2), std::uint32_t(saved.size()));
        const std::uint32_t headerSize = le32(saved, 14);
        EXPECT_EQ(headerSize, f.headerSize);
        const bool core = headerSize == 12;
        EXPECT_EQ(le16(saved, core ? 24 : 28), f.bitCount);
        if (!core) {
            EXPECT_EQ(le32(saved, 22), 7u) << "bottom-up, as the file was";
            EXPECT_EQ(le32(saved, 30), f.rle ? 0u : le32(original, 30)) << "compression";
            if (le32(original, 30) == 3) {
                for (int i = 0; i < (headerSize >= 56 ? 4 : 3); ++i) {
                    EXPECT_EQ(le32(saved, 54 + 4 * i), le32(original, 54 + 4 * i)) << "mask " << i;
                }
            }
        }

        // The same palette colours.
        const qsizetype paletteStart = 14 + headerSize;
        const int entry = core ? 3 : 4;
        for (int i = 0; i < f.paletteSize; ++i) {
            EXPECT_EQ(saved.mid(paletteStart + i * entry, 3),
                      original.mid(paletteStart + i * entry, 3))
                << "palette entry " << i;
        }

        // The same bytes in every row, and zero padding.
        const std::uint32_t savedOffset = le32(saved, 10);
        const std::int64_t stride = strideOf(13, f.bitCount);
        const std::int64_t rowBytes = (13 * f.bitCount + 7) / 8;
        EXPECT_EQ(saved.size(), savedOffset + stride * 7);
        for (int row = 0; row < 7; ++row) {
            const QByteArray ours = saved.mid(savedOffset + row * stride, stride);
            EXPECT_EQ(ours.mid(rowBytes), QByteArray(int(stride - rowBytes), '\0'))
                << "padding of row " << row;
            if (!f.rle) {
                EXPECT_EQ(ours.left(rowBytes),
                          original.mid(le32(original, 10) + row * stride, rowBytes))
                    << "row " << row;
            }
        }

        // And it reads back as the same picture.
        const Bitmap again = Bitmap::decodeBmp(saved, QStringLiteral("saved"));
        EXPECT_EQ(again.image(), b.image());
        EXPECT_EQ(again.layout(), b.layout());
    }
}

// Overlays are written in place of the pixels they cover, in every pixel
// format, also where they start inside a byte of a 1- or 4-bit row and at
// the last column and row; the headers stay the picture's.
TEST(BmpFixtures, OverlaysAreWrittenInPlaceOfThePicturesPixels) {
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.file);
        const Bitmap b = Bitmap::decodeBmp(readFile(fixturePath(f)), QStringLiteral("fixture"));
        const QImage& image = b.image();
        const bool indexed = image.colorCount() > 0;
        std::vector<bmp::Overlay> overlays;
        QImage expected = image.copy();
        for (const QRect& area : {QRect(3, 1, 5, 3), QRect(12, 6, 1, 1), QRect(0, 5, 2, 1)}) {
            // Pixels unlike those they replace: the picture's own, turned.
            const QImage part = image.copy(area).mirrored(true, true);
            for (int y = 0; y < area.height(); ++y) {
                for (int x = 0; x < area.width(); ++x) {
                    const QPoint at = area.topLeft() + QPoint(x, y);
                    if (indexed) {
                        const int index = (part.pixelIndex(x, y) + 1) % image.colorCount();
                        expected.setPixel(at, uint(index));
                    } else {
                        expected.setPixel(at, part.pixel(x, y));
                    }
                }
            }
            overlays.push_back(bmp::Overlay{area.topLeft(), expected.copy(area)});
        }
        const QByteArray plain = b.encodeBmp();
        const QByteArray overlaid = b.encodeBmp(overlays);
        const std::uint32_t offset = le32(plain, 10);
        ASSERT_EQ(overlaid.size(), plain.size());
        EXPECT_EQ(overlaid.left(offset), plain.left(offset));
        EXPECT_NE(overlaid, plain);
        EXPECT_EQ(Bitmap::decodeBmp(overlaid, QStringLiteral("saved")).image(), expected);
    }
}

// An overlay of another format or reaching past the picture is refused.
TEST(BmpFixtures, AnOverlayThatDoesNotFitIsRefused) {
    const Bitmap b = Bitmap::decodeBmp(readFile(fixturePath(kFixtures[0])), QStringLiteral("fixture"));
    const QImage part = b.image().copy(0, 0, 4, 4);
    for (const bmp::Overlay& o : {bmp::Overlay{QPoint(10, 0), part},
                                  bmp::Overlay{QPoint(-1, 0), part},
                                  bmp::Overlay{QPoint(0, 0), part.convertToFormat(QImage::Format_RGB32)}}) {
        const std::vector<bmp::Overlay> overlays{o};
        EXPECT_THROW(b.encodeBmp(overlays), GrafeltoError);
    }
}

// The file header and a 40-byte information header, field by field.
Bytes infoHeader(int pixelOffset, int width, int height, int bitCount, int compression,
                 int colorsUsed) {
    Bytes b;
    b.raw({'B', 'M'});   // signature
    b.u32(0);            // file size: readers go by the other fields
    b.u32(0);            // reserved
    b.u32(pixelOffset);  // where the pixel rows start
    b.u32(40);           // information header size
    b.u32(width);        // width
    b.u32(height);       // height; negative for rows from the top down
    b.u16(1);            // planes
    b.u16(bitCount);     // bits per pixel
    b.u32(compression);  // compression method
    b.u32(0);            // image size: may be 0 when uncompressed
    b.u32(2835);         // horizontal resolution, pixels per metre
    b.u32(2835);         // vertical resolution
    b.u32(colorsUsed);   // palette entries, 0 for all
    b.u32(0);            // important colours
    return b;
}

TEST(BmpCrafted, TopDownRowsAreReadAndWrittenBackTopDown) {
    Bytes file = infoHeader(54, 2, -2, 24, 0, 0);
    file.raw({0x00, 0x00, 0xFF}).raw({0x00, 0xFF, 0x00}).zeros(2);  // top row: red, green, padding
    file.raw({0xFF, 0x00, 0x00})
        .raw({0xFF, 0xFF, 0xFF})
        .zeros(2);  // bottom row: blue, white, padding
    // The sizes that the header may leave 0 are written in full when saved.
    QByteArray bytes = file.bytes();
    bytes.replace(2, 4, Bytes().u32(bytes.size()).bytes());
    bytes.replace(34, 4, Bytes().u32(16).bytes());

    const Bitmap b = Bitmap::decodeBmp(bytes, QStringLiteral("top-down"));
    EXPECT_TRUE(b.layout().topDown);
    EXPECT_EQ(b.Pixel(0, 0), clRed);
    EXPECT_EQ(b.Pixel(1, 0), makeColor(0, 255, 0));
    EXPECT_EQ(b.Pixel(0, 1), clBlue);
    EXPECT_EQ(b.Pixel(1, 1), clWhite);
    EXPECT_EQ(b.encodeBmp(), bytes);
}

TEST(BmpCrafted, Version4HeaderWithMasksInAnUnusualOrder) {
    // 32 bits as R, G, B, A from the high byte down: no Qt format has it.
    Bytes file;
    file.raw({'B', 'M'})
        .u32(122 + 4)
        .u32(0)
        .u32(122);                         // signature, file size, reserved, pixel offset
    file.u32(108);                         // information header size: version 4
    file.u32(1).u32(1);                    // width, height
    file.u16(1).u16(32);                   // planes, bits per pixel
    file.u32(3);                           // compression: bit fields
    file.u32(4);                           // image size
    file.u32(2835).u32(2835);              // resolution
    file.u32(0).u32(0);                    // colours used, important
    file.u32(0xFF000000).u32(0x00FF0000);  // red mask, green mask
    file.u32(0x0000FF00).u32(0x000000FF);  // blue mask, alpha mask
    file.u32(0x73524742);                  // colour space "sRGB"
    file.zeros(36 + 12);                   // end points, gamma
    file.raw({0x80, 0x30, 0x20, 0x10});    // the pixel: alpha 0x80, B 0x30, G 0x20, R 0x10

    const Bitmap b = Bitmap::decodeBmp(file.bytes(), QStringLiteral("v4"));
    EXPECT_EQ(b.layout().headerSize, 108u);
    EXPECT_EQ(b.layout().redMask, 0xFF000000u);
    EXPECT_EQ(b.image().pixel(0, 0), qRgba(0x10, 0x20, 0x30, 0x80));
    EXPECT_EQ(b.encodeBmp(), file.bytes());
}

TEST(BmpCrafted, Rle4RunsLiteralsAndMoves) {
    Bytes file = infoHeader(54 + 8 * 4, 4, 3, 4, 2, 8);
    for (int i = 0; i < 8; ++i) {
        file.raw({i * 30, i * 30, i * 30, 0});  // palette: grays
    }
    file.raw({6, 0x12});           // bottom row: 1, 2, 1, 2 and two more in the row's padding
    file.raw({0, 0});              // end of row
    file.raw({0, 3, 0x34, 0x50});  // literal of 3 indices: 3, 4, 5 (two bytes, even already)
    file.raw({0, 0});              // end of row
    file.raw({0, 2, 2, 0});        // move 2 right, 0 down
    file.raw({2, 0x77});           // a run of 2 sevens
    file.raw({0, 1});              // end of picture

    const Bitmap b = Bitmap::decodeBmp(file.bytes(), QStringLiteral("rle4"));
    ASSERT_EQ(b.image().format(), QImage::Format_Indexed8);
    const int expected[3][4] = {{0, 0, 7, 7}, {3, 4, 5, 0}, {1, 2, 1, 2}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(b.image().pixelIndex(x, y), expected[y][x]) << x << ", " << y;
        }
    }
    EXPECT_EQ(b.layout().bitCount, 4);
    EXPECT_EQ(b.layout().palette.size(), 8u);

    // Saved uncompressed at 4 bits.
    const QByteArray saved = b.encodeBmp();
    EXPECT_EQ(le16(saved, 28), 4);
    EXPECT_EQ(le32(saved, 30), 0u);
    EXPECT_EQ(saved.mid(le32(saved, 10), 12),
              Bytes().raw({0x12, 0x12, 0, 0, 0x34, 0x50, 0, 0, 0x00, 0x77, 0, 0}).bytes());
}

TEST(BmpCrafted, Rle8MovesAndAnEarlyEndLeaveIndexZero) {
    Bytes file = infoHeader(54 + 16 * 4, 3, 3, 8, 1, 16);
    file.zeros(16 * 4);      // palette
    file.raw({3, 5});        // bottom row: three fives
    file.raw({0, 0});        // end of row
    file.raw({0, 2, 1, 0});  // move 1 right
    file.raw({1, 9});        // one nine
    file.raw({0, 1});        // end of picture: the top row is never reached

    const Bitmap b = Bitmap::decodeBmp(file.bytes(), QStringLiteral("rle8"));
    const int expected[3][3] = {{0, 0, 0}, {0, 9, 0}, {5, 5, 5}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(b.image().pixelIndex(x, y), expected[y][x]) << x << ", " << y;
        }
    }
}

TEST(BmpCrafted, UncompressedSixteenAndThirtyTwoBitsUseTheDefaultLayouts) {
    // 16 bits: x-5-5-5, with the unused top bit set in the file.
    Bytes file16 = infoHeader(54, 1, 1, 16, 0, 0);
    file16.u16(0x8000 | 0x7C00).zeros(2);  // pure red, padding
    const Bitmap b16 = Bitmap::decodeBmp(file16.bytes(), QStringLiteral("16"));
    EXPECT_EQ(b16.image().format(), QImage::Format_RGB555);
    EXPECT_EQ(b16.Pixel(0, 0), clRed);
    EXPECT_EQ(b16.layout().redMask, 0u);
    const QByteArray saved16 = b16.encodeBmp();
    EXPECT_EQ(le32(saved16, 30), 0u) << "still uncompressed";
    EXPECT_EQ(le16(saved16, 54), 0x7C00) << "the unused bit is written as 0";

    // 32 bits with the fourth byte zero everywhere: an opaque picture.
    Bytes file32 = infoHeader(54, 1, 1, 32, 0, 0);
    file32.raw({0x30, 0x20, 0x10, 0x00});  // B, G, R, unused
    const Bitmap b32 = Bitmap::decodeBmp(file32.bytes(), QStringLiteral("32"));
    EXPECT_EQ(b32.image().format(), QImage::Format_RGB32);
    EXPECT_EQ(b32.image().pixel(0, 0), qRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(b32.encodeBmp().mid(54), file32.bytes().mid(54));
}

// A crafted file: the fields of a small valid one, each of which a case can
// change. Built by build() below, one field at a time.
struct Crafted {
    QByteArray signature = "BM";
    std::int64_t pixelOffset = -1;  // -1: right after header, masks and palette
    std::int64_t headerSize = 40;
    std::int64_t width = 4;
    std::int64_t height = 2;
    int bitCount = 24;
    std::int64_t compression = 0;
    std::int64_t colorsUsed = 0;
    std::vector<std::uint32_t> masks;  // written after the header
    int paletteEntries = 0;            // actually present in the file
    QByteArray pixels;                 // the pixel data; empty: zeros for every row
    int cutTo = -1;                    // the file's length, when shorter
};

QByteArray build(const Crafted& c) {
    const int headerEnd = 14 + 40 + int(c.masks.size()) * 4 + c.paletteEntries * 4;
    Bytes b;
    b.raw({c.signature[0], c.signature[1]});               // signature
    b.u32(0);                                              // file size
    b.u32(0);                                              // reserved
    b.u32(c.pixelOffset < 0 ? headerEnd : c.pixelOffset);  // pixel offset
    b.u32(c.headerSize);                                   // header size
    b.u32(c.width);                                        // width
    b.u32(c.height);                                       // height
    b.u16(1);                                              // planes
    b.u16(c.bitCount);                                     // bits per pixel
    b.u32(c.compression);                                  // compression
    b.u32(0);                                              // image size
    b.u32(0).u32(0);                                       // resolution
    b.u32(c.colorsUsed);                                   // colours used
    b.u32(0);                                              // important colours
    for (const std::uint32_t m : c.masks) {
        b.u32(m);  // masks
    }
    b.zeros(c.paletteEntries * 4);  // palette
    QByteArray bytes = b.bytes();
    if (!c.pixels.isEmpty()) {
        bytes += c.pixels;
    } else if (c.width > 0 && c.height != 0 && c.width < 100 && std::abs(c.height) < 100) {
        bytes += QByteArray(int(strideOf(c.width, c.bitCount) * std::abs(c.height)), '\0');
    }
    if (c.cutTo >= 0) {
        bytes.truncate(c.cutTo);
    }
    return bytes;
}

struct BadCase {
    const char* what;
    std::function<void(Crafted&)> change;
    const char* reason;
};

const BadCase kBadCases[] = {
    {"an empty file", [](Crafted& c) { c.cutTo = 0; }, "the file is too short to be a bitmap"},
    {"a file header alone", [](Crafted& c) { c.cutTo = 14; },
     "the file is too short to be a bitmap"},
    {"another signature", [](Crafted& c) { c.signature = "BA"; }, "signature \"BM\""},
    {"an OS/2 2.x header", [](Crafted& c) { c.headerSize = 64; },
     "header of 64 bytes is of a kind"},
    {"a header longer than the file",
     [](Crafted& c) {
         c.headerSize = 124;
         c.cutTo = 100;
     },
     "the file ends inside its header"},
    {"zero width", [](Crafted& c) { c.width = 0; }, "width or height is zero or negative"},
    {"negative width", [](Crafted& c) { c.width = -4; }, "width or height is zero or negative"},
    {"zero height", [](Crafted& c) { c.height = 0; }, "width or height is zero or negative"},
    {"the most negative height", [](Crafted& c) { c.height = INT32_MIN; },
     "larger than this program can hold"},
    {"a side too long",
     [](Crafted& c) {
         c.width = 65536;
         c.height = 1;
     },
     "65536 x 1 pixels is larger"},
    {"too many pixels",
     [](Crafted& c) {
         c.width = 30000;
         c.height = 20000;
     },
     "30000 x 20000 pixels is larger"},
    {"more pixels than the file holds",
     [](Crafted& c) {
         c.width = 60000;
         c.height = 6000;
         c.pixels = "abcd";
     },
     "the file ends before the last of its pixels"},
    {"a row short", [](Crafted& c) { c.pixels = QByteArray(12, '\0'); },
     "the file ends before the last of its pixels"},
    {"2 bits per pixel", [](Crafted& c) { c.bitCount = 2; }, "bit count of 2 is not supported"},
    {"0 bits per pixel", [](Crafted& c) { c.bitCount = 0; }, "bit count of 0 is not supported"},
    {"a JPEG inside", [](Crafted& c) { c.compression = 4; }, "a JPEG or PNG image inside"},
    {"an unknown compression", [](Crafted& c) { c.compression = 7; },
     "compression method 7 is not supported"},
    {"RLE8 at 24 bits", [](Crafted& c) { c.compression = 1; },
     "compressed for 8 bits per pixel but holds 24"},
    {"masks at 24 bits",
     [](Crafted& c) {
         c.compression = 3;
         c.masks = {0xFF0000, 0xFF00, 0xFF};
     },
     "colour masks but 24 bits per pixel"},
    {"masks cut off",
     [](Crafted& c) {
         c.bitCount = 16;
         c.compression = 3;
         c.cutTo = 60;
     },
     "the file ends inside its colour masks"},
    {"a mask with a gap",
     [](Crafted& c) {
         c.bitCount = 16;
         c.compression = 3;
         c.masks = {0x0F0F, 0xF0, 0};
     },
     "its colour masks are invalid"},
    {"overlapping masks",
     [](Crafted& c) {
         c.bitCount = 16;
         c.compression = 3;
         c.masks = {0xF800, 0xFFE0, 0x1F};
     },
     "its colour masks are invalid"},
    {"a mask past 16 bits",
     [](Crafted& c) {
         c.bitCount = 16;
         c.compression = 3;
         c.masks = {0x1F0000, 0x7E0, 0x1F};
     },
     "its colour masks are invalid"},
    {"no colour masks",
     [](Crafted& c) {
         c.bitCount = 32;
         c.compression = 3;
         c.masks = {0, 0, 0};
     },
     "its colour masks are invalid"},
    {"too many colours",
     [](Crafted& c) {
         c.bitCount = 8;
         c.colorsUsed = 300;
         c.paletteEntries = 300;
     },
     "palette of 300 colours is larger than 8 bits per pixel allow"},
    {"a palette past the end",
     [](Crafted& c) {
         c.bitCount = 8;
         c.paletteEntries = 10;
         c.pixels = "ab";
     },
     "its palette goes past the end of the file"},
    {"pixels inside the header", [](Crafted& c) { c.pixelOffset = 20; },
     "would start inside its header or palette"},
    {"pixels inside the palette",
     [](Crafted& c) {
         c.bitCount = 8;
         c.colorsUsed = 4;
         c.paletteEntries = 4;
         c.pixelOffset = 60;
     },
     "would start inside its header or palette"},
    {"pixels past the end", [](Crafted& c) { c.pixelOffset = 100000; },
     "the file ends before its pixel data"},
};

// RLE streams for a 4 x 2 picture, one operation per line. At 8 bits its
// rows need no padding; at 4 bits they are padded to 8 pixels, and a run may
// reach into that padding.
const BadCase kBadRleCases[] = {
    {"an RLE8 run past its row",
     [](Crafted& c) {
         c.pixels = Bytes().raw({5, 1}).bytes();
     },
     "a run of compressed pixels goes past the end of a row"},
    {"an RLE8 literal past its row",
     [](Crafted& c) {
         c.pixels = Bytes().raw({0, 5, 1, 2, 3, 4, 5, 0}).bytes();
     },
     "a run of compressed pixels goes past the end of a row"},
    {"an RLE8 move past its row",
     [](Crafted& c) {
         c.pixels = Bytes()
                        .raw({0, 2, 3, 0})  // move 3 right
                        .raw({2, 1})        // two pixels: one too many
                        .bytes();
     },
     "a run of compressed pixels goes past the end of a row"},
    {"an RLE8 run past the picture",
     [](Crafted& c) {
         c.pixels = Bytes()
                        .raw({0, 0, 0, 0})  // two ends of row: past the top row
                        .raw({1, 1})        // a pixel above the picture
                        .bytes();
     },
     "a run of compressed pixels goes past the end of the picture"},
    {"an RLE8 move past the picture",
     [](Crafted& c) {
         c.pixels = Bytes()
                        .raw({0, 2, 0, 5})        // move 5 rows down
                        .raw({0, 3, 1, 2, 3, 0})  // a literal there
                        .bytes();
     },
     "a run of compressed pixels goes past the end of the picture"},
    {"an RLE8 stream that stops",
     [](Crafted& c) {
         c.pixels = Bytes().raw({4, 1, 0, 0, 2, 1}).bytes();
     },
     "the file ends before the end of its compressed pixels"},
    {"an RLE8 literal cut off",
     [](Crafted& c) {
         c.pixels = Bytes().raw({0, 4, 1, 2}).bytes();
     },
     "the file ends before the end of its compressed pixels"},
    {"an RLE8 move cut off",
     [](Crafted& c) {
         c.pixels = Bytes().raw({0, 2, 1}).bytes();
     },
     "the file ends before the end of its compressed pixels"},
    {"an RLE4 run past its padded row",
     [](Crafted& c) {
         c.bitCount = 4;
         c.compression = 2;
         c.pixels = Bytes().raw({9, 0x12}).bytes();
     },
     "a run of compressed pixels goes past the end of a row"},
};

void expectRefused(const BadCase& bad, bool rle) {
    SCOPED_TRACE(bad.what);
    Crafted c;
    if (rle) {
        c.bitCount = 8;
        c.compression = 1;
        c.paletteEntries = 2;
        c.colorsUsed = 2;
    }
    bad.change(c);
    const QByteArray bytes = build(c);
    const QString message =
        errorOf([&] { Bitmap::decodeBmp(bytes, QStringLiteral("crafted.bmp")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot read the bitmap \"crafted.bmp\": ")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(bad.reason))) << message.toStdString();
}

TEST(BmpBadInput, CraftedHeadersAreRefusedWithTheirReason) {
    // The unchanged file is good, so each case fails for its own field.
    EXPECT_NO_THROW(Bitmap::decodeBmp(build(Crafted{}), QStringLiteral("good")));
    for (const BadCase& bad : kBadCases) {
        expectRefused(bad, false);
    }
}

TEST(BmpBadInput, CraftedRunLengthStreamsAreRefusedWithTheirReason) {
    Crafted good;
    good.bitCount = 8;
    good.compression = 1;
    good.paletteEntries = 2;
    good.colorsUsed = 2;
    good.pixels = Bytes().raw({4, 1, 0, 0, 4, 1, 0, 1}).bytes();
    EXPECT_NO_THROW(Bitmap::decodeBmp(build(good), QStringLiteral("good")));
    for (const BadCase& bad : kBadRleCases) {
        expectRefused(bad, true);
    }
}

TEST(BmpBadInput, ImageMagicksMasklessBitFieldFileIsRefused) {
    const QString path = testDataPath(QStringLiteral("bmp/bad-missing-masks.bmp"));
    const QString message = errorOf([&] { Bitmap().LoadFromBmp(path); });
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("would start inside its header or palette")))
        << message.toStdString();
}

TEST(BmpBadInput, TruncatedFixturesAreRefusedAndThePictureIsKept) {
    ScopedWorkingFolder folder;
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.file);
        const QByteArray whole = readFile(fixturePath(f));
        const int pixelOffset = int(le32(whole, 10));
        const int padding = int(strideOf(13, f.bitCount) - (13 * f.bitCount + 7) / 8);
        std::vector<int> cuts = {16, 14 + int(f.headerSize) - 1, pixelOffset + 1,
                                 pixelOffset + (int(whole.size()) - pixelOffset) / 2};
        if (!f.rle) {
            cuts.push_back(int(whole.size()) - padding - 1);  // the last pixel's last byte
        }
        for (const int cut : cuts) {
            SCOPED_TRACE(cut);
            const QString path = folder.file(QStringLiteral("cut.bmp"));
            writeFile(path, whole.left(cut));

            Bitmap picture = patternPicture(5, 4);
            picture.canvas().PenColor = clRed;
            const QImage before = picture.image();
            const QString message = errorOf([&] { picture.LoadFromBmp(path); });
            EXPECT_TRUE(
                message.startsWith(QStringLiteral("Cannot read the bitmap \"%1\": ").arg(path)))
                << message.toStdString();
            EXPECT_EQ(picture.image(), before);
            EXPECT_EQ(picture.layout(), BmpLayout{});
            EXPECT_EQ(picture.canvas().PenColor, clRed);
        }
        // Only the padding of the last row missing: every pixel is there.
        if (!f.rle && padding > 0) {
            EXPECT_NO_THROW(
                Bitmap::decodeBmp(whole.left(whole.size() - padding), QStringLiteral("short")));
        }
    }
}

TEST(BmpFiles, MissingAndUnreadableFilesNameTheFile) {
    ScopedWorkingFolder folder;
    const QString missing = folder.file(QStringLiteral("missing.bmp"));
    EXPECT_TRUE(errorOf([&] {
                    Bitmap().LoadFromBmp(missing);
                }).startsWith(QStringLiteral("Cannot open file \"%1\".").arg(missing)));
    // A folder is not a picture file, and reading a device or a pipe could
    // block forever.
    EXPECT_EQ(
        errorOf([&] { Bitmap().LoadFromBmp(folder.path()); }),
        QStringLiteral("Cannot open file \"%1\". It is not a regular file.").arg(folder.path()));
    EXPECT_EQ(errorOf([&] { Bitmap().LoadFromFile(QStringLiteral("/dev/zero")); }),
              QStringLiteral("Cannot open file \"/dev/zero\". It is not a regular file."));
}

TEST(BmpFiles, SaveToFileWritesTheEncodedBytesWhole) {
    ScopedWorkingFolder folder;
    const Bitmap small = [] {
        Bitmap b;
        b.LoadFromBmp(testDataPath(QStringLiteral("bmp/pal4.bmp")));
        return b;
    }();
    // About 6 MB: the bytes go out in many pieces and are sent on to the disk
    // while the rest is written, over an older, longer file of that name.
    const Bitmap large = patternPicture(1999, 1001);
    const QString path = folder.file(QStringLiteral("out.bmp"));
    writeFile(path, QByteArray(8 << 20, 'x'));
    for (const Bitmap* b : {&large, &small}) {
        b->SaveToFile(path);
        const QByteArray saved = readFile(path);
        EXPECT_EQ(saved, b->encodeBmp());
        // Row by row from the bottom, each padded with zeros.
        const QImage& image = b->image();
        if (image.format() == QImage::Format_BGR888) {
            const qint64 rowBytes = qint64(image.width()) * 3;
            const qint64 stride = (rowBytes + 3) / 4 * 4;
            const qint64 offset = le32(saved, 10);
            ASSERT_EQ(saved.size(), offset + stride * image.height());
            int wrongRows = 0;
            for (int row = 0; row < image.height(); ++row) {
                const QByteArray stored = saved.mid(offset + row * stride, stride);
                const QByteArray pixels(reinterpret_cast<const char*>(
                                            image.constScanLine(image.height() - 1 - row)),
                                        rowBytes);
                wrongRows += stored == pixels + QByteArray(int(stride - rowBytes), '\0') ? 0 : 1;
            }
            EXPECT_EQ(wrongRows, 0);
        }
        // Only the file itself is left: the temporary one was renamed.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
                  QStringList{QStringLiteral("out.bmp")});
    }
}

TEST(BmpFiles, FailedSavesNameTheFileAndLeaveTheOldOne) {
    ScopedWorkingFolder folder;
    const Bitmap picture = patternPicture(3, 3);

    const QString inMissingFolder = folder.file(QStringLiteral("no/such/folder/out.bmp"));
    const QString missing =
        QStringLiteral("Cannot Create file %1: No such file or directory.").arg(inMissingFolder);
    EXPECT_EQ(errorOf([&] { picture.SaveToFile(inMissingFolder); }), missing);
    EXPECT_EQ(errorOf([&] { picture.SaveToJpeg(inMissingFolder); }), missing);

    // An empty picture is not saved over an existing file.
    const QString existing = folder.file(QStringLiteral("old.bmp"));
    writeFile(existing, "old contents");
    EXPECT_EQ(
        errorOf([&] { Bitmap().SaveToFile(existing); }),
        QStringLiteral("Cannot write file \"%1\". There is no picture to save.").arg(existing));
    EXPECT_EQ(
        errorOf([&] { Bitmap().SaveToJpeg(existing); }),
        QStringLiteral("Cannot write file \"%1\". There is no picture to save.").arg(existing));
    EXPECT_EQ(readFile(existing), QByteArray("old contents"));
}

}  // namespace
