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

// The tolerance a curve starts with: two thirds of the distance from the
// curve's colour to the paper's, so that a pixel matches when the curve
// covers about a third of it or more. A one-pixel antialiased line shares
// its darkness between two rows wherever it falls between them, so a
// narrower bound would lose it there.
double defaultCurveTolerance(TColor curve, TColor paper);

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
    double tolerance = defaultCurveTolerance(clBlack, clWhite);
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

// What a click at pixel (x, y) of a curve picks. The colour is, of the
// pixels within `reach` pixels of the click, the one farthest from the paper,
// that is the most strongly coloured: a click on an antialiased edge, or
// beside a line in a view zoomed out (where one screen pixel spans several
// picture pixels and the reach grows with it), picks the line's own core
// colour rather than a blend with the paper. The paper is the per-channel
// median of the ring of pixels two beyond the reach (four at least).
// `onCurve` is false when nothing there stands out from the paper: a click
// on the paper picks no curve. Outside the picture: black on white.
struct CurvePick {
    TColor colour = clBlack;
    TColor paper = clWhite;
    bool onCurve = true;
};
// Less than this colour distance from the paper is no curve.
constexpr double kMinCurveContrast = 40.0;
CurvePick pickCurve(const QImage& picture, int x, int y, int reach = 2);

// The pixels of the picture whose colour lies within `tolerance` of
// `colour`: an 8-bit indexed image of the picture's size, index 1 where a
// pixel matches and 0 elsewhere, with a colour table of two entries (fully
// transparent, then `highlight`) so that it can be painted over the picture.
QImage curveMatchMask(const QImage& picture, TColor colour, double tolerance, QRgb highlight);
