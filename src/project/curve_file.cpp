/*
 * Writes curves as lines of TAB-separated fields and reads them back, refusing a file that is not
 * whole. Writer builds the bytes in a fixed order, which encode() follows: begin, then each curve
 * with its points, then end. parse() walks the same order through Lines, splits each line with
 * fieldsOf and turns the fields into values with decimal, whole and unescaped. A curve's line
 * gives the number of point lines after it, so the count passed to Writer::curve must match the
 * calls to Writer::point that follow.
 */
#include "project/curve_file.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/errors.h"

namespace {

const QByteArray kSignature = "Grafelto curves 1";

// Works byte by byte on the UTF-8: the bytes of a multi-byte character are all 0x80 or above, so
// none is mistaken for one of these four. With them escaped, a raw TAB or line break in the file
// can only be a separator.
QByteArray escaped(QStringView text) {
    QByteArray out;
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Appends `text` as the file writes it: UTF-8 with its TABs, line breaks
// and backslashes escaped.
void appendEscaped(QByteArray& out, QStringView text) {
    // Most texts are numbers: ASCII with nothing to escape, copied as is.
    const qsizetype start = out.size();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The first character that is not plain ASCII drops what was copied so far and starts the
        // text over through escaped(), so that it is not written twice. Control characters without
        // an escape also go that way and come out unchanged.
        if (u < 0x20 || u >= 0x80 || u == u'\\') {
            out.truncate(start);
            out += escaped(text);
            return;
        }
        out += char(u);
    }
}

// Undoes escaped(); nullopt when a backslash ends the field or stands before a character that
// escaped() does not write after one.
std::optional<QString> unescaped(QByteArrayView field) {
    if (!field.contains('\\')) {
        return QString::fromUtf8(field);  // most texts: a number as the table shows it
    }
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= field.size()) {
            return std::nullopt;
        }
        switch (field[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        default:
            return std::nullopt;
        }
    }
    return QString::fromUtf8(out);
}

// Appends `v` as QByteArray::number(v, 'g', QLocale::FloatingPointShortest)
// writes it, which is what files written before hold: the fewest digits
// that read back to the same double, in the shorter of the fixed and the
// exponent form (the fixed on a tie, an exponent of at least two digits),
// and 0 for either zero. Written without that call's allocations.
void appendShortest(QByteArray& out, double v) {
    // Infinities and NaN have no exponent part, which the steps below rely on finding.
    if (!std::isfinite(v)) {
        out += QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
        return;
    }
    if (v == 0) {
        out += '0';
        return;
    }
    // The longest text, such as -1.2345678901234567e-308, takes 24 characters, so the conversion
    // cannot run out of room.
    std::array<char, 32> sci{};
    const auto written = std::to_chars(sci.data(), sci.data() + sci.size(), v,
                                       std::chars_format::scientific);
    const std::string_view text(sci.data(), std::size_t(written.ptr - sci.data()));
    const bool negative = text.front() == '-';
    const std::size_t e = text.find('e');
    // The significant digits without sign or point, 17 at most: -12.5 arrives as -1.25e+01 and
    // leaves "125" with exponent 1.
    std::array<char, 20> digits{};
    std::size_t count = 0;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (text[i] != '.') {
            digits[count++] = text[i];
        }
    }
    int exponent = 0;
    const std::string_view power = text.substr(e + 1);
    // from_chars accepts a minus sign but not a plus, so the plus is stepped over.
    std::from_chars(power.data() + (power.front() == '+' ? 1 : 0), power.data() + power.size(),
                    exponent);
    const int n = int(count);
    const int exponentDigits = std::abs(exponent) >= 100 ? 3 : 2;
    // Both lengths leave out the sign, which the two forms share. For 100000 the digits are "1"
    // and the exponent 5: 5 characters against 6, so it is written 1e+05. For 10000 both come to
    // 5, and the tie keeps the fixed form.
    const int sciLength = n + (n > 1 ? 1 : 0) + 2 + exponentDigits;
    const int fixedLength = exponent < 0 ? 2 + (-exponent - 1) + n
                            : exponent + 1 >= n ? exponent + 1
                                                : n + 1;
    if (negative) {
        out += '-';
    }
    const std::string_view all(digits.data(), count);
    if (sciLength < fixedLength) {
        out += all.front();
        if (n > 1) {
            out += '.';
            out += QByteArrayView(all.substr(1));
        }
        out += exponent < 0 ? "e-" : "e+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) {
            out += '0';
        }
        out += QByteArray::number(magnitude);
    } else if (exponent < 0) {
        // 0.00125 has digits "125" and exponent -3, so two zeros go between the point and the
        // digits.
        out += "0.";
        out += QByteArray(-exponent - 1, '0');
        out += QByteArrayView(all);
    } else if (exponent + 1 >= n) {
        // A whole number: 1500 has digits "15" and exponent 3, so two zeros are added.
        out += QByteArrayView(all);
        out += QByteArray(exponent + 1 - n, '0');
    } else {
        // The point falls inside the digits: "125" with exponent 1 becomes 12.5.
        out += QByteArrayView(all.substr(0, std::size_t(exponent) + 1));
        out += '.';
        out += QByteArrayView(all.substr(std::size_t(exponent) + 1));
    }
}

void appendWhole(QByteArray& out, std::int64_t v) {
    std::array<char, 24> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), v);
    out += QByteArrayView(text.data(), written.ptr - text.data());
}

// The text puts red first although TColor keeps it in the low byte: clRed, 0x0000FF, is written
// #FF0000. The padding keeps six digits for dark colours, which parse() requires.
QByteArray colorText(TColor c) {
    return QByteArray("#") + QByteArray::number(colorRed(c) * 65536 + colorGreen(c) * 256 +
                                                    colorBlue(c),
                                                16)
                                 .rightJustified(6, '0')
                                 .toUpper();
}

// The lines of the file, each without its CR LF, read one at a time.
class Lines {
public:
    // Keeps only a view, and the lines handed out are views too: the bytes must outlive them all.
    explicit Lines(QByteArrayView bytes) : bytes_(bytes) {}
    std::optional<QByteArrayView> next() {
        // A line break at the very end of the bytes does not produce one more, empty line.
        if (at_ >= bytes_.size()) {
            return std::nullopt;
        }
        const qsizetype end = bytes_.indexOf('\n', at_);
        const qsizetype stop = end < 0 ? bytes_.size() : end;
        QByteArrayView line = bytes_.sliced(at_, stop - at_);
        // The CR is optional, so lines that end in LF alone are read as well.
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        at_ = end < 0 ? bytes_.size() : end + 1;
        ++number_;
        return line;
    }
    qsizetype left() const { return bytes_.size() - at_; }
    // The number of the line last handed out, counted from 1; error messages quote it.
    int number() const { return number_; }

private:
    QByteArrayView bytes_;
    qsizetype at_ = 0;
    int number_ = 0;
};

// The `N` fields of a line split at its TABs: false when it has another
// number of them.
template <std::size_t N> bool fieldsOf(QByteArrayView line, std::array<QByteArrayView, N>& out) {
    qsizetype from = 0;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const qsizetype tab = line.indexOf('\t', from);
        if (tab < 0) {
            return false;
        }
        out[i] = line.sliced(from, tab - from);
        from = tab + 1;
    }
    out[N - 1] = line.sliced(from);
    // The last field takes the rest of the line, so a TAB left in it means too many fields.
    return !out[N - 1].contains('\t');
}

// A number as QByteArray::toDouble reads it; the shortest texts the file
// is written with are read without a copy.
std::optional<double> decimal(QByteArrayView text) {
    double v = 0;
    const char* end = text.data() + text.size();
    // This also accepts infinities and NaN, so the caller has to test for a finite value.
    const auto [stop, error] = std::from_chars(text.data(), end, v);
    if (error == std::errc() && stop == end) {
        return v;
    }
    bool ok = false;
    v = text.toByteArray().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// A decimal integer with an optional minus sign; a plus, a space or an empty text is refused. The
// limit of 18 characters keeps the value below 10^18, so the sum in the loop cannot overflow 64
// bits.
std::optional<std::int64_t> whole(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 18) {
        return std::nullopt;
    }
    std::int64_t v = 0;
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == '-') {
        negative = true;
        i = 1;
        if (text.size() == 1) {
            return std::nullopt;
        }
    }
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        v = v * 10 + (text[i] - '0');
    }
    return negative ? -v : v;
}

}  // namespace

// Replaces whatever the buffer held, so a writer can be started again.
void CurveFile::Writer::begin(int current) {
    out_ = kSignature + "\r\n";
    out_ += "current\t" + QByteArray::number(current) + "\r\n";
}

void CurveFile::Writer::curve(const QString& name, TColor color, std::size_t points) {
    out_ += "curve\t" + QByteArray::number(qsizetype(points)) + '\t' + colorText(color) + '\t' +
            escaped(name) + "\r\n";
}

// The exact values are written so that they read back as the same doubles; the texts x and y are
// stored beside them as given, not derived from them.
void CurveFile::Writer::point(double exactX, double exactY, TPoint pixel, QStringView x,
                              QStringView y) {
    appendShortest(out_, exactX);
    out_ += '\t';
    appendShortest(out_, exactY);
    out_ += '\t';
    appendWhole(out_, pixel.X);
    out_ += '\t';
    appendWhole(out_, pixel.Y);
    out_ += '\t';
    appendEscaped(out_, x);
    out_ += '\t';
    appendEscaped(out_, y);
    out_ += "\r\n";
}

QByteArray CurveFile::Writer::end() {
    // A file cut short lacks this line.
    out_ += "end\r\n";
    // The buffer is moved out, so begin() must come before the writer is used again.
    return std::move(out_);
}

QByteArray CurveFile::encode() const {
    Writer writer;
    writer.begin(current);
    for (const Curve& c : curves) {
        writer.curve(c.name, c.color, c.points.size());
        for (const Point& p : c.points) {
            writer.point(p.exactX, p.exactY, p.pixel, p.x, p.y);
        }
    }
    return writer.end();
}

// Returns a file only when every check has passed; each failure throws an error naming the file
// and the line last read.
CurveFile CurveFile::parse(QByteArrayView bytes, const QString& fileName, std::int64_t maxPoints) {
    Lines lines(bytes);
    const auto bad = [&](const QString& what) {
        return GrafeltoError(QStringLiteral("The curves file \"%1\" cannot be read: %2 (line %3).")
                                 .arg(fileName, what)
                                 .arg(lines.number()));
    };
    const auto first = lines.next();
    if (!first || *first != kSignature) {
        throw bad(QStringLiteral("it does not begin as a curves file does"));
    }
    CurveFile file;
    const auto currentLine = lines.next();
    std::array<QByteArrayView, 2> head;
    const auto current = currentLine && fieldsOf(*currentLine, head) && head[0] == "current"
                             ? whole(head[1])
                             : std::nullopt;
    if (!current) {
        throw bad(QStringLiteral("the current curve is not given"));
    }
    std::int64_t total = 0;
    bool ended = false;
    while (const auto line = lines.next()) {
        if (*line == "end") {
            // The end line must use up the bytes: even an empty line after it is refused.
            ended = lines.left() == 0;
            if (!ended) {
                throw bad(QStringLiteral("something follows its last line"));
            }
            break;
        }
        std::array<QByteArrayView, 4> f;
        // When the split fails, the fields may be only partly filled, so none is looked at and the
        // values below stay missing, which the test after them catches.
        const bool whole4 = fieldsOf(*line, f);
        const auto count = whole4 && f[0] == "curve" ? whole(f[1]) : std::nullopt;
        const auto name = whole4 ? unescaped(f[3]) : std::nullopt;
        const QByteArrayView colour = whole4 ? f[2] : QByteArrayView();
        bool colourRead = false;
        // Exactly "#" and six digits. Here red is in the high byte, the reverse of TColor, so
        // makeColor puts the parts together again below.
        const unsigned rgb =
            colour.size() == 7 && colour[0] == '#'
                ? colour.sliced(1).toByteArray().toUInt(&colourRead, 16)
                : 0;
        // A missing count becomes -1, so one test refuses both it and a negative count.
        const std::int64_t points = count.value_or(-1);
        if (points < 0 || !name || !colourRead) {
            throw bad(QStringLiteral("a curve's line is not whole"));
        }
        // Tested before the curve is added: kMaxCurves curves are accepted, one more is not.
        if (int(file.curves.size()) >= kMaxCurves) {
            throw bad(QStringLiteral("it holds more than %1 curves").arg(kMaxCurves));
        }
        // Every point takes at least eleven bytes: checked before anything
        // is set aside for them.
        if (points > lines.left() / 11 || total + points > maxPoints) {
            // The eleven are four one-digit numbers, five TABs and CR LF, with both texts empty:
            // 110 bytes left allow 10 points at most. That bound is tested first and keeps the sum
            // with the total small.
            throw bad(QStringLiteral("it gives more points than it holds or than the work can"));
        }
        total += points;
        Curve curve;
        curve.name = *name;
        curve.color = makeColor(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF);
        curve.points.reserve(std::size_t(points));
        for (std::int64_t i = 0; i < points; ++i) {
            const auto pointLine = lines.next();
            std::array<QByteArrayView, 6> p;
            if (!pointLine || !fieldsOf(*pointLine, p)) {
                throw bad(QStringLiteral("a point's line is not whole"));
            }
            const std::optional<double> x = decimal(p[0]);
            const std::optional<double> y = decimal(p[1]);
            const bool okX = x.has_value();
            const bool okY = y.has_value();
            const double ex = x.value_or(0);
            const double ey = y.value_or(0);
            // An unreadable coordinate becomes INT32_MAX + 1, which the range test below refuses
            // along with values that are really too large.
            const std::int64_t px = whole(p[2]).value_or(std::int64_t(INT32_MAX) + 1);
            const std::int64_t py = whole(p[3]).value_or(std::int64_t(INT32_MAX) + 1);
            const auto tx = unescaped(p[4]);
            const auto ty = unescaped(p[5]);
            if (!okX || !okY || !std::isfinite(ex) || !std::isfinite(ey) || !tx || !ty ||
                px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX) {
                throw bad(QStringLiteral("a point's line is not whole"));
            }
            curve.points.push_back(
                Point{ex, ey, TPoint{std::int32_t(px), std::int32_t(py)}, *tx, *ty});
        }
        file.curves.push_back(std::move(curve));
    }
    // Reached without the end line when the bytes run out between two curves; a cut inside a
    // curve's points is caught in the loop above.
    if (!ended) {
        throw bad(QStringLiteral("it ends before its last line"));
    }
    if (file.curves.empty()) {
        throw bad(QStringLiteral("it holds no curve"));
    }
    // The index stands before the curves in the file, so it can be checked only once they are all
    // read. It stays 64 bits wide until then, so that a huge value is not narrowed into a valid
    // one.
    if (*current < 0 || *current >= std::int64_t(file.curves.size())) {
        throw bad(QStringLiteral("the current curve is not one of its curves"));
    }
    file.current = int(*current);
    return file;
}
