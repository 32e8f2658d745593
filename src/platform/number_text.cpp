/*
 * Converts doubles and 32-bit integers to display text and back. Formatting takes the sign apart
 * from the digits, rounds the digit string by hand and then lays it out in fixed or scientific
 * notation. Reading works the other way: the text is checked character by character, and reals are
 * rewritten in C form for std::from_chars. Both directions for reals ask decimalSeparator(), so
 * formatted finite values can be read back as long as the default locale stays the same. Text that
 * fails a check ends in an exception quoting it whole.
 */
#include "platform/number_text.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/errors.h"

// The default locale is looked up on each call, so a change of locale takes effect at the next
// conversion.
QChar decimalSeparator() {
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

QString formatGeneral(double value, int precision) {
    if (std::isnan(value)) {
        return QStringLiteral("NAN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    }
    if (value == 0.0) {
        return QStringLiteral("0");
    }
    if (precision < 1) {
        precision = 1;
    }
    // At 18 the rounding below reads one past the last digit, which std::string defines as a null
    // character; that compares below '5', so nothing is rounded.
    if (precision > 18) {
        precision = 18;
    }

    // The decimal expansion to 18 significant digits: d.ddddddddddddddddde±x.
    char buf[40];
    // The sign is left out here and put back from `value` later. The loop keeps digits only, so
    // the C locale's decimal point does not matter.
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(value));
    std::string digits;
    const char* p = buf;
    for (; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits.push_back(*p);
        }
    }
    // The added 1 moves the point in front of the first digit: 1234.5 prints as 1.2345e+03 and
    // gets exponent 4.
    int exponent = int(std::strtol(p + 1, nullptr, 10)) + 1;  // value = 0.d1d2... x 10^exponent

    // Round half away from zero at digit `precision`: only the next digit
    // decides, as in the 18-digit expansion itself.
    const bool roundUp = digits[std::size_t(precision)] >= '5';
    digits.resize(std::size_t(precision));
    if (roundUp) {
        // The carry can also change the notation: 999.75 at precision 3 becomes "100" with
        // exponent 4, which exceeds the precision, so the result is "1E3".
        int i = precision - 1;
        while (i >= 0 && digits[std::size_t(i)] == '9') {
            digits[std::size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++digits[std::size_t(i)];
        } else {
            // 999...9 carried into a new leading digit.
            digits.insert(digits.begin(), '1');
            digits.resize(std::size_t(precision));
            ++exponent;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }

    const QChar sep = decimalSeparator();
    QString out;
    if (value < 0) {
        out += u'-';
    }
    const int n = int(digits.size());
    if (exponent >= -3 && exponent <= precision) {
        if (exponent > 0) {
            // Zeros trimmed above are restored up to the units place: digits "12" with exponent 4
            // give "1200".
            for (int i = 0; i < exponent; ++i) {
                out += i < n ? QChar(digits[std::size_t(i)]) : QChar(u'0');
            }
            if (n > exponent) {
                out += sep;
                for (int i = exponent; i < n; ++i) {
                    out += QChar(digits[std::size_t(i)]);
                }
            }
        } else {
            out += u'0';
            out += sep;
            // With digits "12" and exponent -3, three zeros follow the separator: 0.00012.
            for (int i = 0; i < -exponent; ++i) {
                out += u'0';
            }
            out += QString::fromLatin1(digits.data(), n);
        }
    } else {
        out += QChar(digits[0]);
        if (n > 1) {
            out += sep;
            out += QString::fromLatin1(digits.data() + 1, n - 1);
        }
        out += u'E';
        const int e = exponent - 1;
        if (e < 0) {
            out += u'-';
        }
        out += QString::number(std::abs(e));
    }
    return out;
}

QString intToText(std::int32_t value) {
    return QString::number(value);
}

namespace {

[[noreturn]] void notFloat(const QString& text) {
    throw GrafeltoError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

[[noreturn]] void notInteger(const QString& text) {
    throw GrafeltoError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// ASCII digits only, since accepted characters are narrowed to char; QChar::isDigit() would let in
// digits of other scripts.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

double textToReal(const QString& text) {
    const QChar sep = decimalSeparator();
    std::string plain;  // the number in C form, for from_chars
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ') {
        ++i;
    }
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        // Only a minus is copied, because std::from_chars rejects a leading plus.
        if (text[i] == u'-') {
            plain.push_back('-');
        }
        ++i;
    }
    int mantissaDigits = 0;
    bool seenSeparator = false;
    // The decimal exponent of the mantissa (mantissa = 0.d1d2... x 10^power
    // with d1 not 0), which tells an underflow from an overflow below.
    std::int64_t power = 0;
    bool seenNonZero = false;
    while (i < n) {
        const QChar c = text[i];
        if (isDigit(c)) {
            plain.push_back(char(c.unicode()));
            ++mantissaDigits;
            seenNonZero = seenNonZero || c != u'0';
            // "12.5" gives power 2 and "0.005" gives -2; zeros ahead of the first nonzero digit
            // count only after the separator.
            if (!seenSeparator && seenNonZero) {
                ++power;
            } else if (seenSeparator && !seenNonZero) {
                --power;
            }
        } else if (c == sep && !seenSeparator) {
            plain.push_back('.');
            seenSeparator = true;
        } else {
            break;
        }
        ++i;
    }
    // Digits on either side of the separator suffice, so ".5" and "5." pass while a lone sign or
    // separator does not.
    if (mantissaDigits == 0) {
        notFloat(text);
    }
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        plain.push_back('e');
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negativeExponent = text[i] == u'-';
            plain.push_back(char(text[i].unicode()));
            ++i;
        }
        int exponentDigits = 0;
        std::int64_t exponent = 0;
        while (i < n && isDigit(text[i])) {
            plain.push_back(char(text[i].unicode()));
            ++exponentDigits;
            // Saturated far beyond any double's range: a long run of digits
            // cannot overflow it.
            exponent = std::min<std::int64_t>(exponent * 10 + (text[i].unicode() - u'0'),
                                              std::int64_t(1) << 40);
            ++i;
        }
        power += negativeExponent ? -exponent : exponent;
        if (exponentDigits == 0) {
            notFloat(text);
        }
    }
    while (i < n && text[i] == u' ') {
        ++i;
    }
    if (i != n) {
        notFloat(text);
    }
    double value = 0.0;
    // For an out-of-range number `end` still points past it, so the next check catches malformed
    // text only and the range is judged afterwards.
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (end != plain.data() + plain.size()) {
        notFloat(text);
    }
    // The error code is the same for both extremes: "1e-400" has power -399 and becomes zero,
    // while "1e400" has power 401 and throws.
    if (ec == std::errc::result_out_of_range && power <= 0) {
        // Below 1 and out of range: closer to zero than to the smallest
        // subnormal, so zero (of the text's sign) is the nearest double.
        return plain.front() == '-' ? -0.0 : 0.0;
    }
    if (ec != std::errc() || !std::isfinite(value)) {
        notFloat(text);
    }
    return value;
}

// Unlike textToReal(), trailing blanks are refused here, as the digit loop runs to the end of the
// text.
std::int32_t textToInt(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ') {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == n) {
        notInteger(text);
    }
    std::int64_t magnitude = 0;
    for (; i < n; ++i) {
        if (!isDigit(text[i])) {
            notInteger(text);
        }
        magnitude = magnitude * 10 + (text[i].unicode() - u'0');
        // Checking after each digit keeps the 64-bit magnitude from overflowing on long input. The
        // bound is one above the largest positive value so that "-2147483648" gets through; the
        // signed check below then rejects "2147483648".
        if (magnitude > std::int64_t(2147483648LL)) {
            notInteger(text);
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > 2147483647LL || value < -2147483648LL) {
        notInteger(text);
    }
    return std::int32_t(value);
}
