/*
 * Checks the conversions between numbers and text in both directions: doubles and integers written
 * out, and typed text read back or refused. Most tests walk a table and stream the input of a
 * failing row, since one loop covers every row. A refusal is a thrown GrafeltoError whose message
 * quotes the input. The default QLocale is state shared by the whole process: texts with a decimal
 * point are expected under a locale that uses one, so the test that switches to German puts the
 * former default back.
 */
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/errors.h"
#include "platform/number_text.h"

namespace {

// The precision counts significant digits, not decimals: 1234.5678 at 6 is written 1234.57.
struct FormatCase {
    double value;
    int precision;
    const char* text;
};

// The choice of notation follows the rounded value, not the input: at precision 6, 999999.4 stays
// 999999, but 999999.5 rounds up to seven digits and becomes 1E6. Small values stay fixed down to
// 0.0001, and 0.00009 turns to 9E-5. Trailing zeros are dropped, and the exponent has neither a
// plus sign nor padding. 2.5 and 0.125 are exact in binary, so they are true ties; rounding half
// to even would give 2 and 0.12.
const FormatCase kFormatCases[] = {
    // Worked examples.
    {0.0, 6, "0"},
    {12.5, 6, "12.5"},
    {1234567.0, 6, "1.23457E6"},
    {0.0001, 6, "0.0001"},
    {0.00001234, 6, "1.234E-5"},
    {-3.14159265, 6, "-3.14159"},
    {2500000.0, 4, "2.5E6"},
    {12.3456, 4, "12.35"},
    {26.565, 3, "26.6"},
    {90.0, 3, "90"},
    // Rounding that carries into a new digit and grows the exponent.
    {1000000.0, 6, "1E6"},
    {999999.5, 6, "1E6"},
    {999999.4, 6, "999999"},
    {99.95, 3, "100"},
    {9.9999, 4, "10"},
    // Fixed and scientific boundaries.
    {0.5, 6, "0.5"},
    {-0.0001, 4, "-0.0001"},
    {0.00009, 4, "9E-5"},
    {0.001, 6, "0.001"},
    {123456.0, 6, "123456"},
    {100000.0, 6, "100000"},
    {1e6, 7, "1000000"},
    {1e21, 6, "1E21"},
    {1.5e-300, 6, "1.5E-300"},
    {-1234.5678, 6, "-1234.57"},
    // Half away from zero on the magnitude.
    {-2.5, 1, "-3"},
    {2.5, 1, "3"},
    {0.125, 2, "0.13"},
    // Zero and the special values.
    {-0.0, 6, "0"},
    {std::numeric_limits<double>::quiet_NaN(), 6, "NAN"},
    {std::numeric_limits<double>::infinity(), 6, "INF"},
    {-std::numeric_limits<double>::infinity(), 6, "-INF"},
    // Large integers written in fixed notation up to the precision.
    {5.0, 4, "5"},
    {50.0, 3, "50"},
    {500.0, 3, "500"},
    {5000.0, 3, "5E3"},
};

TEST(FormatGeneral, WritesTheGeneralFormat) {
    for (const FormatCase& c : kFormatCases) {
        EXPECT_EQ(formatGeneral(c.value, c.precision).toStdString(), c.text)
            << "value " << c.value << " precision " << c.precision;
    }
}

TEST(FormatGeneral, UsesTheLocaleDecimalSeparator) {
    // A default-constructed QLocale copies the current default, so it must be taken before
    // setDefault.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatGeneral(12.5, 6), QStringLiteral("12,5"));
    EXPECT_EQ(formatGeneral(1.234e-5, 6), QStringLiteral("1,234E-5"));
    EXPECT_EQ(textToReal(QStringLiteral("1,5")), 1.5);
    // The separator is exchanged, not added: under German the point is refused, just as the comma
    // is in the refusal table below.
    EXPECT_THROW(textToReal(QStringLiteral("1.5")), GrafeltoError);
    QLocale::setDefault(previous);
}

struct RealCase {
    const char* text;
    double value;
};

TEST(TextToReal, AcceptsDecimalNumbers) {
    const RealCase cases[] = {
        {"0", 0.0},   {"12.5", 12.5},  {"  1.5e3  ", 1500.0},
        {"-2", -2.0}, {"+3.25", 3.25}, {".5", 0.5},
        {"5.", 5.0},  {"1E-2", 0.01},  {"1e+2", 100.0},
        {"007", 7.0}, {"-0", -0.0},    {"1.7976931348623157e308", 1.7976931348623157e308},
    };
    for (const RealCase& c : cases) {
        EXPECT_EQ(textToReal(QString::fromLatin1(c.text)), c.value) << c.text;
    }
}

// The exponent as written does not decide the outcome: 1000e-326 is 1e-323, about two smallest
// subnormals, while 100000e-330 is 1e-325 and reads as zero.
TEST(TextToReal, ReadsAnUnderflowAsTheNearestRepresentableValue) {
    // Below half the smallest subnormal the nearest value is a zero of the
    // text's sign; above it, the subnormal itself.
    const RealCase cases[] = {
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"2.4e-324", 0.0},
        {"100000e-330", 0.0},
        {"0.0001e-321", 0.0},
        {" -0.000e-99999999999999999999 ", -0.0},
        {"1e-99999999999999999999", 0.0},
        {"2.5e-324", 4.9406564584124654e-324},
        {"1e-310", 1e-310},
        {"1000e-326", 1e-323},
    };
    for (const RealCase& c : cases) {
        const double value = textToReal(QString::fromLatin1(c.text));
        EXPECT_EQ(value, c.value) << c.text;
        // 0.0 and -0.0 compare equal, so the sign of a zero needs its own check.
        EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
    }
}

// 100000e304, 0.1e310 and 000.001e312 all equal 1e309, above the largest double of about
// 1.798e308. Surrounding spaces are accepted, but a tab is not.
TEST(TextToReal, RefusesEverythingElseWithTheConversionMessage) {
    // Overflows are refused, however the exponent is reached.
    const char* bad[] = {"",
                         " ",
                         "1,5",
                         "abc",
                         "1.2.3",
                         "1e",
                         "1e+",
                         "e5",
                         "inf",
                         "nan",
                         "0x10",
                         "1 2",
                         "--1",
                         "+",
                         ".",
                         "1e400",
                         "-1e400",
                         "1.7976931348623159e308",
                         "100000e304",
                         "0.1e310",
                         "000.001e312",
                         "1e99999999999999999999",
                         "1.5x",
                         "\t1"};
    for (const char* text : bad) {
        try {
            textToReal(QString::fromLatin1(text));
            // Reached only when nothing was thrown; the failure is not fatal, so the remaining
            // texts are still tried.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const GrafeltoError& e) {
            // The message must quote the text untrimmed, so the lone space and the tab appear in
            // it as given.
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid floating point value")
                                       .arg(QString::fromLatin1(text)));
        }
    }
}

TEST(TextToInt, AcceptsDecimalIntegersIn32Bits) {
    // The lowest value is written as a subtraction because 2147483648 by itself does not fit a
    // 32-bit int, and the minus sign is applied only afterwards.
    const std::pair<const char*, int> cases[] = {
        {"0", 0},
        {"42", 42},
        {"  -17", -17},
        {"+5", 5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"0007", 7},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(textToInt(QString::fromLatin1(text)), value) << text;
    }
}

TEST(TextToInt, RefusesEverythingElseWithTheConversionMessage) {
    // Spaces may lead but not trail, unlike in textToReal: "  -17" is read, "12 " is refused.
    // 2147483648 and -2147483649 lie one step outside the range.
    const char* bad[] = {"",    "12.0", "1e3", "2147483648", "-2147483649", "99999999999999999999",
                         "12 ", "abc",  "-",   "0x1F",       "$1F",         "1,000"};
    for (const char* text : bad) {
        try {
            textToInt(QString::fromLatin1(text));
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const GrafeltoError& e) {
            EXPECT_EQ(
                e.message(),
                QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(text)));
        }
    }
}

TEST(IntToText, PlainDecimal) {
    EXPECT_EQ(intToText(0), QStringLiteral("0"));
    EXPECT_EQ(intToText(-250), QStringLiteral("-250"));
    EXPECT_EQ(intToText(2147483647), QStringLiteral("2147483647"));
}

}  // namespace
