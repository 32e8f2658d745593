/*
 * Generates PNG files in memory with libpng, has Pillow decode them in a separate run, and holds
 * the program's Bitmap decoder to that second opinion pixel by pixel. The path is a spec to
 * writePng, the bytes to a temporary file, the files to decodeIndependently, and both pictures to
 * expectSamePixels, which composes the RGBA side over white first. Further tests feed damaged
 * headers to the decoder, send a saved picture back through Pillow, open plug-in formats written
 * by a Python script, and pin how file names and dialog filters map to picture kinds. Tests that
 * reach Pillow depend on Python with PIL being runnable.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <png.h>
#include <vector>
#include <zlib.h>

#include "platform/bitmap.h"
#include "platform/errors.h"
#include "support/external_tool.h"
#include "workspace/picture_kind.h"

namespace {

// One PNG file to make: its colour type, bit depth, interlacing and whether
// it carries a tRNS chunk (transparent palette entries, or one transparent
// grey or RGB value).
struct PngSpec {
    // Also becomes the file name in the decoding test, so two specs there with one name would
    // overwrite each other's file.
    const char* name;
    int colorType;
    // Must be a depth PNG allows for the colour type: up to 8 for a palette, 8 or 16 for RGB and
    // the alpha types. libpng rejects other pairs.
    int bitDepth;
    bool interlaced;
    // Left false for the alpha colour types, since PNG has no tRNS chunk for them.
    bool trns;
};

constexpr int kWidth = 13;  // odd sizes, so every Adam7 pass has partial rows
constexpr int kHeight = 7;

// Samples per pixel as stored in the file. A palette pixel counts as one because it stores only an
// index; the default branch serves RGBA.
int channelsOf(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// A sample that runs through the whole range of its bit depth, 0 and the
// top value included, differently for each channel.
unsigned sample(int x, int y, int channel, int bitDepth) {
    // For example 1 at depth 1, 15 at depth 4 and 65535 at depth 16; it doubles as the mask below.
    const unsigned top = (1u << bitDepth) - 1;
    if (x == 0 && y == 1) {
        return 0;
    }
    if (x == 1 && y == 1) {
        return top;
    }
    const unsigned v = unsigned(x * 37 + y * 59 + channel * 101 + x * y * 13);
    // The sum stays near 2000 at most, so at 16 bits the high byte would hardly vary. The
    // multiplication wraps in unsigned arithmetic and spreads it: pixel (1, 0) of channel 0 has v
    // = 37 and becomes 38549.
    return bitDepth == 16 ? (v * 2654435761u) & top : v & top;
}

// Writes the rows of one picture as its case describes, with libpng used only as
// a writer: packed samples below 8 bits, big-endian ones at 16.
QByteArray writePng(const PngSpec& spec) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = channelsOf(spec.colorType);
    std::vector<std::vector<png_byte>> rows(kHeight);
    for (int y = 0; y < kHeight; ++y) {
        std::vector<png_byte>& row = rows[size_t(y)];
        // Two bytes per sample is enough for the deepest case. The zero fill matters, because
        // samples of 8 bits and fewer are ORed into place.
        row.assign(size_t(kWidth) * size_t(channels) * 2 + 8, 0);
        int bit = 0;
        for (int x = 0; x < kWidth; ++x) {
            for (int c = 0; c < channels; ++c) {
                const unsigned v = sample(x, y, c, spec.bitDepth);
                if (spec.bitDepth == 16) {
                    row[size_t(bit / 8)] = png_byte(v >> 8);
                    row[size_t(bit / 8) + 1] = png_byte(v);
                } else {
                    // The leftmost pixel takes the highest bits, as PNG requires. At depth 4 the
                    // shifts alternate 4, 0; at depth 1 they run from 7 down to 0. These depths
                    // divide 8, so no sample straddles two bytes.
                    row[size_t(bit / 8)] |= png_byte(v << (8 - spec.bitDepth - bit % 8));
                }
                bit += spec.bitDepth;
            }
        }
    }
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    png_color_16 transparent{};
    // libpng reports an error by jumping back to this point, where setjmp then returns a nonzero
    // value. The caller gets an empty array and the test is marked as failed.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write " << spec.name;
        return {};
    }
    // Output goes to memory: the address of the byte array is libpng's I/O pointer, and each block
    // is appended to it.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            static_cast<QByteArray*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<char*>(data), qsizetype(n));
        },
        nullptr);
    // The header comes before the palette and transparency calls, which depend on its colour type
    // and bit depth.
    png_set_IHDR(png, info, kWidth, kHeight, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (spec.colorType == PNG_COLOR_TYPE_PALETTE) {
        // A full table of 2^bitDepth entries, so every index that sample() can give is valid. The
        // colour and alpha products wrap at 256: entry 5 has red 265 − 256 = 9.
        for (int i = 0; i < (1 << spec.bitDepth); ++i) {
            palette.push_back(
                png_color{png_byte(i * 53), png_byte(i * 97 + 11), png_byte(i * 151)});
            paletteAlpha.push_back(png_byte(i * 67));
        }
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (spec.trns) {
            // Covers only part of the palette, 9 of 16 entries or 3 of 4. PNG treats entries past
            // the end of tRNS as opaque, so the decoder has to fill in the rest.
            png_set_tRNS(png, info, paletteAlpha.data(), int(paletteAlpha.size() / 2 + 1), nullptr);
        }
    } else if (spec.trns) {
        // The colour of pixel (2, 0) is the transparent one.
        transparent.gray = png_uint_16(sample(2, 0, 0, spec.bitDepth));
        // Grey pictures use the gray field and RGB ones the other three, so one structure serves
        // both. For 8-bit RGB the transparent colour is (74, 175, 20), which guarantees that at
        // least one pixel matches it.
        transparent.red = transparent.gray;
        transparent.green = png_uint_16(sample(2, 0, 1, spec.bitDepth));
        transparent.blue = png_uint_16(sample(2, 0, 2, spec.bitDepth));
        png_set_tRNS(png, info, nullptr, 0, &transparent);
    }
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    pointers.reserve(rows.size());
    for (auto& row : rows) {
        pointers.push_back(row.data());
    }
    // Takes complete rows even for interlaced files, because png_write_image makes the Adam7
    // passes itself.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Pillow's decodings of picture files as 8-bit RGBA, in one run.
std::vector<QImage> decodeIndependently(const QStringList& paths) {
    // The script's output is read as one record per path, in order: a text line "width height",
    // then width × height × 4 bytes of RGBA with no padding.
    const ToolOutput r = runTool(
        pythonWith(QStringLiteral("PIL")),
        QStringList{testDataPath(QStringLiteral("read_picture.py"))} + paths, "python3-pil");
    std::vector<QImage> images;
    qsizetype at = 0;
    // A failed run skips the loop, and a cut-off record leaves it early; both are reported by the
    // count check below.
    while (r.ok && images.size() < size_t(paths.size())) {
        const qsizetype eol = r.out.indexOf('\n', at);
        if (eol < 0) {
            break;
        }
        const QList<QByteArray> size = r.out.mid(at, eol - at).split(' ');
        const int w = size.value(0).toInt();
        const int h = size.value(1).toInt();
        // Widened before multiplying, so that a large picture does not overflow int.
        const qsizetype bytes = qsizetype(w) * h * 4;
        if (r.out.size() - eol - 1 < bytes) {
            break;
        }
        // This QImage constructor only refers to the tool's output, which dies with this function;
        // copy() gives the picture its own pixels.
        images.push_back(QImage(reinterpret_cast<const uchar*>(r.out.constData() + eol + 1), w, h,
                                w * 4, QImage::Format_RGBA8888)
                             .copy());
        at = eol + 1 + bytes;
    }
    if (images.size() != size_t(paths.size())) {
        ADD_FAILURE() << "Pillow decoded " << images.size() << " of " << paths.size() << " files";
        // Pads with null images, so that callers can index the result by path even after a
        // failure.
        images.resize(size_t(paths.size()));
    }
    return images;
}

// Each channel composed over white as the program shows transparency.
int overWhite(int c, int a) {
    // Adding 127 rounds to the nearest value instead of down. With c = 200 and a = 128 the sum is
    // 25600 + 32385 + 127 = 58112, giving 227; a = 0 gives 255 and a = 255 gives c back.
    return (c * a + 255 * (255 - a) + 127) / 255;
}

// Compares the program's picture with the independent RGBA decoding,
// composed over white. Sixteen-bit samples may round the other way.
void expectSamePixels(const Bitmap& ours, const QImage& theirs, int tolerance, const char* name) {
    // The size and format checks come first because the loops index raw scan lines with these
    // dimensions and three bytes per pixel. A failed ASSERT leaves only this helper; the calling
    // test goes on.
    ASSERT_EQ(ours.Width(), theirs.width()) << name;
    ASSERT_EQ(ours.Height(), theirs.height()) << name;
    ASSERT_EQ(ours.image().format(), QImage::Format_BGR888) << name;
    int mismatches = 0;
    for (int y = 0; y < theirs.height(); ++y) {
        const uchar* o = ours.image().constScanLine(y);
        const uchar* t = theirs.constScanLine(y);
        for (int x = 0; x < theirs.width(); ++x) {
            const int a = t[4 * x + 3];
            // Alpha is the fourth byte of their pixel. Their R, G, B order is reversed here to
            // match the B, G, R bytes of ours.
            const int expected[3] = {overWhite(t[4 * x + 2], a), overWhite(t[4 * x + 1], a),
                                     overWhite(t[4 * x], a)};  // B, G, R
            for (int c = 0; c < 3; ++c) {
                // The counter moves only when the tolerance is exceeded, and only the first five
                // mismatches are printed, so a wholly wrong picture does not flood the log.
                if (std::abs(int(o[3 * x + c]) - expected[c]) > tolerance && ++mismatches <= 5) {
                    ADD_FAILURE() << name << " pixel " << x << ',' << y << " channel " << c << ": "
                                  << int(o[3 * x + c]) << " against " << expected[c];
                }
            }
        }
    }
}

TEST(PngDecode, EveryColourTypeMatchesAnIndependentDecoder) {
    const PngSpec specs[] = {
        {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
        {"palette 1", PNG_COLOR_TYPE_PALETTE, 1, false, false},
        {"palette 4 transparent entries", PNG_COLOR_TYPE_PALETTE, 4, false, true},
        {"palette 2 interlaced", PNG_COLOR_TYPE_PALETTE, 2, true, true},
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey 4", PNG_COLOR_TYPE_GRAY, 4, false, false},
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey 8 transparent value", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"grey 16 interlaced", PNG_COLOR_TYPE_GRAY, 16, true, false},
        {"grey alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"grey alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"rgb 8 transparent colour", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false, false},
        {"rgb 8 interlaced", PNG_COLOR_TYPE_RGB, 8, true, false},
        {"rgba 8", PNG_COLOR_TYPE_RGBA, 8, false, false},
        {"rgba 16", PNG_COLOR_TYPE_RGBA, 16, false, false},
        {"rgba 8 interlaced", PNG_COLOR_TYPE_RGBA, 8, true, false},
        {"rgba 16 interlaced", PNG_COLOR_TYPE_RGBA, 16, true, false},
    };
    QTemporaryDir dir;
    QStringList paths;
    for (const PngSpec& spec : specs) {
        paths << dir.filePath(QString::fromLatin1(spec.name) + QStringLiteral(".png"));
        // Leaves scope at the end of each pass, which closes the file, so its contents are
        // complete before the script reads them.
        QFile file(paths.back());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(writePng(spec));
    }
    // Decodes the whole set in one process, and the results keep the order of specs, which lets
    // the loop below pair them by index.
    const std::vector<QImage> independent = decodeIndependently(paths);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const PngSpec& spec = specs[i];
        SCOPED_TRACE(spec.name);
        Bitmap ours;
        ASSERT_NO_THROW(ours.LoadFromPng(paths[i]));
        const QImage& theirs = independent[size_t(i)];
        ASSERT_FALSE(theirs.isNull());
        // Eight-bit and shallower pictures must match exactly; the tolerance of 1 is for 16-bit
        // samples reduced to 8.
        expectSamePixels(ours, theirs, spec.bitDepth == 16 ? 1 : 0, spec.name);
        // The picture is plain 24-bit, so a project saves it as a 24-bit BMP.
        EXPECT_EQ(ours.layout().bitCount, 24);
    }
}

TEST(PngDecode, BadFilesFailCleanlyNamingTheFile) {
    const QByteArray good = writePng({"rgb", PNG_COLOR_TYPE_RGB, 8, false, false});
    QByteArray badCrc = good;
    // Offset 29 is the 8-byte signature, 4 bytes of length, 4 of type and the 13 bytes of IHDR
    // data.
    badCrc[29] = char(badCrc[29] ^ 0x01);  // the IHDR chunk's CRC
    // The good file with another size in its IHDR, and the CRC to match.
    const auto resized = [&good](const char* sizeHex) {
        QByteArray bytes = good;
        // Width and height are two big-endian 32-bit numbers at offsets 16 and 20.
        bytes.replace(16, 8, QByteArray::fromHex(sizeHex));
        // A chunk's CRC covers its type and data but not its length, hence 4 + 13 = 17 bytes from
        // offset 12. Without a matching CRC the decoder could reject the file for that reason and
        // never reach the size checks.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.constData() + 12), 17);
        for (int i = 0; i < 4; ++i) {
            // PNG stores the CRC with its most significant byte first.
            bytes[29 + i] = char(crc >> (24 - 8 * i));
        }
        return bytes;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;  // part of the message, or empty
    };
    // The closing IEND chunk takes 12 bytes, so cutting 20 also removes the CRC of the last pixel
    // chunk and 4 bytes of its data. The first 33 bytes are the signature and the 25-byte IHDR
    // chunk. The resized headers claim 20000 × 20000, 60000 × 60000 and 65536 × 10 pixels.
    const Case cases[] = {
        {"empty", QByteArray(), "the file is empty"},
        {"not a PNG", QByteArray("GIF89a not a png at all"), ""},
        {"truncated in its pixels", good.left(good.size() - 20), ""},
        {"header alone", good.left(33), ""},
        {"bad CRC", badCrc, ""},
        {"size beyond its bytes", resized("00004E2000004E20"),
         "its header claims more pixels than the file can hold"},
        {"size beyond the limit", resized("0000EA600000EA60"), "larger than this program can hold"},
        {"too wide", resized("000100000000000A"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Bitmap::decodePng(c.bytes, QStringLiteral("chart.png"));
            // Reached only when decodePng returns normally; a different exception type escapes the
            // catch and fails the test as well.
            ADD_FAILURE() << "decoded";
        } catch (const GrafeltoError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot read the PNG picture "
                                                              "\"chart.png\": ")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.reason)))
                << e.message().toStdString();
        }
    }
}

// Saved as PNG, the picture reads back through another decoder as it was.
TEST(PngEncode, WritesThePictureAsShown) {
    // Nine pixels of three bytes make 27, and QImage pads each scan line to 28, so a writer that
    // ignored the padding would shear the picture.
    QImage image(9, 5, QImage::Format_BGR888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Red reaches 224 and green 240 without wrapping; blue can reach 544 and needs the
            // mask.
            image.setPixel(x, y, qRgb(x * 28, y * 60, (x * y * 17) & 0xFF));
        }
    }
    const Bitmap picture = Bitmap::fromImage(image);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.png"));
    picture.SaveToPng(path);
    expectSamePixels(picture, decodeIndependently({path}).front(), 0, "saved");
}

// A pasted or plug-in picture with transparency is composed over white.
TEST(PictureFromElsewhere, TransparencyIsComposedOverWhite) {
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    // Half covered blue: red becomes 32512 / 255 = 127 and blue 227. The checks below allow a
    // difference of 1 for another way of rounding.
    image.setPixel(1, 0, qRgba(0, 0, 200, 128));
    image.setPixel(2, 0, qRgba(10, 20, 30, 255));
    const Bitmap b = Bitmap::fromPicture(image);
    EXPECT_EQ(b.image().format(), QImage::Format_BGR888);
    EXPECT_EQ(b.image().pixel(0, 0), qRgb(255, 255, 255));
    const QRgb half = b.image().pixel(1, 0);
    EXPECT_NEAR(qRed(half), 127, 1);
    EXPECT_NEAR(qBlue(half), overWhite(200, 128), 1);
    EXPECT_EQ(b.image().pixel(2, 0), qRgb(10, 20, 30));
}

// The plugin kinds open up to the program's own size limit, not Qt's
// default allocation limit of 128 MiB.
TEST(PictureFromElsewhere, LargePluginPicturesOpen) {
    QTemporaryDir dir;
    ASSERT_TRUE(runTool(pythonWith(QStringLiteral("PIL")),
                        {testDataPath(QStringLiteral("write_pictures.py")), dir.path(),
                         QStringLiteral("large")},
                        "python3-pil")
                    .ok);
    for (const char* file : {"big.tiff", "big.webp"}) {
        SCOPED_TRACE(file);
        const QString path = dir.filePath(QString::fromLatin1(file));
        Bitmap b;
        loadPicture(b, path, classifyPictureName(path));
        // At four bytes per pixel this size takes 139,200,000 bytes, above the 134,217,728 of 128
        // MiB. At three bytes it would stay below, so the dimensions should not be reduced.
        ASSERT_EQ(b.Width(), 6000);
        ASSERT_EQ(b.Height(), 5800);
        EXPECT_EQ(b.image().pixel(1, 1), qRgb(255, 0, 0));
        // The last pixel of the last row shows that the picture was decoded to its end.
        EXPECT_EQ(b.image().pixel(5999, 5799), qRgb(200, 200, 200));
    }
}

// GIF (Qt's own plugin) and TIFF (the image-formats plugins) open read-only,
// the first frame of a GIF, transparency over white.
TEST(PictureFromElsewhere, PluginKindsOpen) {
    QTemporaryDir dir;
    // The same script as for the large pictures, here without the "large" argument.
    ASSERT_TRUE(runTool(pythonWith(QStringLiteral("PIL")),
                        {testDataPath(QStringLiteral("write_pictures.py")), dir.path()},
                        "python3-pil")
                    .ok);
    for (const char* file : {"a.gif", "a.tiff", "a.webp"}) {
        SCOPED_TRACE(file);
        const QString path = dir.filePath(QString::fromLatin1(file));
        Bitmap b;
        loadPicture(b, path, classifyPictureName(path));
        ASSERT_EQ(b.Width(), 6);
        EXPECT_EQ(b.image().format(), QImage::Format_BGR888);
        EXPECT_EQ(b.image().pixel(0, 0), qRgb(255, 255, 255));
        const QRgb red = b.image().pixel(1, 1);
        // Bounds in place of an exact colour leave room for formats that do not keep it exactly.
        EXPECT_GT(qRed(red), 200);
        EXPECT_LT(qGreen(red), 60);
    }
}

TEST(PictureKinds, NamesAndFilters) {
    struct Case {
        const char* name;
        PictureKind kind;
    };
    // Only the last extension counts, and dots in a directory name do not. Extensions are accepted
    // in all lower or all upper case, so "A.PNG" is known but "a.Png" is not. A bare "bmp" has no
    // extension and is unknown.
    const Case cases[] = {
        {"a.png", PictureKind::Png},      {"A.PNG", PictureKind::Png},
        {"a.Png", PictureKind::Unknown},  {"a.png.bmp", PictureKind::Bitmap},
        {"sub.bmp.d/a.png", PictureKind::Png}, {"a.bmp.txt", PictureKind::Unknown},
        {"a.jpeg", PictureKind::Jpeg},    {"bmp", PictureKind::Unknown},
        {"a.tif", PictureKind::Tiff},     {"a.TIFF", PictureKind::Tiff},
        {"a.gif", PictureKind::Gif},      {"a.webp", PictureKind::WebP},
        {"a.WEBP", PictureKind::WebP},    {"a.WebP", PictureKind::Unknown},
        {"a.jpg.png", PictureKind::Png},  {"a.svg", PictureKind::Svg},
        {"a.PDF", PictureKind::Pdf},      {"a.Pdf", PictureKind::Unknown},
        {"a.eps", PictureKind::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classifyPictureName(QString::fromLatin1(c.name)), c.kind) << c.name;
    }
    const QStringList filters = openPictureFilters();
    // Fatal, because the checks below index the list. It is flat: captions sit at even positions,
    // each followed by its pattern.
    ASSERT_GE(filters.size(), 14);
    EXPECT_EQ(filters[0], QStringLiteral("All Pictures"));
    EXPECT_TRUE(filters[1].startsWith(QStringLiteral("*.bmp;*.jpg;*.jpeg;*.png")));
    // Positions 2 to 9 are the four pairs that follow "All Pictures". The entries between these
    // and the last three pairs are not pinned one by one.
    EXPECT_EQ(
        filters.mid(2, 8),
        (QStringList{QStringLiteral("Images (*.bmp,*.jpg, *.jpeg)"),
                     QStringLiteral("*.bmp;*.jpg;*.jpeg"), QStringLiteral("Bitmap Images (*.bmp)"),
                     QStringLiteral("*.bmp"), QStringLiteral("Jpeg Images (*.jpg, *.jpeg)"),
                     QStringLiteral("*.jpg;*.jpeg"), QStringLiteral("PNG Image File (*.png)"),
                     QStringLiteral("*.png")}));
    EXPECT_TRUE(filters[1].endsWith(QStringLiteral(";*.pdf;*.svg")));
    EXPECT_EQ(filters.mid(filters.size() - 6),
              (QStringList{QStringLiteral("PDF Document (*.pdf)"), QStringLiteral("*.pdf"),
                           QStringLiteral("SVG Image (*.svg)"), QStringLiteral("*.svg"),
                           QStringLiteral("All Files"), QStringLiteral("*.*")}));
}

}  // namespace
