/*
 * Works out which X values a resampling covers, reads captured points from text, interpolates Y at
 * those X values and turns the results into CSV. requestedXs gives the X values, and readPoints or
 * readTexts gives the points, with every value on a log axis checked to be positive. interpolate
 * relies on that check, because it takes logarithms without testing again. Its result goes to csv
 * for a single curve, while csvAll calls it once per curve and merges the results by X. Nothing is
 * kept between calls, and bad input ends in a GrafeltoError.
 */
#include "table/resampler.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <cmath>

#include "platform/number_text.h"
#include "platform/errors.h"
#include "platform/string_grid.h"
#include "table/csv_export.h"

namespace Resampler {

namespace {

// Puts the field or cell name in front of the conversion error, so the message tells the user
// which input to correct.
double fieldValue(const QString& name, const QString& text) {
    try {
        return textToReal(text);
    } catch (const GrafeltoError& e) {
        throw GrafeltoError(name + QStringLiteral(": ") + e.message());
    }
}

std::vector<double> listValues(const QString& list) {
    // Blanks and semicolons separate the values; so do commas where the
    // decimal separator is not a comma.
    QString pattern = QStringLiteral("[\\s;");
    // Where the comma is the decimal separator, "1,5;2" must stay two values, 1,5 and 2; elsewhere
    // "1,5" splits into 1 and 5.
    if (decimalSeparator() != u',') {
        pattern += u',';
    }
    pattern += QStringLiteral("]+");
    const QStringList parts = list.split(QRegularExpression(pattern), Qt::SkipEmptyParts);
    // Counted before any conversion, so an oversized list is refused without parsing its items.
    if (parts.size() > kMaxValues) {
        throw GrafeltoError(
            QStringLiteral("The list holds more than %1 X values.").arg(kMaxValues));
    }
    std::vector<double> xs;
    xs.reserve(size_t(parts.size()));
    for (const QString& part : parts) {
        xs.push_back(fieldValue(QStringLiteral("X values"), part));
    }
    return xs;
}

std::vector<double> rangeValues(const QString& fromText, const QString& toText,
                                const QString& stepText) {
    const double from = fieldValue(QStringLiteral("From X"), fromText);
    const double to = fieldValue(QStringLiteral("To X"), toText);
    const double step = fieldValue(QStringLiteral("Step"), stepText);
    // Written as a negated comparison so that a NaN step is refused along with zero and negative
    // ones.
    if (!(step > 0.0)) {
        throw GrafeltoError(QStringLiteral("The step must be greater than zero."));
    }
    const double span = std::fabs(to - from);
    const double intervals = span / step;
    // A little slack, so that a To reached by rounding noise is kept.
    if (!std::isfinite(intervals) || intervals + 1.0 > double(kMaxValues)) {
        throw GrafeltoError(
            QStringLiteral("The step is too small: from %1 to %2 it gives more than %3 X values.")
                .arg(fromText.trimmed(), toText.trimmed())
                .arg(kMaxValues));
    }
    // From 0 to 0.3 with step 0.1 divides to just under 3 in binary; the slack lifts it past 3, so
    // floor gives 3 and the count is 4 with To included. The limit check above must come first,
    // since it keeps the value within the range of int. Equal From and To give one value.
    const auto count = static_cast<int>(std::floor(intervals * (1.0 + 1e-12) + 1e-9)) + 1;
    // The step is always positive, so the direction carries the sign: 5 to 1 with step 2 gives 5,
    // 3, 1.
    const double direction = to < from ? -1.0 : 1.0;
    std::vector<double> xs;
    xs.reserve(size_t(count));
    // Each value from the start, not by adding steps, so no error piles up.
    for (int i = 0; i < count; ++i) {
        xs.push_back(from + direction * step * i);
    }
    return xs;
}

// The base of the logarithm does not matter as long as interpolate undoes it with exp. On a log
// axis v must be positive.
double axisValue(double v, bool log) {
    return log ? std::log(v) : v;
}

}  // namespace

std::vector<double> requestedXs(const QString& from, const QString& to, const QString& step,
                                const QString& list) {
    // The list wins even when the range fields are filled in too; those are then not read at all.
    if (!list.trimmed().isEmpty()) {
        return listValues(list);
    }
    if (from.trimmed().isEmpty() && to.trimmed().isEmpty() && step.trimmed().isEmpty()) {
        throw GrafeltoError(QStringLiteral("Enter From X, To X and Step, or a list of X values."));
    }
    return rangeValues(from, to, step);
}

// Row 0 holds the column labels, which name the column in errors; X is read from column 1 and Y
// from column 2. A pointCount of zero or less gives no points.
std::vector<Point> readPoints(const StringGrid& dataGrid, int pointCount, bool logX, bool logY) {
    std::vector<Point> points;
    points.reserve(size_t(std::max(pointCount, 0)));
    for (int r = 1; r <= pointCount; ++r) {
        double values[2] = {0.0, 0.0};
        for (int c = 1; c <= 2; ++c) {
            const QString where =
                QStringLiteral("Row %1, column %2").arg(r).arg(dataGrid.Cells(c, 0));
            const double v = fieldValue(where, dataGrid.Cells(c, r));
            const bool log = c == 1 ? logX : logY;
            if (log && !(v > 0.0)) {
                throw GrafeltoError(
                    where + QStringLiteral(": '%1' is not positive, so it has no place on a "
                                           "logarithmic axis.")
                                .arg(dataGrid.Cells(c, r)));
            }
            values[c - 1] = v;
        }
        points.push_back(Point{values[0], values[1]});
    }
    return points;
}

std::vector<Point> interpolate(std::vector<Point> captured, const std::vector<double>& xs,
                               bool logX, bool logY) {
    std::vector<Point> out;
    if (captured.empty()) {
        return out;
    }
    // The sort is stable and works on this function's own copy: points with the same X keep their
    // captured order, which lets lower_bound land on the first of them, and the caller's points
    // are not reordered.
    std::stable_sort(captured.begin(), captured.end(),
                     [](const Point& a, const Point& b) { return a.x < b.x; });
    const double lowest = captured.front().x;
    const double highest = captured.back().x;
    for (const double x : xs) {
        // Negated so that a NaN X is skipped as well.
        if (!(x >= lowest && x <= highest)) {
            continue;
        }
        // The first point at or beyond x.
        const auto at = std::lower_bound(captured.begin(), captured.end(), x,
                                         [](const Point& p, double v) { return p.x < v; });
        // Reading at->x is valid because x is at most the highest captured X, so lower_bound
        // cannot return end().
        if (at->x == x) {
            out.push_back(Point{x, at->y});
            continue;
        }
        // Past the exact match, x lies strictly above the lowest captured X, so there is a point
        // before at.
        const Point& a = *(at - 1);
        const Point& b = *at;
        const double u = axisValue(x, logX);
        const double ua = axisValue(a.x, logX);
        const double ub = axisValue(b.x, logX);
        const double va = axisValue(a.y, logY);
        const double vb = axisValue(b.y, logY);
        // a.x < x < b.x, so ub > ua.
        const double v = va + (u - ua) / (ub - ua) * (vb - va);
        out.push_back(Point{x, logY ? std::exp(v) : v});
    }
    return out;
}

std::vector<Point> readTexts(const std::vector<std::pair<QString, QString>>& texts,
                             const QString& curve, const QString& xLabel, const QString& yLabel,
                             bool logX, bool logY) {
    std::vector<Point> points;
    points.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        double values[2] = {0.0, 0.0};
        for (int c = 0; c < 2; ++c) {
            const QString& text = c == 0 ? texts[i].first : texts[i].second;
            const QString where = QStringLiteral("%1, point %2, column %3")
                                      .arg(curve)
                                      .arg(i + 1)
                                      .arg(c == 0 ? xLabel : yLabel);
            // Points are numbered from 1 in the message, and the first bad text stops the whole
            // read.
            const double v = fieldValue(where, text);
            if ((c == 0 ? logX : logY) && !(v > 0.0)) {
                throw GrafeltoError(
                    where + QStringLiteral(": '%1' is not positive, so it has no place on a "
                                           "logarithmic axis.")
                                .arg(text));
            }
            values[c] = v;
        }
        points.push_back(Point{values[0], values[1]});
    }
    return points;
}

QByteArray csvAll(const QString& xLabel, const std::vector<Column>& curves,
                  const std::vector<double>& xs, bool logX, bool logY, int* rowsWritten) {
    // Each curve's Y at each X, or nothing: interpolate keeps the order of
    // `xs` and leaves out the X it does not reach.
    std::vector<std::vector<std::optional<double>>> cells(curves.size());
    std::vector<bool> reached(xs.size(), false);
    for (std::size_t c = 0; c < curves.size(); ++c) {
        const std::vector<Point> got = interpolate(curves[c].captured, xs, logX, logY);
        cells[c].assign(xs.size(), std::nullopt);
        std::size_t k = 0;
        for (std::size_t i = 0; i < xs.size() && k < got.size(); ++i) {
            // Exact comparison works because interpolate copies each X unchanged from xs. With xs
            // 1, 2, 3 and got holding 2 and 3, index 0 stays empty and k advances at indexes 1 and
            // 2.
            if (got[k].x == xs[i]) {
                cells[c][i] = got[k].y;
                reached[i] = true;
                ++k;
            }
        }
    }
    QStringList header{xLabel};
    for (const Column& c : curves) {
        header << c.name;
    }
    QByteArray out = CsvExport::record(header);
    int rows = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (!reached[i]) {
            continue;
        }
        QStringList fields{formatGeneral(xs[i], 15)};
        for (const auto& column : cells) {
            // An empty field still takes its place, so later curves stay under their own headers.
            fields << (column[i] ? formatGeneral(*column[i], 6) : QString());
        }
        out += CsvExport::record(fields);
        ++rows;
    }
    if (rowsWritten != nullptr) {
        *rowsWritten = rows;
    }
    // The count is set even when no row is written, but the header alone is not returned.
    return rows > 0 ? out : QByteArray();
}

// Unlike csvAll, this returns the header line even when rows is empty.
QByteArray csv(const StringGrid& dataGrid, const std::vector<Point>& rows) {
    QByteArray out = CsvExport::record({dataGrid.Cells(1, 0), dataGrid.Cells(2, 0)});
    for (const Point& p : rows) {
        out += CsvExport::record({formatGeneral(p.x, 15), formatGeneral(p.y, 6)});
    }
    return out;
}

}  // namespace Resampler
