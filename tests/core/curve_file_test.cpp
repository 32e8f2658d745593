/*
 * Pins down the text form of CurveFile from both sides, writing and reading. The form is a title
 * line, a current line, then for each curve a line with its point count, colour and name followed
 * by that many six-field point lines, and a closing end line, with tabs between fields and CR LF
 * after each line. sample() feeds the round trip and also gives the refusal cases a good file to
 * spoil, while the test of number texts builds a larger curve of its own and compares the encoded
 * lines one by one. The tests share no state and touch no disk: parse() takes bytes, and the file
 * name only serves its messages.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QLocale>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/errors.h"
#include "project/curve_file.h"

namespace {

CurveFile sample() {
    // The values are picked to strain the form: 1/3 has no exact decimal, 1e-300 needs an
    // exponent, 70000 does not fit 16 bits, one text is empty, and the second curve has no points
    // at all.
    CurveFile file;
    file.current = 1;
    file.curves.push_back(CurveFile::Curve{
        QStringLiteral("Lower"),
        makeColor(0, 0, 0),
        {{0.1, 1.0 / 3.0, TPoint{0, 0}, QStringLiteral("1.5"), QStringLiteral("2")},
         {1e-300, 123456.789, TPoint{-5, 70000}, QString(), QStringLiteral("a\\b")}}});
    file.curves.push_back(CurveFile::Curve{QStringLiteral("tab\there\nand line"),
                                           makeColor(230, 159, 0),
                                           {}});
    return file;
}

// What is written reads back as it was: names and texts with tabs, line
// breaks and backslashes, and exact positions to the last bit.
TEST(CurveFileTest, ReadsBackWhatItWrites) {
    const CurveFile file = sample();
    const QByteArray bytes = file.encode();
    EXPECT_TRUE(bytes.startsWith("Grafelto curves 1\r\ncurrent\t1\r\ncurve\t2\t#000000\tLower\r\n"));
    EXPECT_EQ(CurveFile::parse(bytes, QStringLiteral("c.txt"), 1000), file);
}

// Positions are written as the shortest texts QByteArray::number writes,
// which files written before hold, whichever of the fixed and the
// exponent form that takes; pixels and texts as they are.
TEST(CurveFileTest, WritesPositionsAsTheShortestTextsEarlierFilesHold) {
    std::vector<double> values = {0.0,    -0.0,    1.0,     -1.0,   0.1,     1e-5,    1e-4,
                                  0.001,  123456., 1234567., 1e15,  1e16,    1e17,    1e21,
                                  1e22,   5e-324,  1.7976931348623157e308,  100.0,   0.5,
                                  2.5,    1e100,   1.5e-7,  1.2e-4, 4.9e-5,  333.25,  -7e-300,
                                  6.92222417365414e14, 3.2569379839610365e21, 1e-10, 12345.678};
    // A fixed start and unsigned arithmetic, which wraps modulo 2^64, give the same values on
    // every run, so a failure can be repeated.
    std::uint64_t bits = 0x9e3779b97f4a7c15U;
    for (int i = 0; i < 2000; ++i) {
        bits = bits * 6364136223846793005U + 1442695040888963407U;
        double v = 0;
        // Taking the bits as a double reaches all magnitudes and both signs; patterns that come
        // out as infinity or NaN are dropped below.
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) {
            values.push_back(v);
        }
        // Plain plot-sized numbers too: the remainder is 0 to 1999999, so the value runs from
        // -10000 to 21249.984375 in steps of 1/64.
        values.push_back(double(std::int64_t(bits >> 20) % 2000000) / 64.0 - 10000.0);
    }
    CurveFile file;
    CurveFile::Curve curve{QStringLiteral("c"), makeColor(0, 0, 0), {}};
    // Values are used in pairs, and an odd last one is left out.
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        curve.points.push_back(CurveFile::Point{values[i], values[i + 1], TPoint{-int(i), int(i) * 1000},
                                                QStringLiteral("x%1").arg(i), QStringLiteral("é\t%1").arg(i)});
    }
    file.curves.push_back(curve);
    const QList<QByteArray> lines = file.encode().split('\n');
    // Three lines precede the points; the end line and the empty piece after the last line break
    // follow them, hence 5. Stopping here on a mismatch keeps the indexing below in range.
    ASSERT_EQ(lines.size(), qsizetype(curve.points.size()) + 5);
    for (std::size_t i = 0; i < curve.points.size(); ++i) {
        const CurveFile::Point& p = curve.points[i];
        // Backslashes are doubled before tabs are replaced; the other way round, the backslash of
        // each new \t would be doubled too. The split took only the line feed, so the carriage
        // return is still expected.
        const QByteArray want =
            QByteArray::number(p.exactX, 'g', QLocale::FloatingPointShortest) + '\t' +
            QByteArray::number(p.exactY, 'g', QLocale::FloatingPointShortest) + '\t' +
            QByteArray::number(p.pixel.X) + '\t' + QByteArray::number(p.pixel.Y) + '\t' +
            p.x.toUtf8() + '\t' + p.y.toUtf8().replace("\\", "\\\\").replace('\t', "\\t") + '\r';
        ASSERT_EQ(lines[qsizetype(i) + 3], want) << i;
    }
}

// Anything but a whole file of this form is refused with a message naming
// the file, before a count drives any allocation.
TEST(CurveFileTest, RefusesFilesItCannotTrust) {
    const QByteArray good = sample().encode();
    struct Case {
        const char* name;
        QByteArray bytes;
        std::int64_t maxPoints;
    };
    // A point line has exactly six fields, so five and seven both fail, and 3000000000 exceeds the
    // largest 32-bit int, 2147483647. The limit of 1 refuses sample() for its two points. Cutting
    // 20 bytes removes the end line and part of the last curve's name.
    const Case cases[] = {
        {"not a curves file", "Grafelto curves 2\r\ncurrent\t0\r\n", 1000},
        {"no current line", "Grafelto curves 1\r\n", 1000},
        {"no curve", "Grafelto curves 1\r\ncurrent\t0\r\nend\r\n", 1000},
        {"more after the end", good + "x", 1000},
        {"current out of range", "Grafelto curves 1\r\ncurrent\t3\r\ncurve\t0\t#000000\ta\r\n",
         1000},
        {"a count far beyond the bytes",
         "Grafelto curves 1\r\ncurrent\t0\r\ncurve\t999999999999\t#000000\ta\r\n", 1000},
        {"more points than the work holds", good, 1},
        {"a bad colour", "Grafelto curves 1\r\ncurrent\t0\r\ncurve\t0\t#00000G\ta\r\n", 1000},
        {"a bad escape", "Grafelto curves 1\r\ncurrent\t0\r\ncurve\t0\t#000000\ta\\q\r\n", 1000},
        {"a short point line",
         "Grafelto curves 1\r\ncurrent\t0\r\ncurve\t1\t#000000\ta\r\n1\t2\t3\t4\t5\r\n", 1000},
        {"a long point line",
         "Grafelto curves 1\r\ncurrent\t0\r\ncurve\t1\t#000000\ta\r\n1\t2\t3\t4\t5\t6\t7\r\nend\r\n", 1000},
        {"a number with more after it",
         "Grafelto curves 1\r\ncurrent\t0\r\ncurve\t1\t#000000\ta\r\n1\t2.5x\t3\t4\t5\t6\r\nend\r\n",
         1000},
        {"an infinite position",
         "Grafelto curves 1\r\ncurrent\t0\r\ncurve\t1\t#000000\ta\r\n1\tinf\t3\t4\t5\t6\r\nend\r\n",
         1000},
        {"a point that is not a number",
         "Grafelto curves 1\r\ncurrent\t0\r\ncurve\t1\t#000000\ta\r\nnan\t2\t3\t4\t5\t6\r\n",
         1000},
        {"a pixel beyond 32 bits",
         "Grafelto curves 1\r\ncurrent\t0\r\ncurve\t1\t#000000\ta\r\n1\t2\t3000000000\t4\t5\t6\r\n",
         1000},
        {"cut short", good.left(good.size() - 20), 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Caught by hand because the message is checked as well as the type; a case that parses is
        // recorded as a failure and the remaining cases still run.
        try {
            CurveFile::parse(c.bytes, QStringLiteral("run_curves.txt"), c.maxPoints);
            ADD_FAILURE() << "read";
        } catch (const GrafeltoError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("\"run_curves.txt\""))) << e.message().toStdString();
        }
    }
}

}  // namespace
