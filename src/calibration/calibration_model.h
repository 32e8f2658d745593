#pragma once

#include <QString>

#include <array>

class StringGrid;
enum class PlotType;

// The six coefficients of the map from data to pixels, a to f in this order:
// pixel X = a·x + b·y + c, pixel Y = d·x + e·y + f, with (x, y) the data
// values after the plot type's natural logarithms.
using MapCoefficients = std::array<double, 6>;

// The inverse map at one pixel: the data values there (after the exponential
// of log axes) and the two working values the window keeps.
struct PixelData {
    double x = 0.0;
    double y = 0.0;
    double numerator = 0.0;    // (Y − f)·a − (X − c)·d
    double determinant = 0.0;  // e·a − d·b

    // False when the pixel lies so far out that a data value overflows (or
    // the map cannot be inverted); such values must not be shown or stored.
    bool finite() const;
};

// Maps the picture position (X, Y), whole numbers at pixel centres, back to
// data values. Pure: everything it
// needs is passed in. Y follows from Cramer's rule on the two map equations;
// x then from the first equation, or also from Cramer's rule where a is tiny
// beside d (a data X axis running vertically, or within a rounding error of
// it), so every invertible map works.
PixelData pixelToData(const MapCoefficients& coefficients, PlotType plotType, double X, double Y);

// The calibration: three reference points from the calibration table solved
// into an affine map for one plot type, the two axis angles and the flags.
// The work document holds one of these. It opens no window: a table it
// refuses throws UserNotice with the message, its caption and its icon, and
// conversion and arithmetic faults throw GrafeltoError.
class CalibrationModel final {
public:
    CalibrationModel() = default;

    // Solves rows 1 to 3 of the calibration table under `plotType`. On
    // success the new map is in force; a refusal (UserNotice) or a fault
    // leaves the previous map in force.
    void solve(const StringGrid& grid, PlotType plotType);

    // The toolbar captions of the two angles in force: "q = " and "f = "
    // followed by the angle in degrees with 3 significant digits (shown as
    // θ and φ).
    QString thetaCaption() const;
    QString phiCaption() const;

    MapCoefficients coefficients() const { return {a, b, c, d, e, f}; }

    // The state, under the names users of the calibration know it by. Index
    // 0 of the point arrays is not used: index i is row i of the table.
    std::array<double, 4> pixelX{};
    std::array<double, 4> pixelY{};
    std::array<double, 4> dataX{};  // after the logarithm of a log X axis
    std::array<double, 4> dataY{};  // after the logarithm of a log Y axis
    double theta = 0.0;             // angle of the X axis from horizontal, radians
    double phi = 0.0;               // angle between the axes, radians
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    double e = 0.0;
    double f = 0.0;
    double numerator = 0.0;    // numerator of the coefficient computed last
    double determinant = 0.0;  // D of the last solve
    double lineValue = 0.0;    // collinearity test: line 1–2 at the abscissa of point 3
    double lineSlope = 0.0;    // collinearity test: slope of line 1–2
    bool calibrated = false;
    bool collinear = false;

private:
    void readRows(const StringGrid& grid, PlotType plotType, int& completeRows);
    bool onOneLine(const std::array<double, 4>& xs, const std::array<double, 4>& ys);
};
