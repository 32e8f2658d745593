#include <gtest/gtest.h>

#include <limits>

#include "platform/errors.h"
#include "project/curve_file.h"

namespace {

CurveFile sample() {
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

// Anything but a whole file of this form is refused with a message naming
// the file, before a count drives any allocation.
TEST(CurveFileTest, RefusesFilesItCannotTrust) {
    const QByteArray good = sample().encode();
    struct Case {
        const char* name;
        QByteArray bytes;
        std::int64_t maxPoints;
    };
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
        try {
            CurveFile::parse(c.bytes, QStringLiteral("run_curves.txt"), c.maxPoints);
            ADD_FAILURE() << "read";
        } catch (const GrafeltoError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("\"run_curves.txt\""))) << e.message().toStdString();
        }
    }
}

}  // namespace
