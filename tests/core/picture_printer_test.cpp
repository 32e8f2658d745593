#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "support/pdf_reader.h"
#include "table/picture_printer.h"

namespace {

struct PlacementCase {
    const char* name;
    int width, height;          // the picture
    int pageWidth, pageHeight;  // the printable area
    std::int64_t printedHeight;
    int sourceRows;  // picture rows that reach the page
    double targetHeight;
};

TEST(PicturePlacement, FillsTheWidthAndTruncatesTheHeight) {
    const PlacementCase cases[] = {
        {"800 x 600 on 4800", 800, 600, 4800, 6600, 3600, 600, 3600.0},
        {"3 x 2 on 100: 66.67 truncated", 3, 2, 100, 1000, 66, 2, 66.0},
        {"600 x 2000 cut at the page", 600, 2000, 4800, 6600, 16000, 825, 6600.0},
        {"exactly the page height", 100, 100, 500, 500, 500, 100, 500.0},
        // 1 x 500000 on 4800 is 2.4e9 device rows: beyond 32 bits, yet only
        // the first rows are drawn.
        {"1 x 500000 on 4800", 1, 500000, 4800, 6600, 2400000000LL, 2, 9600.0},
        {"wide picture truncates to zero height", 1000000, 1, 100, 1000, 0, 0, 0.0},
        {"largest sides", 65535, 65535, 2147483647, 100, 2147483647LL, 1, 2147483647.0 / 65535},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PicturePlacement p = placePictureOnPage(c.width, c.height, c.pageWidth, c.pageHeight);
        EXPECT_EQ(p.printedWidth, c.pageWidth);
        EXPECT_EQ(p.printedHeight, c.printedHeight);
        EXPECT_EQ(p.source, QRect(0, 0, c.sourceRows == 0 ? 0 : c.width, c.sourceRows));
        EXPECT_DOUBLE_EQ(p.target.height(), c.targetHeight);
        if (c.sourceRows > 0) {
            EXPECT_EQ(p.target.topLeft(), QPointF(0, 0));
            EXPECT_DOUBLE_EQ(p.target.width(), c.pageWidth);
        }
    }
}

TEST(PicturePlacement, NoAreaPlacesNothing) {
    for (auto [w, h, pw] : {std::tuple{0, 10, 100}, {10, 0, 100}, {10, 10, 0}, {-1, 10, 100}}) {
        const PicturePlacement p = placePictureOnPage(w, h, pw, 100);
        EXPECT_EQ(p.printedHeight, 0);
        EXPECT_TRUE(p.source.isEmpty());
    }
}

// The PDF may store the picture lossily; a colour within a few steps counts.
::testing::AssertionResult near(QRgb actual, QColor expected) {
    const QColor a(actual);
    const int d =
        std::max({std::abs(a.red() - expected.red()), std::abs(a.green() - expected.green()),
                  std::abs(a.blue() - expected.blue())});
    if (d <= 24) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "colour " << a.name().toStdString() << " is not near "
                                         << expected.name().toStdString();
}

// A picture with a black top half and a blue bottom half, printed on a page
// whose printable height holds only part of it.
TEST(PicturePrinter, PrintsOnePageFromTheTopLeftCutAtTheBottom) {
    QImage picture(100, 300, QImage::Format_RGB32);
    picture.fill(Qt::black);
    for (int y = 150; y < 300; ++y) {
        for (int x = 0; x < 100; ++x) {
            picture.setPixel(x, y, qRgb(0, 0, 255));
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.pdf"));
    {
        QPdfWriter writer(path);
        writer.setResolution(100);
        writer.setPageSize(QPageSize(QSizeF(100, 200), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        printPicture(picture, writer);
    }
    EXPECT_EQ(PdfReader::pageCount(path), 1);
    // At 25.4 dpi one pixel is one millimetre: the page is 100 x 200, the
    // picture prints 100 wide and 300 tall, so its black half fills the top
    // 150 rows and the blue rest is cut at row 200.
    const QImage page = PdfReader::renderPage(path, 1, 254).scaled(100, 200);
    ASSERT_EQ(page.size(), QSize(100, 200));
    EXPECT_TRUE(near(page.pixel(50, 10), Qt::black));
    EXPECT_TRUE(near(page.pixel(50, 140), Qt::black));
    EXPECT_TRUE(near(page.pixel(50, 160), Qt::blue));
    EXPECT_TRUE(near(page.pixel(50, 195), Qt::blue));
}

}  // namespace
