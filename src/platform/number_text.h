#pragma once

#include <QString>

#include <cstdint>

// Conversions between numbers and the text the user sees and types. The
// decimal separator is the one of the default QLocale.

// The general number format with `precision` significant digits: fixed
// notation while the decimal exponent E (value = 0.d1d2... x 10^E) lies in
// -3..precision, scientific ("1.23457E6", "1.234E-5") otherwise. Rounds half
// away from zero on the 18-digit decimal expansion; zero, negative zero
// included, is "0"; not-a-number is "NAN" and the infinities "INF", "-INF".
QString formatGeneral(double value, int precision);

// Plain decimal text of a 32-bit integer.
QString intToText(std::int32_t value);

// Text to real: optional blanks, an optional sign, decimal digits with at most
// one decimal separator, an optional exponent, optional blanks. A value too
// small for a double reads as the nearest one (a subnormal, or a zero of the
// text's sign). Anything else, the empty text and values too large for a
// double included, throws GrafeltoError("'<text>' is not a valid floating
// point value").
double textToReal(const QString& text);

// Text to integer: optional leading blanks, an optional sign and decimal
// digits within the 32-bit range. Anything else throws
// GrafeltoError("'<text>' is not a valid integer value").
std::int32_t textToInt(const QString& text);

// The decimal separator in force.
QChar decimalSeparator();
