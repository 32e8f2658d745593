/*
 * Checks the text form of a project file in both directions, working on bytes in memory and not on
 * disk. A ProjectFile is turned into bytes by text(), and parseProjectFile turns bytes into either
 * a file or a problem text, so the tests that parse look at the file member before they use it.
 * The written form is compared byte for byte, while reading is expected to be more lenient about
 * separators, line ends, number forms and eight-bit names. The last test lists inputs that must be
 * refused, each with a part of the problem text it must give.
 */
#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include "project/project_file.h"

namespace {

// The folder part goes first, then one ".ppr" is cut out wherever it stands in the file name, with
// case respected. So "my.pprojects" loses the four characters in its middle and becomes
// "myojects", "x.ppr.ppr" keeps one of its two, "RUN.PPR" stays whole, and a ".ppr" in a folder
// name has no effect. A name that is nothing but ".ppr" gives an empty base.
TEST(ProjectFile, DerivesTheBaseName) {
    struct Case {
        const char* path;
        const char* base;
    } cases[] = {
        {"/home/ann/charts/run.ppr", "run"},
        {"run.ppr", "run"},
        // Only "/" separates folders here: a colon or a backslash is part of
        // the file name.
        {"/tmp/scan 10:15.ppr", "scan 10:15"},
        {"C:\\work\\run.ppr", "C:\\work\\run"},
        {"/tmp/x.ppr.ppr", "x.ppr"},
        {"/tmp/RUN.PPR", "RUN.PPR"},
        {"/tmp/notes.txt", "notes.txt"},
        {"/tmp/a.ppr/notes.txt", "notes.txt"},
        {"/tmp/my.pprojects", "myojects"},
        {"/tmp/.ppr", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(projectBaseName(QString::fromUtf8(c.path)), QString::fromUtf8(c.base)) << c.path;
    }
    const CompanionNames names = CompanionNames::forBase(QStringLiteral("run"));
    EXPECT_EQ(names.image, QStringLiteral("run_image.bmp"));
    EXPECT_EQ(names.data, QStringLiteral("run_data.dat"));
    EXPECT_EQ(names.calibration, QStringLiteral("run_cal.dat"));
    EXPECT_EQ(names.pointStrip, QStringLiteral("run_copy.bmp"));
    EXPECT_EQ(names.calibrationStrip, QStringLiteral("run_cal.bmp"));
}

// The values agree with each other, as parsing demands: two points, and a marker strip offset of
// 25 for each of them, which is 50.
ProjectFile runExample() {
    ProjectFile f;
    f.names = CompanionNames::forBase(QStringLiteral("run"));
    f.pointCount = 2;
    f.markerStripOffset = 50;
    f.calclickNo = 3;
    f.points = {TPoint{120, 88}, TPoint{245, 97}};
    return f;
}

TEST(ProjectFile, WritesTheFiveLinesExactly) {
    EXPECT_EQ(runExample().text(), QByteArray("run_image.bmp\trun_data.dat\trun_cal.dat\t2\r\n"
                                              "run_copy.bmp\t50\r\n"
                                              "run_cal.bmp\t3\r\n"
                                              "120 245 \r\n"
                                              "88 97 "));

    // No points: an empty fourth line and no fifth.
    ProjectFile empty;
    // A space in the base name needs no quoting, because the fields of these lines are separated
    // by tabs.
    empty.names = CompanionNames::forBase(QStringLiteral("a b"));
    EXPECT_EQ(empty.text(), QByteArray("a b_image.bmp\ta b_data.dat\ta b_cal.dat\t0\r\n"
                                       "a b_copy.bmp\t0\r\n"
                                       "a b_cal.bmp\t0\r\n"
                                       "\r\n"));

    // Names outside ASCII are written as UTF-8; negative numbers with a sign.
    ProjectFile f = runExample();
    f.names = CompanionNames::forBase(QStringLiteral("Me\u00DFreihe"));
    f.points = {TPoint{-1, 0}, TPoint{7, -20}};
    const QByteArray text = f.text();
    EXPECT_TRUE(text.startsWith("Me\xC3\x9Freihe_image.bmp\t")) << text.constData();
    // The points (-1, 0) and (7, -20) become "-1 7 " and "0 -20 ", which shows the split into X
    // and Y lines.
    EXPECT_TRUE(text.endsWith("\r\n-1 7 \r\n0 -20 ")) << text.constData();
}

TEST(ProjectFile, ReadsBackWhatItWrites) {
    const ProjectFileParse parsed = parseProjectFile(runExample().text());
    // An assertion and not an expectation, since the next line dereferences the optional.
    ASSERT_TRUE(parsed.file) << parsed.problem.toStdString();
    const ProjectFile& f = *parsed.file;
    EXPECT_EQ(f.names.image, QStringLiteral("run_image.bmp"));
    EXPECT_EQ(f.names.data, QStringLiteral("run_data.dat"));
    EXPECT_EQ(f.names.calibration, QStringLiteral("run_cal.dat"));
    EXPECT_EQ(f.names.pointStrip, QStringLiteral("run_copy.bmp"));
    EXPECT_EQ(f.names.calibrationStrip, QStringLiteral("run_cal.bmp"));
    EXPECT_EQ(f.pointCount, 2);
    EXPECT_EQ(f.markerStripOffset, 50);
    EXPECT_EQ(f.calclickNo, 3);
    EXPECT_EQ(f.points, runExample().points);
}

TEST(ProjectFile, SplitsLinesAsOlderSetsExpect) {
    // Runs of separators count as one, leading ones are skipped, the last
    // field of lines 1 to 3 is the rest of the line, lines may end in LF
    // alone, and a CR not followed by LF belongs to the line.
    const QByteArray text = "\t\ta b_image.bmp\t\ta_data.dat\t\t\ta_cal.dat\t\t 2.9 points\tx\n"
                            "a_copy.bmp\t\t50\r\n"
                            "\ta_cal.bmp\t1e0\r\n"
                            "   120    245 999\r\n"
                            "88 97\r";
    // The count field is " 2.9 points\tx": the space is skipped, the fraction cut off and the text
    // after it ignored, which leaves 2. In the same way "1e0" gives 1 calibration click. With a
    // count of 2 the third X value, 999, is left unread, and the CR after 97 merely ends that
    // number.
    const ProjectFileParse parsed = parseProjectFile(text);
    ASSERT_TRUE(parsed.file) << parsed.problem.toStdString();
    EXPECT_EQ(parsed.file->names.image, QStringLiteral("a b_image.bmp"));
    EXPECT_EQ(parsed.file->names.data, QStringLiteral("a_data.dat"));
    EXPECT_EQ(parsed.file->names.calibration, QStringLiteral("a_cal.dat"));
    EXPECT_EQ(parsed.file->names.calibrationStrip, QStringLiteral("a_cal.bmp"));
    EXPECT_EQ(parsed.file->pointCount, 2);
    EXPECT_EQ(parsed.file->calclickNo, 1);
    EXPECT_EQ(parsed.file->points, (std::vector<TPoint>{{120, 88}, {245, 97}}));

    // With no points lines 4 and 5 are not needed.
    const ProjectFileParse none = parseProjectFile("i\td\tc\t0\r\np\t0\r\nq\t0");
    ASSERT_TRUE(none.file) << none.problem.toStdString();
    EXPECT_TRUE(none.file->points.empty());
}

TEST(ProjectFile, ReadsLongLinesWhole) {
    ProjectFile f;
    f.names = CompanionNames::forBase(QStringLiteral("long"));
    f.pointCount = 100;
    f.markerStripOffset = 2500;
    for (int i = 0; i < 100; ++i) {
        f.points.push_back(TPoint{5000 + i, 3000 - i});
    }
    const QByteArray text = f.text();
    // The X values run from 5000 to 5099, so each takes four digits and a space. The extra byte is
    // the CR, which stays on the line because the split is made at LF: 100 * 5 + 1 = 501.
    EXPECT_EQ(text.split('\n').at(3).size(), 100 * 5 + 1);
    const ProjectFileParse parsed = parseProjectFile(text);
    ASSERT_TRUE(parsed.file) << parsed.problem.toStdString();
    EXPECT_EQ(parsed.file->points, f.points);

    // Far more than any buffer of a line: a million spaces before the values.
    const QByteArray padded = "i\td\tc\t1\r\np\t25\r\nq\t0\r\n" + QByteArray(1 << 20, ' ') +
                              "4 \r\n" + QByteArray(1 << 20, ' ') + "6 ";
    const ProjectFileParse wide = parseProjectFile(padded);
    ASSERT_TRUE(wide.file) << wide.problem.toStdString();
    EXPECT_EQ(wide.file->points, (std::vector<TPoint>{{4, 6}}));
}

// A number is the longest decimal start of the field after leading spaces, cut towards zero:
// "-12.9" gives -12, "1e+" gives 1 because the unfinished exponent is dropped. The exponent is
// applied before the cut, so "0.000001e7" is 10. The range is tested after the cut, which lets
// "2147483647.999" pass.
TEST(ProjectFile, ReadsNumbersAsTruncatedDecimals) {
    struct Case {
        const char* field;
        // An empty optional means a value outside the 32-bit range. Text that is no number gives 0
        // instead, so the two outcomes must be kept apart.
        std::optional<std::int32_t> value;
    } cases[] = {
        {"12", 12},
        {"   -7", -7},
        {"+3", 3},
        {"12.9", 12},
        {"-12.9", -12},
        {"-0.5", 0},
        {"1e3", 1000},
        {"1.5E2", 150},
        {"2.5e-1", 0},
        {"0.000001e7", 10},
        {"000000000000000000000012", 12},
        {"12.", 12},
        {".5e1", 5},
        {"1e", 1},
        {"1e+", 1},
        {"7.x", 7},
        {"12abc", 12},
        {"1,5", 1},
        {"2147483647", 2147483647},
        {"2147483647.999", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"-2147483648.5", std::numeric_limits<std::int32_t>::min()},
        {"1e-999999999999", 0},
        // Not numbers: read as 0.
        {"", 0},
        {"abc", 0},
        {".", 0},
        {"-", 0},
        {"e5", 0},
        {"inf", 0},
        {"nan", 0},
        {"\t5", 0},
        // Hexadecimal is not read: "0x10" is 0 followed by other text.
        {"0x10", 0},
        // Too large for a 32-bit integer.
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999", std::nullopt},
        {"1e10", std::nullopt},
        {"1e999999999999", std::nullopt},
        {"3e9", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readProjectNumber(c.field), c.value) << '"' << c.field << '"';
    }
}

TEST(ProjectFile, DecodesEightBitNamesOfOlderSets) {
    // The bytes 0xE9 and 0x80 do not form valid UTF-8 here. They are read as in Windows-1252,
    // where they stand for U+00E9 and U+20AC, and the file is still accepted.
    const ProjectFileParse parsed =
        parseProjectFile("caf\xE9_image.bmp\td\tc\t0\r\np\t0\r\n\x80_cal.bmp\t0\r\n\r\n");
    ASSERT_TRUE(parsed.file) << parsed.problem.toStdString();
    EXPECT_EQ(parsed.file->names.image, QStringLiteral("caf\u00E9_image.bmp"));
    EXPECT_EQ(parsed.file->names.calibrationStrip, QStringLiteral("\u20AC_cal.bmp"));
}

TEST(ProjectFile, RefusesFilesItCannotTrust) {
    struct Case {
        const char* what;
        QByteArray text;
        // A piece that must occur in the problem text, not the whole of it. It shows that the file
        // was refused for the intended reason: with one point the offset must be 25, so the
        // "offset" case with 26 has to name the strip offset and not the coordinates.
        const char* problem;
    } cases[] = {
        {"empty", "", "line 1 lacks"},
        {"two names", "i\td\t2\r\np\t50\r\nq\t0\r\n", "line 1 lacks"},
        {"no count", "i\td\tc\t\t\r\np\t0\r\nq\t0\r\n", "line 1 lacks"},
        {"no line 2", "i\td\tc\t0\r\n", "line 2 lacks"},
        {"no offset", "i\td\tc\t0\r\np\r\nq\t0\r\n", "line 2 lacks"},
        {"no line 3", "i\td\tc\t0\r\np\t0\r\n", "line 3 lacks"},
        {"too many points", "i\td\tc\t101\r\np\t2525\r\nq\t0\r\n", "gives 101 points"},
        {"negative points", "i\td\tc\t-2\r\np\t-50\r\nq\t0\r\n", "gives -2 points"},
        // -1 marks a set whose points are in its curves file: no offset then.
        {"curves mark with an offset", "i\td\tc\t-1\r\np\t-25\r\nq\t0\r\n",
         "marker strip offset -25"},
        {"calibration count", "i\td\tc\t0\r\np\t0\r\nq\t4\r\n", "gives 4 calibration points"},
        {"offset", "i\td\tc\t1\r\np\t26\r\nq\t0\r\n1 \r\n1 ", "marker strip offset 26"},
        {"few X", "i\td\tc\t2\r\np\t50\r\nq\t0\r\n1 \r\n1 2 ", "fewer than 2 X coordinates"},
        {"no line 5", "i\td\tc\t2\r\np\t50\r\nq\t0\r\n1 2 \r\n", "fewer than 2 Y coordinates"},
        {"huge count", "i\td\tc\t1e12\r\np\t0\r\nq\t0\r\n", "too large to be read on line 1"},
        {"huge offset", "i\td\tc\t0\r\np\t4294967296\r\nq\t0\r\n",
         "too large to be read on line 2"},
        {"huge X", "i\td\tc\t1\r\np\t25\r\nq\t0\r\n3000000000 \r\n1 ",
         "too large to be read on line 4"},
        {"huge Y", "i\td\tc\t1\r\np\t25\r\nq\t0\r\n1 \r\n-9e99 ", "too large to be read on line 5"},
    };
    for (const Case& c : cases) {
        const ProjectFileParse parsed = parseProjectFile(c.text);
        EXPECT_FALSE(parsed.file) << c.what;
        EXPECT_NE(parsed.problem.indexOf(QString::fromUtf8(c.problem)), -1)
            << c.what << ": " << parsed.problem.toStdString();
    }
}

}  // namespace
