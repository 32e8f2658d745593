#include "calibration/calibration_model.h"

#include <cmath>
#include <numbers>

#include "calibration/calibration_table.h"
#include "calibration/plot_type.h"
#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/string_grid.h"

namespace {

const QString kErrorCaption = QStringLiteral("Error");
const QString kCalibrationErrorCaption = QStringLiteral("Calibration Error");

// A determinant or cross product counts as zero when it is at most this part
// of the sum of the magnitudes of the products it is made of. Rounding leaves
// a few units of 1e-16 there, so noise is refused with a wide margin, and:
// - for a cross product or w, the ratio is at least the sine of the angle
//   between the two directions it compares, so only directions within 1e-9
//   radians of each other are refused, which no chart has; three whole
//   pixels of a picture within the pixel limit that are not on one line give
//   at least 1 / (2 · 4e8) = 1.25e-9, so clicked points are refused exactly
//   when they are on one line;
// - for D, rounding can leave D wrong by about 1e-15 of its terms; below
//   1e-9 of them that is more than a millionth of D, the resolution of the 6
//   digits a captured value shows.
constexpr double kRelativeZero = 1e-9;

// The inverse map solves the first map equation for x unless |a| is at most
// this part of |d|: a data X axis within 0.06 degrees of vertical, where a
// may be no more than the rounding error of the solve. Dividing by a loses
// about log10(|d| / |a|) of the 16 digits, so at most 3 wherever it is kept;
// and where it is kept, x is the first equation's to the last bit.
constexpr double kSteepXAxis = 1e-3;

// True when `value`, a sum of the products `terms`, is zero up to rounding.
// Each term is scaled before the sum, so that huge terms cannot overflow it.
bool negligible(double value, std::initializer_list<double> terms) {
    double scale = 0.0;
    for (double t : terms) {
        scale += kRelativeZero * std::abs(t);
    }
    return std::isfinite(value) && std::abs(value) <= scale;
}

bool allFinite(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

QString angleText(double radians) {
    return formatGeneral(radians * 180.0 / std::numbers::pi, 3);
}

}  // namespace

bool PixelData::finite() const {
    return std::isfinite(x) && std::isfinite(y);
}

PixelData pixelToData(const MapCoefficients& k, PlotType plotType, double X, double Y) {
    const double a = k[0], b = k[1], c = k[2], d = k[3], e = k[4], f = k[5];
    PixelData out;
    out.numerator = (Y - f) * a - (X - c) * d;
    out.determinant = e * a - d * b;
    out.y = out.numerator / out.determinant;
    if (std::abs(a) > kSteepXAxis * std::abs(d)) {
        out.x = (X - b * out.y - c) / a;
    } else {
        // The data X axis runs (almost) vertically in the picture, so a is
        // tiny or a rounding error: Cramer's rule divides by w instead, which
        // is exact for any map that can be inverted.
        out.x = ((X - c) * e - (Y - f) * b) / out.determinant;
    }
    if (logX(plotType)) {
        out.x = std::exp(out.x);
    }
    if (logY(plotType)) {
        out.y = std::exp(out.y);
    }
    return out;
}

void CalibrationModel::readRows(const StringGrid& grid, PlotType plotType, int& completeRows) {
    using namespace CalibrationTable;
    completeRows = 0;
    for (int r = 1; r <= 3; ++r) {
        const QString px = grid.Cells(kPixelXCol, r);
        const QString py = grid.Cells(kPixelYCol, r);
        const QString dx = grid.Cells(kDataXCol, r);
        const QString dy = grid.Cells(kDataYCol, r);
        if (px.isEmpty() || py.isEmpty() || dx.isEmpty() || dy.isEmpty()) {
            continue;
        }
        // Each value is stored as soon as it is read: a cell that is not a
        // number ends the solve there, with the cells before it stored.
        pixelX[r] = textToReal(px);
        pixelY[r] = textToReal(py);
        dataX[r] = textToReal(dx);
        dataY[r] = textToReal(dy);

        // Log axes are solved in natural logarithms; rows are checked as they
        // are read, so an earlier incomplete row does not hide a bad value.
        switch (plotType) {
        case PlotType::Linear:
            break;
        case PlotType::SemiLogX:
            if (!(dataX[r] > 0.0)) {
                throw UserNotice(
                    QStringLiteral("X-axis data must be positive for a semi-log X-Axis plot!"),
                    kErrorCaption, MsgIcon::Exclamation);
            }
            dataX[r] = std::log(dataX[r]);
            break;
        case PlotType::SemiLogY:
            if (!(dataY[r] > 0.0)) {
                throw UserNotice(
                    QStringLiteral("Y axis data must be positive for a semi-log Y-Axis plot!"),
                    kErrorCaption, MsgIcon::Exclamation);
            }
            dataY[r] = std::log(dataY[r]);
            break;
        case PlotType::LogLog:
            if (!(dataX[r] > 0.0 && dataY[r] > 0.0)) {
                throw UserNotice(
                    QStringLiteral("X & Y axis data must be positive for a log-log plot!"),
                    kErrorCaption, MsgIcon::Exclamation);
            }
            dataX[r] = std::log(dataX[r]);
            dataY[r] = std::log(dataY[r]);
            break;
        }
        ++completeRows;
    }
}

bool CalibrationModel::onOneLine(const std::array<double, 4>& xs, const std::array<double, 4>& ys) {
    // First the line through points 1 and 2 at the abscissa of point 3,
    // compared exactly.
    if (xs[1] == xs[2]) {
        if (xs[3] == xs[1]) {
            return true;
        }
    } else {
        lineSlope = (ys[2] - ys[1]) / (xs[2] - xs[1]);
        lineValue = (xs[3] - xs[1]) * lineSlope + ys[1];
        if (lineValue == ys[3]) {
            return true;
        }
    }
    // The rounded slope can miss a point that is on the line, and logarithms
    // put points on a line only up to rounding: so also the cross product of
    // the sides from point 1, against the size of its two products. Points 1
    // and 2 on one spot define no line; the checks on the map refuse them.
    const double along = (xs[2] - xs[1]) * (ys[3] - ys[1]);
    const double across = (ys[2] - ys[1]) * (xs[3] - xs[1]);
    return (along != 0.0 || across != 0.0) && negligible(along - across, {along, across});
}

void CalibrationModel::solve(const StringGrid& grid, PlotType plotType) {
    int completeRows = 0;
    readRows(grid, plotType, completeRows);
    if (completeRows != 3) {
        throw UserNotice(QStringLiteral("Calibration grid is incomplete"), QStringLiteral("Oops !"),
                         MsgIcon::Exclamation);
    }

    collinear = false;
    if (onOneLine(dataX, dataY)) {
        collinear = true;
    }
    if (!collinear && onOneLine(pixelX, pixelY)) {
        collinear = true;
    }
    if (collinear) {
        throw UserNotice(
            QStringLiteral("You cannot calibrate with all 3 points along the same line."),
            kCalibrationErrorCaption, MsgIcon::Exclamation);
    }

    // Cramer's rule for a·Xi + b·Yi + c = Pi and d·Xi + e·Yi + f = Qi. The
    // sums keep the order they are written in, so results are reproducible
    // to the last bit. Everything goes into locals first: the map in force
    // changes only once the new one has passed every check.
    const double X1 = dataX[1], X2 = dataX[2], X3 = dataX[3];
    const double Y1 = dataY[1], Y2 = dataY[2], Y3 = dataY[3];
    const double D = Y3 * X2 - Y3 * X1 - Y1 * X2 - Y2 * X3 + Y1 * X3 + Y2 * X1;
    determinant = D;
    // A D that is rounding noise gives coefficients of any size. An exact zero
    // is left to the division below, which reports it.
    if (D != 0.0 && negligible(D, {Y3 * X2, Y3 * X1, Y1 * X2, Y2 * X3, Y1 * X3, Y2 * X1})) {
        throw UserNotice(
            QStringLiteral("These data values cannot be used: two of the points have the "
                           "same values, or the values differ too little for their size. "
                           "Please check the values in the calibration grid."),
            kCalibrationErrorCaption, MsgIcon::Exclamation);
    }

    // C++ does not trap a division by zero, so test the divisor first. The
    // first division is that of a; the error names what it would have done.
    auto divide = [this, D](double n) {
        numerator = n;
        if (D == 0.0) {
            throw GrafeltoError(n == 0.0 ? kFloatInvalidOperation : kFloatDivisionByZero);
        }
        return n / D;
    };
    auto solveRow = [&](const std::array<double, 4>& p, double& first, double& second,
                        double& third) {
        const double P1 = p[1], P2 = p[2], P3 = p[3];
        first = -divide(Y2 * P3 - Y1 * P3 + Y1 * P2 + Y3 * P1 - Y2 * P1 - Y3 * P2);
        second = divide(-X2 * P1 - X1 * P3 + X3 * P1 + X1 * P2 + X2 * P3 - X3 * P2);
        third = divide(Y2 * X1 * P3 - Y3 * X1 * P2 - Y1 * X2 * P3 + Y1 * X3 * P2 + Y3 * X2 * P1 -
                       Y2 * X3 * P1);
    };
    double na = 0, nb = 0, nc = 0, nd = 0, ne = 0, nf = 0;
    solveRow(pixelX, na, nb, nc);
    solveRow(pixelY, nd, ne, nf);

    // Huge values overflow the products into infinities and NaNs, which an
    // equality test lets through; refuse anything that is not a number.
    const QString tooLargeOrSmall = QStringLiteral(
        "The calibration cannot be solved with these values: the numbers are too large or too "
        "small. Please check the values in the calibration grid.");
    const double w = ne * na - nd * nb;
    if (!allFinite({D, na, nb, nc, nd, ne, nf, w})) {
        throw UserNotice(tooLargeOrSmall, kCalibrationErrorCaption, MsgIcon::Exclamation);
    }
    // A map that sends two reference points to one pixel cannot be turned
    // back into data values: every pointer position would give nonsense.
    // Rounding rarely leaves w exactly zero there.
    if (negligible(w, {ne * na, nd * nb})) {
        throw UserNotice(
            QStringLiteral("These reference points cannot be used: two of them lie on the "
                           "same pixel, or all three lie almost on one line. Please place "
                           "the points apart from each other."),
            kCalibrationErrorCaption, MsgIcon::Exclamation);
    }
    const double newTheta = -std::asin(nd / std::sqrt(na * na + nd * nd));
    const double newPhi = std::acos(nb / std::sqrt(nb * nb + ne * ne)) - newTheta;
    if (!allFinite({newTheta, newPhi})) {
        throw UserNotice(tooLargeOrSmall, kCalibrationErrorCaption, MsgIcon::Exclamation);
    }

    a = na;
    b = nb;
    c = nc;
    d = nd;
    e = ne;
    f = nf;
    theta = newTheta;
    phi = newPhi;
    calibrated = true;
}

QString CalibrationModel::thetaCaption() const {
    return QStringLiteral("q = ") + angleText(theta);
}

QString CalibrationModel::phiCaption() const {
    return QStringLiteral("f = ") + angleText(phi);
}
