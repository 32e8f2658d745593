#include "analysis/curve_extractor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "calibration/plot_type.h"
#include "platform/errors.h"

namespace {

// A colour as three channels, so that blends and projections can be formed.
struct Rgb {
    float r = 0;
    float g = 0;
    float b = 0;
};

Rgb operator-(Rgb p, Rgb q) {
    return {p.r - q.r, p.g - q.g, p.b - q.b};
}
float dot(Rgb p, Rgb q) {
    return p.r * q.r + p.g * q.g + p.b * q.b;
}

Rgb fromTColor(TColor c) {
    return {float(colorRed(c)), float(colorGreen(c)), float(colorBlue(c))};
}
Rgb fromQRgb(QRgb c) {
    return {float(qRed(c)), float(qGreen(c)), float(qBlue(c))};
}

// Reads pixels straight from the picture's memory in the layouts pictures
// are held in (24-bit, 32-bit, 8-bit indexed), and through QImage::pixel for
// the rarer ones. Coordinates must lie inside the picture.
class PixelReader {
public:
    explicit PixelReader(const QImage& image)
        : image_(image), bits_(image.constBits()), stride_(image.bytesPerLine()),
          format_(image.format()), table_(image.colorTable()) {}

    QRgb at(int x, int y) const {
        const uchar* line = bits_ + stride_ * y;
        switch (format_) {
        case QImage::Format_BGR888: {
            const uchar* p = line + 3 * x;
            return qRgb(p[2], p[1], p[0]);
        }
        case QImage::Format_RGB888: {
            const uchar* p = line + 3 * x;
            return qRgb(p[0], p[1], p[2]);
        }
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
            return reinterpret_cast<const QRgb*>(line)[x];
        case QImage::Format_Indexed8: {
            const uchar index = line[x];
            return index < table_.size() ? table_[index] : 0;
        }
        default:
            return image_.pixel(x, y);
        }
    }

private:
    const QImage& image_;
    const uchar* bits_;
    qsizetype stride_;
    QImage::Format format_;
    QList<QRgb> table_;
};

// The picture, read at fractional positions with pixel centres on whole
// coordinates.
class Sampler {
public:
    explicit Sampler(const QImage& image) : reader_(image), w_(image.width()), h_(image.height()) {}

    // The pixel nearest to (x, y), which must lie within half a pixel of the
    // picture.
    QRgb nearest(double x, double y) const {
        const int i = std::clamp(int(std::floor(x + 0.5)), 0, w_ - 1);
        const int j = std::clamp(int(std::floor(y + 0.5)), 0, h_ - 1);
        return reader_.at(i, j);
    }

    // The colour at (x, y), bilinear between the four nearest pixel centres;
    // at the picture's edge the edge pixels stand for their missing
    // neighbours.
    Rgb bilinear(double x, double y) const {
        const double fx = std::floor(x);
        const double fy = std::floor(y);
        const float tx = float(x - fx);
        const float ty = float(y - fy);
        const int i0 = std::clamp(int(fx), 0, w_ - 1);
        const int j0 = std::clamp(int(fy), 0, h_ - 1);
        const int i1 = std::clamp(int(fx) + 1, 0, w_ - 1);
        const int j1 = std::clamp(int(fy) + 1, 0, h_ - 1);
        const Rgb p00 = fromQRgb(reader_.at(i0, j0));
        const Rgb p10 = fromQRgb(reader_.at(i1, j0));
        const Rgb p01 = fromQRgb(reader_.at(i0, j1));
        const Rgb p11 = fromQRgb(reader_.at(i1, j1));
        const auto mix = [&](float q00, float q10, float q01, float q11) {
            const float top = q00 + (q10 - q00) * tx;
            const float bottom = q01 + (q11 - q01) * tx;
            return top + (bottom - top) * ty;
        };
        return {mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g),
                mix(p00.b, p10.b, p01.b, p11.b)};
    }

    int width() const { return w_; }
    int height() const { return h_; }

private:
    PixelReader reader_;
    int w_;
    int h_;
};

int squaredDistance(QRgb p, TColor c) {
    const int dr = qRed(p) - colorRed(c);
    const int dg = qGreen(p) - colorGreen(c);
    const int db = qBlue(p) - colorBlue(c);
    return dr * dr + dg * dg + db * db;
}

// The tolerance as a bound on the squared distance, so that matching needs
// no square root. A negative or NaN tolerance matches nothing.
int squaredTolerance(double tolerance) {
    if (!(tolerance >= 0.0)) {
        return -1;
    }
    const double t = std::min(tolerance, 1000.0);
    return int(std::floor(t * t));
}

// A run of matching samples along one line, in pixels along the line.
struct Run {
    double from = 0.0;
    double to = 0.0;
    double length() const { return to - from; }
    // How far t lies from the run: 0 inside it.
    double distanceTo(double t) const { return t < from ? from - t : (t > to ? t - to : 0.0); }
};

// The last points accepted along a curve, for predicting the next. The
// direction comes from points a few X apart, so that the few doubtful
// points where the curve meets another one cannot turn it.
struct Track {
    struct Point {
        int index = 0;           // of the X value
        double t = 0.0;          // position along that X's line, pixels
        double thickness = 0.0;  // of the curve there, across it
    };
    static constexpr int kBaseline = 4;
    std::vector<Point> points;  // the latest last, at most kBaseline + 1

    bool empty() const { return points.empty(); }
    const Point& last() const { return points.back(); }
    void add(const Point& p) {
        points.push_back(p);
        if (points.size() > std::size_t(kBaseline) + 1) {
            points.erase(points.begin());
        }
    }
    // Change of t per X index, when two points are known.
    std::optional<double> slope() const {
        if (points.size() < 2) {
            return std::nullopt;
        }
        const Point& a = points.front();
        const Point& b = points.back();
        return (b.t - a.t) / double(b.index - a.index);
    }
    // Change of t per X index between the last two points.
    std::optional<double> lastSlope() const {
        if (points.size() < 2) {
            return std::nullopt;
        }
        const Point& a = points[points.size() - 2];
        const Point& b = points.back();
        return (b.t - a.t) / double(b.index - a.index);
    }
    // The curve's thickness as known so far. A curve keeps its thickness,
    // so it follows the points slowly, and only points not much thicker
    // than it: those beside another curve must not widen it.
    double thickness = 0.0;
    void learnThickness(double value) {
        if (thickness <= 0.0) {
            thickness = value;
        } else if (value < 1.2 * thickness) {
            thickness += 0.2 * (value - thickness);
        }
    }
};

// Beyond the ends of a run the curve's antialiased edge still colours the
// paper in part; the weighted centre looks this far beyond each end.
constexpr double kEdgeMargin = 2.0;
// Steps of the weighted centre along the line, in pixels.
constexpr double kFineStep = 0.25;
// Runs of matching samples separated by this few misses are one run: noise
// in a compressed picture can leave a hole in a thick line.
constexpr int kMaxHole = 2;
// How far from the predicted place a run may lie and still continue the
// curve, in pixels, before any allowance for the distance travelled.
constexpr double kGate = 6.0;
// How much the curve may bend between two samples: its slope, in pixels
// along the line per pixel between lines, may change by this much.
constexpr double kMaxBend = 1.0;
// The steepest curve, in pixels along the line per pixel between lines,
// that tracking follows from a single point (before it knows the slope).
constexpr double kMaxSteepness = 4.0;

// How much thicker than the curve a run may be (in proportion, and in pixels
// for the unevenness of thin lines). Where two curves run together it is
// nearly twice as thick.
constexpr double kMaxThicknessGrowth = 1.35;
constexpr double kThicknessSlack = 0.3;

class LineTracer {
public:
    LineTracer(const Sampler& sampler, TColor colour, double tolerance)
        : sampler_(sampler), colour_(colour), tolerance2_(squaredTolerance(tolerance)),
          curve_(fromTColor(colour)) {}

    // The line origin + t·dir (dir a unit vector), clipped to the picture
    // (pixel centres on whole numbers, so the picture spans −0.5 to size −
    // 0.5). False when it misses the picture.
    static bool clip(QPointF origin, QPointF dir, int width, int height, double& t0, double& t1) {
        t0 = -1e300;
        t1 = 1e300;
        const std::array<double, 2> o = {origin.x(), origin.y()};
        const std::array<double, 2> d = {dir.x(), dir.y()};
        const std::array<double, 2> hi = {width - 0.5, height - 0.5};
        for (std::size_t axis = 0; axis < 2; ++axis) {
            if (std::abs(d[axis]) < 1e-12) {
                if (o[axis] < -0.5 || o[axis] > hi[axis]) {
                    return false;
                }
                continue;
            }
            double a = (-0.5 - o[axis]) / d[axis];
            double b = (hi[axis] - o[axis]) / d[axis];
            if (a > b) {
                std::swap(a, b);
            }
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
        }
        // Stay a hair inside, so that rounding never steps off the picture.
        t0 += 1e-9;
        t1 -= 1e-9;
        return t0 <= t1;
    }

    // The runs of matching pixels along the clipped line from t0 to t1,
    // visiting one pixel per row or column (whichever the line crosses
    // faster), at the positions anchor + k steps: a part of a line is read
    // at the very positions the whole line is.
    std::vector<Run> runs(QPointF origin, QPointF dir, double t0, double t1,
                          double anchor) const {
        std::vector<Run> out;
        const double step = 1.0 / std::max(std::abs(dir.x()), std::abs(dir.y()));
        const double first = anchor + std::ceil((t0 - anchor) / step - 1e-9) * step;
        const auto count = std::int64_t(std::floor((t1 - first) / step + 1e-9)) + 1;
        std::int64_t misses = kMaxHole + 1;
        for (std::int64_t i = 0; i < count; ++i) {
            const double t = first + double(i) * step;
            const QRgb p = sampler_.nearest(origin.x() + t * dir.x(), origin.y() + t * dir.y());
            if (squaredDistance(p, colour_) <= tolerance2_) {
                if (misses > kMaxHole || out.empty()) {
                    out.push_back({t, t});
                } else {
                    out.back().to = t;
                }
                misses = 0;
            } else {
                ++misses;
            }
        }
        return out;
    }

    struct Centre {
        double t = 0.0;     // along the line
        double mass = 0.0;  // the sum of the weights, in pixels along the line
    };

    // The weighted centre of `run` along the line, or nothing when its
    // background cannot be told from the curve. `lo` and `hi` bound the
    // window (halfway to the neighbouring runs, and the picture).
    std::optional<Centre> centre(QPointF origin, QPointF dir, const Run& run, double lo,
                                 double hi) const {
        const double from = std::max(lo, run.from - kEdgeMargin);
        const double to = std::min(hi, run.to + kEdgeMargin);
        const auto at = [&](double t) {
            return sampler_.bilinear(origin.x() + t * dir.x(), origin.y() + t * dir.y());
        };
        // The paper: the line's colour just beyond the window on each side,
        // where it is not another run or off the picture.
        Rgb paper{};
        int paperSamples = 0;
        for (double t : {run.from - kEdgeMargin - 1.0, run.from - kEdgeMargin - 2.0,
                         run.to + kEdgeMargin + 1.0, run.to + kEdgeMargin + 2.0}) {
            if (t >= lo && t <= hi) {
                const Rgb p = at(t);
                paper = {paper.r + p.r, paper.g + p.g, paper.b + p.b};
                ++paperSamples;
            }
        }
        if (paperSamples == 0) {
            paper = {255, 255, 255};
        } else {
            const auto n = float(paperSamples);
            paper = {paper.r / n, paper.g / n, paper.b / n};
        }
        const Rgb span = curve_ - paper;
        const float span2 = dot(span, span);
        if (span2 < 1.0f) {
            return std::nullopt;
        }
        // Each position weighs as much as the curve covers it: the share of
        // the curve colour in its blend with the paper.
        double sumWeight = 0.0;
        double sumT = 0.0;
        const auto steps = std::int64_t(std::floor((to - from) / kFineStep));
        for (std::int64_t i = 0; i <= steps; ++i) {
            const double t = from + double(i) * kFineStep;
            const float weight = std::clamp(dot(at(t) - paper, span) / span2, 0.0f, 1.0f);
            sumWeight += weight;
            sumT += weight * t;
        }
        if (sumWeight <= 0.0) {
            return std::nullopt;
        }
        return Centre{sumT / sumWeight, sumWeight * kFineStep};
    }

private:
    const Sampler& sampler_;
    TColor colour_;
    int tolerance2_;
    Rgb curve_;
};

double toAxis(double value, bool logarithmic) {
    return logarithmic ? std::log(value) : value;
}
double fromAxis(double value, bool logarithmic) {
    return logarithmic ? std::exp(value) : value;
}

void checkRange(double fromX, double toX, PlotType plotType) {
    if (!std::isfinite(fromX) || !std::isfinite(toX)) {
        throw GrafeltoError(QStringLiteral("From X and To X must be numbers."));
    }
    if (logX(plotType) && (fromX <= 0.0 || toX <= 0.0)) {
        throw GrafeltoError(QStringLiteral("From X and To X must be positive on a log X axis."));
    }
    if (fromX == toX) {
        throw GrafeltoError(QStringLiteral("From X and To X must differ."));
    }
}

// The squared difference of each channel value from the curve's, per
// channel, so that matching a pixel takes three look-ups and no products.
struct SquaredDifferences {
    std::array<std::array<int, 256>, 3> byChannel{};  // red, green, blue

    SquaredDifferences(int red, int green, int blue) {
        const std::array<int, 3> curve{red, green, blue};
        for (std::size_t ch = 0; ch < 3; ++ch) {
            for (int v = 0; v < 256; ++v) {
                const int d = v - curve[ch];
                byChannel[ch][std::size_t(v)] = d * d;
            }
        }
    }
};

// One row of a 24-bit picture (bytes blue, green, red) into the mask.
void maskRow24(const uchar* in, uchar* out, int width, const SquaredDifferences& sq, int limit) {
    const std::array<int, 256>& red = sq.byChannel[0];
    const std::array<int, 256>& green = sq.byChannel[1];
    const std::array<int, 256>& blue = sq.byChannel[2];
    for (int x = 0; x < width; ++x) {
        const uchar* p = in + 3 * x;
        out[x] = uchar(blue[p[0]] + green[p[1]] + red[p[2]] <= limit);
    }
}

const QString kTooMany = QStringLiteral("At most %1 X values can be extracted at once.");

}  // namespace

double colourDistance(TColor first, TColor second) {
    const int dr = colorRed(first) - colorRed(second);
    const int dg = colorGreen(first) - colorGreen(second);
    const int db = colorBlue(first) - colorBlue(second);
    return std::sqrt(double(dr * dr + dg * dg + db * db));
}

std::vector<double> curveXValuesByStep(double fromX, double toX, double step, PlotType plotType) {
    checkRange(fromX, toX, plotType);
    const bool lx = logX(plotType);
    if (!std::isfinite(step) || (lx ? step <= 1.0 : step <= 0.0)) {
        throw GrafeltoError(
            lx ? QStringLiteral("On a log X axis Step X is a factor and must be greater than 1.")
               : QStringLiteral("Step X must be greater than 0."));
    }
    const double from = toAxis(fromX, lx);
    const double to = toAxis(toX, lx);
    const double delta = toAxis(step, lx);
    // A little slack, so that a range that is a whole number of steps ends
    // exactly on To X despite rounding.
    const double intervals = std::floor(std::abs(to - from) / delta * (1.0 + 1e-12) + 1e-9);
    if (!(intervals + 1.0 <= kMaxCurveSamples)) {
        throw GrafeltoError(kTooMany.arg(kMaxCurveSamples));
    }
    const double direction = to > from ? 1.0 : -1.0;
    std::vector<double> out;
    for (int i = 0; i <= int(intervals); ++i) {
        out.push_back(fromAxis(from + direction * delta * i, lx));
    }
    if (out.size() < 2) {
        throw GrafeltoError(QStringLiteral("Step X is larger than the range from From X to To X."));
    }
    return out;
}

std::vector<double> curveXValuesByCount(double fromX, double toX, int points, PlotType plotType) {
    checkRange(fromX, toX, plotType);
    if (points < 2) {
        throw GrafeltoError(QStringLiteral("Points must be at least 2."));
    }
    if (points > kMaxCurveSamples) {
        throw GrafeltoError(kTooMany.arg(kMaxCurveSamples));
    }
    const bool lx = logX(plotType);
    const double from = toAxis(fromX, lx);
    const double to = toAxis(toX, lx);
    std::vector<double> out;
    out.reserve(std::size_t(points));
    for (int i = 0; i < points; ++i) {
        // Both ends exactly as given, the rest evenly between them.
        const double u = i == points - 1 ? to : from + (to - from) * i / (points - 1);
        out.push_back(i == 0 ? fromX : (i == points - 1 ? toX : fromAxis(u, lx)));
    }
    return out;
}

CurveExtractor::CurveExtractor(const QImage& picture, const MapCoefficients& coefficients,
                               PlotType plotType)
    : picture_(picture), k_(coefficients), plotType_(plotType) {}

CurveExtraction CurveExtractor::extract(const std::vector<double>& xValues,
                                        WorkProgress* progress) const {
    CurveExtraction result;
    const std::size_t n = xValues.size();
    if (n == 0) {
        return result;
    }
    const double a = k_[0], b = k_[1], c = k_[2], d = k_[3], e = k_[4], f = k_[5];
    const double speed = std::hypot(b, e);  // pixels per unit of axis Y
    if (picture_.isNull() || !(speed > 0.0) || !std::isfinite(speed)) {
        result.skipped = int(n);
        return result;
    }
    const QPointF dir(b / speed, e / speed);
    const bool lx = logX(plotType_);
    const bool ly = logY(plotType_);

    struct Line {
        bool valid = false;
        QPointF origin;  // the pixel of axis Y 0 on this X's line
        double t0 = 0.0;
        double t1 = 0.0;
    };
    std::vector<Line> lines(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = xValues[i];
        if (!std::isfinite(x) || (lx && x <= 0.0)) {
            continue;
        }
        const double u = toAxis(x, lx);
        Line& line = lines[i];
        line.origin = QPointF(a * u + c, d * u + f);
        line.valid = std::isfinite(line.origin.x()) && std::isfinite(line.origin.y()) &&
                     LineTracer::clip(line.origin, dir, picture_.width(), picture_.height(),
                                      line.t0, line.t1);
    }

    const Sampler sampler(picture_);
    const LineTracer tracer(sampler, colour, tolerance);
    std::vector<std::optional<double>> found(n);  // position along each line
    std::vector<double> thicknesses(n);

    // The X value nearest to the start point, measured across the lines.
    const QPointF normal(-dir.y(), dir.x());
    const auto across = [&](QPointF p) { return p.x() * normal.x() + p.y() * normal.y(); };
    std::size_t first = 0;
    double firstGap = 1e300;
    for (std::size_t i = 0; i < n; ++i) {
        if (lines[i].valid) {
            const double gap = std::abs(across(lines[i].origin) - across(start));
            if (gap < firstGap) {
                firstGap = gap;
                first = i;
            }
        }
    }
    // Pixels between neighbouring lines, for the allowance of steep curves.
    double spacing = 0.0;
    if (n > 1) {
        const double u0 = toAxis(xValues[0], lx);
        const double u1 = toAxis(xValues[1], lx);
        spacing = std::abs(across(QPointF(a * u1, d * u1)) - across(QPointF(a * u0, d * u0)));
        // X values that are not numbers (or not positive on a log axis) are
        // skipped; they must not turn every allowance into NaN, which would
        // let any run through.
        if (!std::isfinite(spacing)) {
            spacing = 0.0;
        }
    }

    const auto trace = [&](std::size_t i, Track& track) {
        const Line& line = lines[i];
        if (!line.valid) {
            return;
        }
        double predicted = 0.0;
        double gate = kGate;
        if (track.empty()) {
            predicted =
                (start.x() - line.origin.x()) * dir.x() + (start.y() - line.origin.y()) * dir.y();
            gate += kMaxSteepness * std::abs(across(line.origin) - across(start));
        } else {
            const double signedSteps = double(int(i) - track.last().index);
            const double steps = std::abs(signedSteps);
            if (const std::optional<double> slope = track.slope()) {
                predicted = track.last().t + *slope * signedSteps;
                gate += 0.5 * std::abs(*slope) * steps + kMaxBend * spacing * steps;
            } else {
                predicted = track.last().t;
                gate += kMaxSteepness * spacing * steps;
            }
        }
        // Only the part of the line near the prediction is looked at, so
        // that an X costs what the curve near the track costs, not what the
        // whole line across the picture does. A run that reaches the edge
        // of that part is followed until it ends.
        constexpr double kPad = kEdgeMargin + kMaxHole + 4.0;
        double w0 = std::max(line.t0, predicted - gate - kPad);
        double w1 = std::min(line.t1, predicted + gate + kPad);
        if (w0 > w1) {
            return;
        }
        std::vector<Run> runs = tracer.runs(line.origin, dir, w0, w1, line.t0);
        for (double grow = kPad; !runs.empty(); grow *= 2.0) {
            const bool openLow = w0 > line.t0 && runs.front().from <= w0 + 1.0;
            const bool openHigh = w1 < line.t1 && runs.back().to >= w1 - 1.0;
            if (!openLow && !openHigh) {
                break;
            }
            if (openLow) {
                w0 = std::max(line.t0, w0 - grow);
            }
            if (openHigh) {
                w1 = std::min(line.t1, w1 + grow);
            }
            runs = tracer.runs(line.origin, dir, w0, w1, line.t0);
        }
        std::size_t best = runs.size();
        std::size_t second = runs.size();
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const double dist = runs[r].distanceTo(predicted);
            if (best == runs.size() || dist < runs[best].distanceTo(predicted)) {
                second = best;
                best = r;
            } else if (second == runs.size() || dist < runs[second].distanceTo(predicted)) {
                second = r;
            }
        }
        if (best == runs.size()) {
            return;
        }
        const double bestDist = runs[best].distanceTo(predicted);
        if (bestDist > gate) {
            return;
        }
        // Another run about as near: the curve meets another of its colour.
        if (second != runs.size()) {
            const double secondDist = runs[second].distanceTo(predicted);
            if (secondDist <= gate && secondDist < 2.0 * bestDist + 4.0) {
                return;
            }
        }
        double lo = w0;
        double hi = w1;
        if (best > 0) {
            lo = std::max(lo, 0.5 * (runs[best - 1].to + runs[best].from));
        }
        if (best + 1 < runs.size()) {
            hi = std::min(hi, 0.5 * (runs[best].to + runs[best + 1].from));
        }
        const std::optional<LineTracer::Centre> centre =
            tracer.centre(line.origin, dir, runs[best], lo, hi);
        if (!centre) {
            return;
        }
        // Much more of the colour than a moment ago: the curve runs into
        // another one, and the centre would lie between the two.
        // The weight along the line is the curve's thickness stretched by
        // the angle at which the curve crosses the line.
        double thickness = centre->mass;
        if (!track.empty() && spacing > 0.0) {
            // The slope the curve came with: a centre pulled aside by another
            // curve must not make its own run look thin.
            const double perIndex = track.lastSlope().value_or((centre->t - track.last().t) /
                                                               double(int(i) - track.last().index));
            const double rise = perIndex / spacing;
            thickness /= std::sqrt(1.0 + rise * rise);
            if (thickness > kMaxThicknessGrowth * track.thickness + kThicknessSlack) {
                return;
            }
        }
        found[i] = centre->t;
        thicknesses[i] = thickness;
        track.add({int(i), centre->t, thickness});
        track.learnThickness(thickness);
    };

    // Progress in steps of X values done, and a stop when asked.
    std::int64_t done = 0;
    const auto stopped = [&] {
        if (progress == nullptr || (++done & 63) != 0) {
            return false;
        }
        progress->setProgress(done, std::int64_t(n));
        return progress->cancelled();
    };
    bool cancelled = false;
    Track forward;
    for (std::size_t i = first; i < n && !cancelled; ++i) {
        trace(i, forward);
        cancelled = stopped();
    }
    // Backwards from the start, beginning with the first points the forward
    // pass took.
    Track backward;
    for (std::size_t i = first; i < n && i <= first + std::size_t(Track::kBaseline); ++i) {
        if (found[i]) {
            backward.points.insert(backward.points.begin(), {int(i), *found[i], thicknesses[i]});
        }
    }
    for (auto p = backward.points.rbegin(); p != backward.points.rend(); ++p) {
        backward.learnThickness(p->thickness);
    }
    for (std::size_t i = first; i-- > 0 && !cancelled;) {
        trace(i, backward);
        cancelled = stopped();
    }

    for (std::size_t i = 0; i < n; ++i) {
        if (!found[i]) {
            ++result.skipped;
            continue;
        }
        const double t = *found[i];
        const QPointF pixel = lines[i].origin + t * dir;
        const double y = fromAxis(t / speed, ly);
        if (!std::isfinite(y)) {
            ++result.skipped;
            continue;
        }
        result.samples.push_back({pixel, xValues[i], y});
    }
    return result;
}

double defaultCurveTolerance(TColor curve, TColor paper) {
    return 2.0 / 3.0 * colourDistance(curve, paper);
}

CurvePick pickCurve(const QImage& picture, int x, int y, int reach) {
    reach = std::clamp(reach, 0, 64);
    if (picture.isNull() || x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) {
        return {};
    }
    const PixelReader reader(picture);
    const auto inside = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < picture.width() && j < picture.height();
    };
    std::array<std::vector<int>, 3> ring;
    const int kRing = std::max(4, reach + 2);
    for (int j = y - kRing; j <= y + kRing; ++j) {
        for (int i = x - kRing; i <= x + kRing; ++i) {
            if (std::max(std::abs(i - x), std::abs(j - y)) == kRing && inside(i, j)) {
                const QRgb p = reader.at(i, j);
                ring[0].push_back(qRed(p));
                ring[1].push_back(qGreen(p));
                ring[2].push_back(qBlue(p));
            }
        }
    }
    std::array<int, 3> paper{255, 255, 255};
    for (std::size_t ch = 0; ch < 3; ++ch) {
        std::vector<int>& v = ring[ch];
        if (!v.empty()) {
            std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
            paper[ch] = v[v.size() / 2];
        }
    }
    const TColor background = makeColor(paper[0], paper[1], paper[2]);
    TColor best = 0;
    int bestDistance = -1;
    for (int j = y - reach; j <= y + reach; ++j) {
        for (int i = x - reach; i <= x + reach; ++i) {
            if (inside(i, j)) {
                const QRgb p = reader.at(i, j);
                const int dist = squaredDistance(p, background);
                if (dist > bestDistance) {
                    bestDistance = dist;
                    best = makeColor(qRed(p), qGreen(p), qBlue(p));
                }
            }
        }
    }
    return {best, background, colourDistance(best, background) >= kMinCurveContrast};
}

QImage curveMatchMask(const QImage& picture, TColor colour, double tolerance, QRgb highlight) {
    QImage mask(picture.size(), QImage::Format_Indexed8);
    if (mask.isNull()) {
        if (!picture.isNull()) {
            throw GrafeltoError(
                QStringLiteral("Not enough memory to highlight the matching pixels."));
        }
        return mask;
    }
    mask.setColorTable({qRgba(0, 0, 0, 0), highlight});
    const int limit = squaredTolerance(tolerance);
    const int r = colorRed(colour);
    const int g = colorGreen(colour);
    const int bl = colorBlue(colour);
    const int w = picture.width();
    // By value: the mask is written through uchar pointers, which may alias
    // anything, so captured references would be read again for every pixel.
    const auto near = [r, g, bl, limit](int pr, int pg, int pb) {
        const int dr = pr - r;
        const int dg = pg - g;
        const int db = pb - bl;
        return uchar(dr * dr + dg * dg + db * db <= limit);
    };
    const QImage::Format format = picture.format();
    const SquaredDifferences squares(r, g, bl);
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono) {
        // Decide once per palette entry.
        const QList<QRgb> table = picture.colorTable();
        std::array<uchar, 256> byIndex{};
        for (qsizetype i = 0; i < table.size() && i < 256; ++i) {
            byIndex[std::size_t(i)] = near(qRed(table[i]), qGreen(table[i]), qBlue(table[i]));
        }
        const QImage indexed = format == QImage::Format_Mono
                                   ? picture.convertToFormat(QImage::Format_Indexed8, table)
                                   : picture;
        for (int y = 0; y < picture.height(); ++y) {
            const uchar* in = indexed.constScanLine(y);
            uchar* out = mask.scanLine(y);
            for (int x = 0; x < w; ++x) {
                out[x] = byIndex[in[x]];
            }
        }
        return mask;
    }
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* in = picture.constScanLine(y);
        uchar* out = mask.scanLine(y);
        if (format == QImage::Format_BGR888) {
            maskRow24(in, out, w, squares, limit);
        } else if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32) {
            const auto* px = reinterpret_cast<const QRgb*>(in);
            const std::array<int, 256>& red = squares.byChannel[0];
            const std::array<int, 256>& green = squares.byChannel[1];
            const std::array<int, 256>& blue = squares.byChannel[2];
            for (int x = 0; x < w; ++x) {
                const QRgb p = px[x];
                out[x] = uchar(red[qRed(p)] + green[qGreen(p)] + blue[qBlue(p)] <= limit);
            }
        } else {
            for (int x = 0; x < w; ++x) {
                const QRgb p = picture.pixel(x, y);
                out[x] = near(qRed(p), qGreen(p), qBlue(p));
            }
        }
    }
    return mask;
}
