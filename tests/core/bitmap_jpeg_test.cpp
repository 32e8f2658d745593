/*
 * Checks how Bitmap reads and writes JPEG data, with the command line programs djpeg and cjpeg as
 * the independent reference. Good files are decoded both ways and must agree in every pixel; files
 * written by Bitmap are taken apart marker by marker and then read back. Bad input is made in
 * memory by cutting a good file or by changing the size in its frame header, and the error text is
 * compared with the expected reason. Both programs must be installed, since a missing one fails
 * the tests that use it instead of skipping them.
 */
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "core/bitmap_test_helpers.h"
#include "platform/bitmap.h"
#include "platform/errors.h"
#include "support/test_env.h"

using namespace bitmap_test;

namespace {

QString jpegPath(const char* name) {
    return testDataPath(QStringLiteral("jpeg/") + QString::fromLatin1(name));
}

// What djpeg (the same libjpeg, default settings: accurate DCT, smooth
// upsampling) makes of a file, as RGB; a null image when it fails.
QImage djpeg(const QString& path) {
    // A missing program is recorded as a test failure here; the null image then stops the caller
    // at its own assertion.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (program.isEmpty()) {
        ADD_FAILURE() << "djpeg (package libjpeg-turbo-progs) is needed";
        return QImage();
    }
    QProcess process;
    // With -rgb a grey JPEG also comes out as three channels, so the parser below only has to know
    // the P6 form.
    process.start(program, {QStringLiteral("-rgb"), QStringLiteral("-pnm"), path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return QImage();
    }
    // A binary PPM: "P6", width, height, maximum value, one white space, rows.
    const QByteArray ppm = process.readAllStandardOutput();
    // The header fits well within 64 bytes. simplified() turns its line breaks into single spaces
    // for the split; pixel bytes caught in the 64 may add further fields, so only the first four
    // are looked at.
    const QList<QByteArray> fields = ppm.left(64).simplified().split(' ');
    if (fields.size() < 4 || fields[0] != "P6" || fields[3] != "255") {
        return QImage();
    }
    const int width = fields[1].toInt();
    const int height = fields[2].toInt();
    // simplified() lost the real positions, so each field is searched for again from the end of
    // the one before. For "P6", "37 23" and "255" on three lines the search ends at 12, and the
    // step over the white space puts the first pixel at 13.
    qsizetype at = 0;
    for (int field = 0; field < 4; ++field) {
        at = ppm.indexOf(fields[field], at) + fields[field].size();
    }
    ++at;  // the white space after the maximum value
    // The remaining bytes must fit the size exactly, which keeps the copy below inside the data.
    // The product is computed as qsizetype so that a large picture cannot overflow an int.
    if (ppm.size() - at != qsizetype(width) * height * 3) {
        return QImage();
    }
    QImage image(width, height, QImage::Format_RGB888);
    // QImage aligns its rows to four bytes while PPM rows are packed, so each row is copied by
    // itself: 37 pixels are 111 bytes in the file but 112 in the image.
    for (int y = 0; y < height; ++y) {
        std::memcpy(image.scanLine(y), ppm.constData() + at + qsizetype(y) * width * 3,
                    size_t(width) * 3);
    }
    return image;
}

// Counts the pixels of two pictures of the same size that differ.
int differingPixels(const QImage& a, const QImage& b) {
    // Callers expect 0, so -1 fails them for pictures of different size without touching pixels
    // that one of them lacks.
    if (a.size() != b.size()) {
        return -1;
    }
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // pixel() gives both pictures' colours in the same form whatever their formats, and
            // the mask leaves the alpha out.
            count += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
        }
    }
    return count;
}

TEST(JpegDecode, GivesExactlyWhatDjpegGives) {
    for (const char* name :
         {"color420.jpg", "color422.jpg", "color444.jpg", "gray.jpg", "progressive.jpg",
          "restart.jpg", "arithmetic.jpg", "imagemagick.jpg"}) {
        SCOPED_TRACE(name);
        Bitmap b;
        b.LoadFromJpeg(jpegPath(name));
        // Grey files are included: they too become three-channel pictures, not palette ones.
        EXPECT_EQ(b.image().format(), QImage::Format_BGR888);
        EXPECT_EQ(b.layout(), BmpLayout{}) << "a JPEG becomes a 24-bit bitmap";
        const QImage reference = djpeg(jpegPath(name));
        ASSERT_FALSE(reference.isNull());
        EXPECT_EQ(differingPixels(b.image(), reference), 0);
    }
}

const QString kTruncated = QStringLiteral("the file ends before all of its pixels");

// A large picture drawn with detail in every block, coded by cjpeg with
// `options`; an empty array when cjpeg fails.
QByteArray cjpegOfLargePicture(const ScopedWorkingFolder& folder, const QStringList& options) {
    QImage picture(2400, 1000, QImage::Format_RGB888);
    // The start value is fixed and unsigned arithmetic wraps, so the picture is the same in every
    // run.
    std::uint32_t noise = 12345;
    for (int y = 0; y < picture.height(); ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            // Slanted lines two pixels wide, moving two columns to the left with each row, and a
            // horizontal line every 131 rows. They put sharp colour edges at changing places
            // within the blocks.
            const bool line = (x + 2 * y) % 97 < 2 || y % 131 == 0;
            row[3 * x] = line ? 20 : uchar((x * 255) / picture.width());
            // The division binds before the ^, so the noise value of 0 to 15 only disturbs the low
            // four bits of the green gradient. Blue below is noise altogether.
            row[3 * x + 1] = line ? 90 : uchar((y * 255) / picture.height() ^ (noise >> 28));
            row[3 * x + 2] = line ? 200 : uchar(noise >> 24);
        }
    }
    const QString ppm = folder.file(QStringLiteral("large.ppm"));
    const QString jpeg = folder.file(QStringLiteral("large.jpg"));
    if (!picture.save(ppm, "PPM")) {
        return QByteArray();
    }
    QProcess process;
    // The options have to stand before the input file. If cjpeg is not found the program name is
    // empty, the start fails and the wait returns false, which ends in the empty array.
    process.start(QStandardPaths::findExecutable(QStringLiteral("cjpeg")),
                  options + QStringList{QStringLiteral("-outfile"), jpeg, ppm});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return QByteArray();
    }
    return readFile(jpeg);
}

// A large picture's pixels are exactly djpeg's whatever the sampling, and
// a file cut in its upper or lower half fails as a file that ends early.
TEST(JpegDecode, ALargePictureIsReadWhole) {
    ScopedWorkingFolder folder;
    // The colour subsampling in both directions, in one and in none, then a file with a single
    // component and one with restart markers, since each is a different way through the decoder.
    const std::vector<QStringList> codings = {
        {QStringLiteral("-sample"), QStringLiteral("2x2")},
        {QStringLiteral("-sample"), QStringLiteral("2x1")},
        {QStringLiteral("-sample"), QStringLiteral("1x1")},
        {QStringLiteral("-sample"), QStringLiteral("1x2")},
        {QStringLiteral("-grayscale")},
        {QStringLiteral("-restart"), QStringLiteral("3")},
    };
    for (const QStringList& coding : codings) {
        SCOPED_TRACE(coding.join(u' ').toStdString());
        const QByteArray bytes = cjpegOfLargePicture(folder, coding);
        ASSERT_FALSE(bytes.isEmpty()) << "cjpeg (package libjpeg-turbo-progs) is needed";
        const QString path = folder.file(QStringLiteral("coded.jpg"));
        writeFile(path, bytes);
        const Bitmap read = Bitmap::decodeJpeg(bytes, QStringLiteral("coded.jpg"));
        EXPECT_EQ(differingPixels(read.image(), djpeg(path)), 0);
        for (const double cut : {0.3, 0.8}) {
            const QString message = errorOf([&] {
                // Even 0.3 of such a large file holds its complete header, so the failure has to
                // come from the missing pixel data.
                Bitmap::decodeJpeg(bytes.left(qsizetype(double(bytes.size()) * cut)),
                                   QStringLiteral("cut.jpg"));
            });
            EXPECT_TRUE(message.contains(kTruncated)) << cut << ": " << message.toStdString();
        }
    }
}

TEST(JpegDecode, LoadFromFileGoesByTheExtension) {
    ScopedWorkingFolder folder;
    const QByteArray jpeg = readFile(jpegPath("color420.jpg"));
    // The extension must be recognised in any mixture of upper and lower case, and with both
    // spellings. The width of 37 shows that the JPEG was really decoded.
    for (const char* name : {"a.jpg", "b.JPEG", "c.Jpg"}) {
        const QString path = folder.file(QString::fromLatin1(name));
        writeFile(path, jpeg);
        Bitmap b;
        b.LoadFromFile(path);
        EXPECT_EQ(b.Width(), 37) << name;
    }
}

// Sets the size in the first frame header of a JPEG file.
QByteArray withFrameSize(QByteArray jpeg, int width, int height) {
    // Starts behind the two bytes of the start marker and changes only the first match. The bound
    // keeps the last byte written, i + 8, inside the array.
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const uchar m = uchar(jpeg[i + 1]);
        if (uchar(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC2 || m == 0xC9)) {
            // marker, length (2), precision (1), height (2), width (2)
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// `bytes` is a function because the table is built before the tests start; the files are read only
// when their case runs. `reason` is the part of the message that must appear.
struct BadJpeg {
    const char* what;
    std::function<QByteArray()> bytes;
    const char* reason;
};

// The sizes are chosen to meet different checks. 30000 x 20000 keeps each side below libjpeg's
// 65500 but has 600 million pixels, more than the program accepts. 60000 x 6000 is refused against
// the length of the file. 80 x 60 is small enough to be believable, so it only fails once the
// decoder runs out of data. Some reasons are libjpeg's own messages, passed on unchanged.
const BadJpeg kBadJpegs[] = {
    {"an empty file", [] { return QByteArray(); }, "Empty input file"},
    {"a bitmap", [] { return readFile(testDataPath(QStringLiteral("bmp/rgb24.bmp"))); },
     "Not a JPEG file: starts with 0x42 0x4d"},
    {"the start marker alone", [] { return QByteArray("\xFF\xD8", 2); },
     "the file ends before all of its pixels"},
    {"a cut in the tables", [] { return readFile(jpegPath("color420.jpg")).left(300); },
     "the file ends before all of its pixels"},
    {"a cut in the pixels", [] { return readFile(jpegPath("color420.jpg")).left(800); },
     "the file ends before all of its pixels"},
    {"a progressive file cut", [] { return readFile(jpegPath("progressive.jpg")).left(700); },
     "the file ends before all of its pixels"},
    {"an arithmetic file cut", [] { return readFile(jpegPath("arithmetic.jpg")).left(500); },
     "the file ends before all of its pixels"},
    {"more pixels than a picture may have",
     [] { return withFrameSize(readFile(jpegPath("color420.jpg")), 30000, 20000); },
     "its size of 30000 x 20000 pixels is larger than this program can hold"},
    {"a side beyond libjpeg's limit",
     [] { return withFrameSize(readFile(jpegPath("color420.jpg")), 65535, 100); },
     "Maximum supported image dimension is 65500 pixels"},
    {"far more pixels than the file holds",
     [] { return withFrameSize(readFile(jpegPath("color420.jpg")), 60000, 6000); },
     "its header claims more pixels than the file can hold"},
    {"a few more pixels than the scan holds",
     [] { return withFrameSize(readFile(jpegPath("color420.jpg")), 80, 60); },
     "Corrupt JPEG data: premature end of data segment"},
    {"a width of zero", [] { return withFrameSize(readFile(jpegPath("color420.jpg")), 0, 23); },
     "Empty JPEG image"},
    {"CMYK colour", [] { return readFile(jpegPath("cmyk.jpg")); },
     "it is in CMYK colour, which this program does not read"},
};

TEST(JpegDecode, BadFilesAreRefusedWithTheirReason) {
    for (const BadJpeg& bad : kBadJpegs) {
        SCOPED_TRACE(bad.what);
        const QString message =
            errorOf([&] { Bitmap::decodeJpeg(bad.bytes(), QStringLiteral("bad.jpg")); });
        // The name given to decodeJpeg comes first in every message, whether the reason is from
        // libjpeg or from the program itself.
        EXPECT_TRUE(
            message.startsWith(QStringLiteral("Cannot read the JPEG picture \"bad.jpg\": ")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLatin1(bad.reason))) << message.toStdString();
    }
}

TEST(JpegDecode, AFailedLoadNamesTheFileAndKeepsThePicture) {
    ScopedWorkingFolder folder;
    const QString path = folder.file(QStringLiteral("cut.jpg"));
    writeFile(path, readFile(jpegPath("color444.jpg")).left(900));
    Bitmap picture;
    // A palette picture is loaded first because a JPEG would replace it with a 24-bit one; a load
    // that gave up halfway would show in the format and layout as well as in the pixels.
    picture.LoadFromBmp(testDataPath(QStringLiteral("bmp/pal8.bmp")));
    const Bitmap before = picture;
    // The whole text is compared here, including the full path and the closing full stop, where
    // the table above only looks for parts.
    EXPECT_EQ(errorOf([&] { picture.LoadFromJpeg(path); }),
              QStringLiteral("Cannot read the JPEG picture \"%1\": %2.").arg(path, kTruncated));
    EXPECT_EQ(picture.image(), before.image());
    EXPECT_EQ(picture.layout(), before.layout());
}

TEST(JpegDecode, DamageThatLibjpegRecoversFromStillLoads) {
    const QByteArray whole = readFile(jpegPath("color420.jpg"));
    const QImage full = Bitmap::decodeJpeg(whole, QStringLiteral("whole")).image();

    // Without its end marker, every pixel is still there.
    const Bitmap noEnd = Bitmap::decodeJpeg(whole.left(whole.size() - 2), QStringLiteral("no end"));
    EXPECT_EQ(noEnd.image(), full);

    // Garbled coded data (no marker bytes among it) decodes to wrong pixels
    // of the right size.
    QByteArray garbled = whole;
    // Overwrites 50 bytes and keeps the length. 0xFF introduces a marker within coded data, so a
    // value other than that damages the pixels without faking one.
    for (qsizetype i = whole.size() - 300; i < whole.size() - 250; ++i) {
        garbled[i] = char(0x55);
    }
    const Bitmap damaged = Bitmap::decodeJpeg(garbled, QStringLiteral("garbled"));
    EXPECT_EQ(damaged.image().size(), full.size());
}

// The markers of a JPEG file up to its first scan, with their payloads.
std::multimap<int, QByteArray> markersOf(const QByteArray& jpeg) {
    // A multimap, because a file may hold several segments of the same kind, such as quantization
    // tables.
    std::multimap<int, QByteArray> markers;
    qsizetype i = 2;
    while (i + 4 <= jpeg.size() && uchar(jpeg[i]) == 0xFF) {
        const int marker = uchar(jpeg[i + 1]);
        // The length counts its own two bytes but not the marker. A table segment of length 67
        // thus has 65 bytes of payload from i + 4, and the next marker is 2 + 67 = 69 bytes on.
        const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        markers.emplace(marker, jpeg.mid(i + 4, length - 2));
        // Coded data follows the scan header without any length, so the walk cannot go on. The
        // scan header itself has been stored already.
        if (marker == 0xDA) {
            break;
        }
        i += 2 + length;
    }
    return markers;
}

TEST(JpegEncode, WritesBaselineColourFilesThatDjpegReads) {
    ScopedWorkingFolder folder;
    std::vector<std::pair<const char*, Bitmap>> pictures;
    pictures.emplace_back("24-bit", patternPicture(41, 19));
    // Palette, black-and-white, 16-bit and alpha pictures are all written through the same checks,
    // so each must come out as a three-component colour file.
    for (const char* name : {"pal8.bmp", "pal1.bmp", "rgb565.bmp", "argb8888.bmp"}) {
        Bitmap b;
        b.LoadFromBmp(testDataPath(QStringLiteral("bmp/") + QString::fromLatin1(name)));
        pictures.emplace_back(name, b);
    }
    for (const auto& [what, picture] : pictures) {
        SCOPED_TRACE(what);
        const QString path = folder.file(QStringLiteral("out.jpg"));
        picture.SaveToJpeg(path);
        const QByteArray jpeg = readFile(path);
        // The file must hold the very bytes that encodeJpeg gives with its default quality, so the
        // checks on the array below hold for both ways of writing.
        EXPECT_EQ(jpeg, picture.encodeJpeg());
        ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
        ASSERT_TRUE(jpeg.endsWith("\xFF\xD9"));

        const auto markers = markersOf(jpeg);
        EXPECT_EQ(markers.count(0xC0), 1u) << "a baseline frame";
        // No progressive, extended or arithmetic frame may be present.
        EXPECT_EQ(markers.count(0xC2) + markers.count(0xC1) + markers.count(0xC9), 0u);
        // Asserted again so that the find below is not dereferenced when there is no such frame.
        ASSERT_EQ(markers.count(0xC0), 1u);
        const QByteArray frame = markers.find(0xC0)->second;
        // The payload starts with the precision (1 byte), height (2) and width (2), which puts the
        // component count at index 5.
        EXPECT_EQ(uchar(frame[5]), 3) << "three colour components";
        // Quality 90 scales the standard tables by 20%: the luminance DC
        // quantizer 16 becomes 3.
        ASSERT_GE(markers.count(0xDB), 1u);
        const QByteArray tables = markers.find(0xDB)->second;
        // The high four bits of this byte give the precision and the low four the table number, so
        // one comparison with 0 checks both. The quantizers follow from index 1: 16 * 20 / 100 =
        // 3.2, rounded to 3.
        EXPECT_EQ(uchar(tables[0]), 0) << "8-bit table 0";
        EXPECT_EQ(uchar(tables[1]), 3);

        const QImage decoded = djpeg(path);
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.size(), picture.image().size());
        // The program's own decoder must also agree with djpeg on files the program wrote.
        EXPECT_EQ(
            differingPixels(Bitmap::decodeJpeg(jpeg, QStringLiteral("ours")).image(), decoded), 0);
    }
}

TEST(JpegEncode, KeepsASmoothPictureCloseAndHonoursTheQuality) {
    QImage smooth(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < smooth.height(); ++y) {
        for (int x = 0; x < smooth.width(); ++x) {
            // Red reaches 252, green 235, and blue falls to 129, so no channel leaves its range
            // and the gradients have no jumps that would cost accuracy.
            smooth.setPixel(x, y, qRgb(x * 4, y * 5, 255 - x * 2));
        }
    }
    const Bitmap picture = Bitmap::fromImage(smooth);
    const QImage decoded = Bitmap::decodeJpeg(picture.encodeJpeg(), QStringLiteral("q90")).image();
    long total = 0;
    for (int y = 0; y < smooth.height(); ++y) {
        for (int x = 0; x < smooth.width(); ++x) {
            const QRgb a = smooth.pixel(x, y);
            const QRgb b = decoded.pixel(x, y);
            total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                     std::abs(qBlue(a) - qBlue(b));
        }
    }
    // The mean difference per channel value: with 64 * 48 * 3 = 9216 values the total has to stay
    // below 18432.
    EXPECT_LT(double(total) / (64 * 48 * 3), 2.0);

    const QByteArray q50 = picture.encodeJpeg(50);
    EXPECT_EQ(uchar(markersOf(q50).find(0xDB)->second[1]), 16)
        << "quality 50 keeps the standard tables";
    // Larger quantizers turn more coefficients into zero, so the lower quality must give the
    // smaller file.
    EXPECT_LT(q50.size(), picture.encodeJpeg(90).size());
}

}  // namespace
