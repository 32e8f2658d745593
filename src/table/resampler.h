#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

class StringGrid;

// Resampling the captured curve at chosen X values: Y is interpolated
// between neighbouring captured points, sorted by X, along a straight line in
// the plot's axis space (in the logarithm of a value on a log axis). An X
// outside the captured range is left out, never extrapolated.
namespace Resampler {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

// At most this many X values are asked for at once, so that a tiny step
// cannot freeze the program.
constexpr int kMaxValues = 100000;

// The X values the user asked for: the list when it holds any text,
// otherwise From X, To X and Step (From, From + Step, ... up to To; towards
// To whichever way it lies). Throws GrafeltoError with a message for the user
// when a text is not a number, the step is not above zero or gives too many
// values, or nothing was given.
std::vector<double> requestedXs(const QString& from, const QString& to, const QString& step,
                                const QString& list);

// The captured points of rows 1 to pointCount of the data table, read with
// the number text conversions. Throws GrafeltoError naming the row and the
// column of a cell that is not a number, or not positive on a log axis.
std::vector<Point> readPoints(const StringGrid& dataGrid, int pointCount, bool logX, bool logY);

// The captured points of a curve other than the table's, from the X and Y
// texts of its points; errors name the curve, the point and the column.
std::vector<Point> readTexts(const std::vector<std::pair<QString, QString>>& texts,
                             const QString& curve, const QString& xLabel, const QString& yLabel,
                             bool logX, bool logY);

// Y at each X of `xs` that lies within the captured X range, in the order of
// `xs`. An X equal to a captured X takes that point's Y (the first of several
// points at the same X).
std::vector<Point> interpolate(std::vector<Point> captured, const std::vector<double>& xs,
                               bool logX, bool logY);

// The resampled rows as CSV under the table's two column labels: X with up
// to 15 significant digits, so the values asked for come back as typed, and
// Y with the 6 of the data table.
QByteArray csv(const StringGrid& dataGrid, const std::vector<Point>& rows);

// Several curves resampled at the same X values: for each curve, its Y at
// each X of `xs` or nothing where the curve does not reach it.
struct Column {
    QString name;
    std::vector<Point> captured;
};
// The table: a header of `xLabel` and the curves' names, then one row per X
// of `xs` that at least one curve reaches, a cell left empty where a curve
// does not reach it. Empty when no curve reaches any X.
QByteArray csvAll(const QString& xLabel, const std::vector<Column>& curves,
                  const std::vector<double>& xs, bool logX, bool logY, int* rowsWritten);

}  // namespace Resampler
