#pragma once

#include <QImage>
#include <QPointF>

#include <vector>

#include "calibration/calibration_model.h"
#include "platform/types.h"
#include "platform/user_dialogs.h"

enum class PlotType;

// The colour distance used by curve extraction: the Euclidean distance of
// two colours in RGB, 0 (the same colour) to about 441 (black to white).
double colourDistance(TColor first, TColor second);

// The tolerance a curve starts with when nothing is known of its spread: a
// distance off the line of blends of its colour with the paper (see
// CurveColour), enough for the noise of a clean picture.
constexpr double kDefaultCurveTolerance = 24.0;
// The tolerances a pick measures lie between these: below the least, the
// rounding of a clean picture's blends would break thin lines where they
// cross a grid line; beyond the largest the colours of the grid and of
// other curves would pass.
constexpr double kMinMeasuredTolerance = 20.0;
constexpr double kMaxMeasuredTolerance = 60.0;

// The X values of an extraction, from `fromX` to `toX` inclusive (data
// values), evenly spaced in the plot's axis space: on a log X axis evenly in
// the logarithm. By step: on a linear X axis `step` is added each time; on a
// log X axis each X is the previous one times `step`, so a step of 10 gives
// one sample per decade. A range from high to low runs downwards. By count:
// `points` values with both ends included. Throws GrafeltoError with a
// message for the user when the values cannot be made (not finite, not
// positive on a log axis, a step that does not advance, fewer than 2 or more
// than kMaxCurveSamples values: each walks a line across the picture, so
// ten thousand take about a second on a 6000 x 4000 chart).
constexpr int kMaxCurveSamples = 10000;
std::vector<double> curveXValuesByStep(double fromX, double toX, double step, PlotType plotType);
std::vector<double> curveXValuesByCount(double fromX, double toX, int points, PlotType plotType);

// One extracted point: where the curve crosses the line of constant data X,
// as a fractional pixel position (pixel (i, j) has its centre at (i, j), the
// same coordinates the calibration clicks use), and its data values.
struct CurveSample {
    QPointF pixel;
    double dataX = 0.0;
    double dataY = 0.0;
    // Read from a vector path: the values are exact, not a pixel's.
    bool exact = false;
};

struct CurveExtraction {
    std::vector<CurveSample> samples;  // in the order of the X values given
    int skipped = 0;                   // X values where no point was taken
};

// Follows one curve of a picture by its colour. For each X value it walks
// the line of constant data X through the picture (slanted on a tilted
// chart), finds the runs of pixels whose colour lies within the tolerance,
// and takes the run that continues the curve from the previous sample (the
// start point for the first). The point is the centre of that run weighted
// by how much of each pixel the curve covers, estimated from the pixel's
// place between the curve colour and the local background, so antialiased
// edges count in part and the position is found to a fraction of a pixel.
// An X whose line misses the picture, meets no run near the curve, or meets
// more than one (the curve crosses another of its colour) is skipped.
//
// Tracking starts at the X value nearest to the start point and runs out
// from there to both ends, so the start point may lie anywhere on the curve.
class CurveExtractor final {
public:
    CurveExtractor(const QImage& picture, const MapCoefficients& coefficients, PlotType plotType);

    TColor colour = clBlack;
    TColor paper = clWhite;
    double tolerance = kDefaultCurveTolerance;
    QPointF start;  // a pixel on the curve, as clicked

    // `progress`, when given, hears how many X values are done and may stop
    // the extraction, which then returns what it found so far.
    CurveExtraction extract(const std::vector<double>& xValues,
                            WorkProgress* progress = nullptr) const;

private:
    QImage picture_;
    MapCoefficients k_;
    PlotType plotType_;
};

// What a click at pixel (x, y) of a curve picks. The click snaps to the
// nearest pixel within a few pixels (`reach` and three more: a view zoomed
// out spans several picture pixels with one screen pixel, and the reach grows
// with it) that stands out from the paper and is no part of a long straight
// line along a row or a column (a grid line, the frame): only when nothing
// else is near does a click pick such a line, and the pick says so. The
// colour is, of the snapped pixel and its neighbours, the one farthest from
// the paper, that is the line's own core colour rather than a blend with the
// paper; the paper is the per-channel median of the ring of pixels around
// them. The tolerance is measured from the curve's own pixels near the
// click: how far their colours lie off the blends of its colour with the
// paper (a clean picture's curve stays close to them, a JPEG's strays).
// Outside the picture: black on white.
struct CurvePick {
    enum class Kind { Curve, Paper, Frame, GridLine };
    TColor colour = clBlack;
    TColor paper = clWhite;
    Kind kind = Kind::Curve;
    double tolerance = kDefaultCurveTolerance;
    QPoint at;  // the pixel snapped to
    bool onCurve() const { return kind != Kind::Paper; }
};
// Less than this colour distance from the paper is no curve.
constexpr double kMinCurveContrast = 40.0;
CurvePick pickCurve(const QImage& picture, int x, int y, int reach = 2);

// The pixels of the picture that the curve of colour `colour` on `paper`
// covers by a third or more within `tolerance` (see CurveColour): an 8-bit
// indexed image of the picture's size, index 1 where a pixel matches and 0
// elsewhere, with a colour table of two entries (fully transparent, then
// `highlight`) so that it can be painted over the picture.
QImage curveMatchMask(const QImage& picture, TColor colour, TColor paper, double tolerance,
                      QRgb highlight);
