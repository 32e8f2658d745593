#include "analysis/curve_extractor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "analysis/curve_colour.h"
#include "analysis/pixel_reader.h"
#include "calibration/plot_type.h"
#include "platform/errors.h"

namespace {

// Where the picture has long straight lines along its rows or columns (grid
// lines, the frame), found line by line as they are asked for, with their
// colour. A row counts when ink (pixels that stand out from the paper) lies
// spread along all of it, at least a tenth of the pixels of each third of
// the row, and at least twice as densely as two rows away: a dotted grid
// line counts, a curve lying flat over part of the plot or a band of dense
// data does not.
//
// Where a curve runs along part of such a line, its pixels are told apart
// from the line's own by `isCurve`: the line's colour is the median of the
// rest of its ink, and the share of its ink that is the curve's is told
// too. Per channel, the median of two colours mixed would be neither.
class InkLines {
public:
    struct Line {
        QRgb colour = 0;
        float curveShare = 0.0f;  // of its ink
    };

    // Without `isCurve`, all ink is the line's.
    InkLines(const PixelReader& reader, int width, int height, TColor paper,
             std::function<bool(QRgb)> isCurve = {})
        : reader_(reader), width_(width), height_(height), paper_(paper),
          isCurve_(std::move(isCurve)), rows_(std::size_t(height)), columns_(std::size_t(width)) {}

    // The line on row y, or column x.
    std::optional<Line> line(bool horizontal, int at) const {
        Density& here = density(horizontal, at);
        if (!here.decided) {
            here.decided = true;
            here.line = isLine(horizontal, at, here);
        }
        return here.line ? std::optional<Line>(Line{here.colour, here.curveShare})
                         : std::nullopt;
    }

private:
    // Ink: this far from the paper in colour.
    static constexpr double kInk = kMinCurveContrast / 2;

    struct Density {
        bool measured = false;
        bool decided = false;
        bool line = false;
        std::array<float, 3> thirds{};  // share of ink in each third
        QRgb colour = 0;                // the median colour of the ink not the curve's
        float curveShare = 0.0f;        // the share of the ink that is the curve's
    };

    bool isLine(bool horizontal, int at, const Density& here) const {
        const int count = horizontal ? height_ : width_;
        for (std::size_t third = 0; third < 3; ++third) {
            if (here.thirds[third] < 0.1f) {
                return false;
            }
            for (const int beside : {at - 2, at + 2}) {
                if (beside >= 0 && beside < count &&
                    density(horizontal, beside).thirds[third] * 2.0f > here.thirds[third]) {
                    return false;
                }
            }
        }
        return true;
    }

    Density& density(bool horizontal, int at) const {
        Density& d = (horizontal ? rows_ : columns_)[std::size_t(at)];
        if (!d.measured) {
            d.measured = true;
            measure(horizontal, at, d);
        }
        return d;
    }

    void measure(bool horizontal, int at, Density& out) const {
        const int length = horizontal ? width_ : height_;
        // About 500 pixels of the line, at a step that is odd and no multiple
        // of three, so that dots of a short period are met in every phase.
        int step = std::max(1, length / 512) | 1;
        if (step > 1 && step % 3 == 0) {
            step += 2;
        }
        std::array<int, 3> seen{};
        std::array<int, 3> inked{};
        std::array<std::vector<int>, 3> channels;
        std::array<std::vector<int>, 3> curve;  // the same for the curve's ink
        for (int k = 0; k < length; k += step) {
            const QRgb p = horizontal ? reader_.at(k, at) : reader_.at(at, k);
            const auto third = std::size_t(std::min(2, 3 * k / length));
            ++seen[third];
            const int dr = qRed(p) - colorRed(paper_);
            const int dg = qGreen(p) - colorGreen(paper_);
            const int db = qBlue(p) - colorBlue(paper_);
            if (double(dr * dr + dg * dg + db * db) >= kInk * kInk) {
                ++inked[third];
                auto& into = isCurve_ && isCurve_(p) ? curve : channels;
                into[0].push_back(qRed(p));
                into[1].push_back(qGreen(p));
                into[2].push_back(qBlue(p));
            }
        }
        for (std::size_t third = 0; third < 3; ++third) {
            out.thirds[third] = seen[third] > 0 ? float(inked[third]) / float(seen[third]) : 0.0f;
        }
        const std::size_t all = channels[0].size() + curve[0].size();
        if (all == 0) {
            return;
        }
        out.curveShare = float(curve[0].size()) / float(all);
        if (channels[0].empty()) {
            channels = std::move(curve);  // all of it the curve's: its colour
        }
        std::array<int, 3> median{};
        for (std::size_t ch = 0; ch < 3; ++ch) {
            std::vector<int>& v = channels[ch];
            std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
            median[ch] = v[v.size() / 2];
        }
        out.colour = qRgb(median[0], median[1], median[2]);
    }

    const PixelReader& reader_;
    int width_;
    int height_;
    TColor paper_;
    std::function<bool(QRgb)> isCurve_;
    mutable std::vector<Density> rows_;
    mutable std::vector<Density> columns_;
};

// The lines the tracking of one curve sets aside: those of InkLines, but
// never a line of the curve's own colour, nor the rows and columns through
// the clicked point and next to it: the curve itself may be such a line.
class LineStructures {
public:
    LineStructures(const PixelReader& reader, int width, int height, const CurveColour& colour,
                   QPoint start)
        : colour_(colour),
          lines_(reader, width, height, colour.paper(),
                 [this](QRgb p) { return colour_.coverage(p) >= curvePixel(); }),
          start_(start) {}

    // The structure's colour on row y (column x), when there is one.
    std::optional<QRgb> row(int y) const { return look(true, y); }
    std::optional<QRgb> column(int x) const { return look(false, x); }

private:
    // Rows and columns this near the click belong to the curve the user
    // clicked, however straight and long it runs.
    static constexpr int kNearStart = 3;

    std::optional<QRgb> look(bool horizontal, int at) const {
        const int near = horizontal ? start_.y() : start_.x();
        if (std::abs(at - near) <= kNearStart) {
            return std::nullopt;
        }
        const std::optional<InkLines::Line> line = lines_.line(horizontal, at);
        if (!line || line->curveShare >= kOwnShare) {
            return std::nullopt;
        }
        return line->colour;
    }

    // A pixel of a line the curve covers by this much is the curve's; a
    // colour curve's hue tells even its faded pixels from a grey line's.
    float curvePixel() const { return colour_.colourful() ? 0.35f : 0.9f; }
    // A line whose ink is this much the curve's colour is the curve's own:
    // the curve runs along it, or is it.
    static constexpr float kOwnShare = 0.5f;

    // The colour first: the lines ask it.
    const CurveColour& colour_;
    InkLines lines_;
    QPoint start_;
};

// How much of each pixel the curve covers, and at fractional positions (pixel
// centres on whole coordinates) the coverage interpolated between the four
// nearest pixels. On a grid line or the frame the line's colour is the
// background the curve is judged against, so the line's own pixels count for
// nothing and the curve's pixels across it still count.
class CoverageField {
public:
    CoverageField(const QImage& image, const CurveColour& colour, QPoint start)
        : reader_(image), w_(image.width()), h_(image.height()), colour_(colour),
          structures_(reader_, w_, h_, colour, start), paperRed_(colorRed(colour.paper())),
          paperGreen_(colorGreen(colour.paper())), paperBlue_(colorBlue(colour.paper())) {}

    float at(int i, int j) const {
        const QRgb p = reader_.at(i, j);
        // Near the paper's colour a pixel is the paper or a faint edge of the
        // curve, whatever line its row holds: no need to look for one.
        if (fromPaper(p) < kFaint * kFaint) {
            return colour_.coverage(p);
        }
        const std::optional<QRgb> row = structures_.row(j);
        const std::optional<QRgb> column = structures_.column(i);
        if (!row && !column) {
            return faded_ ? std::max(colour_.coverage(p), colour_.fadedCoverage(p))
                          : colour_.coverage(p);
        }
        float c = 1.0f;
        if (row) {
            c = std::min(c, colour_.coverageOnLine(p, *row));
        }
        if (column && c > 0.0f) {
            c = std::min(c, colour_.coverageOnLine(p, *column));
        }
        return c;
    }

    // The pixel nearest to (x, y), which must lie within half a pixel of the
    // picture.
    float nearest(double x, double y) const {
        return at(std::clamp(int(std::floor(x + 0.5)), 0, w_ - 1),
                  std::clamp(int(std::floor(y + 0.5)), 0, h_ - 1));
    }

    // Bilinear between the four nearest pixel centres; at the picture's edge
    // the edge pixels stand for their missing neighbours.
    float bilinear(double x, double y) const {
        const double fx = std::floor(x);
        const double fy = std::floor(y);
        const auto tx = float(x - fx);
        const auto ty = float(y - fy);
        const int i0 = std::clamp(int(fx), 0, w_ - 1);
        const int j0 = std::clamp(int(fy), 0, h_ - 1);
        const int i1 = std::clamp(int(fx) + 1, 0, w_ - 1);
        const int j1 = std::clamp(int(fy) + 1, 0, h_ - 1);
        const float top = at(i0, j0) + (at(i1, j0) - at(i0, j0)) * tx;
        const float bottom = at(i0, j1) + (at(i1, j1) - at(i0, j1)) * tx;
        return top + (bottom - top) * ty;
    }

    int width() const { return w_; }
    int height() const { return h_; }

    // Whether the line origin + t·dir runs along a grid line or the frame:
    // a vertical line down a column that holds one, or a horizontal line
    // along such a row.
    bool alongStructure(QPointF origin, QPointF dir) const {
        constexpr double kStraight = 1e-9;
        if (std::abs(dir.x()) < kStraight) {
            const int i = int(std::floor(origin.x() + 0.5));
            return i >= 0 && i < w_ && structures_.column(i).has_value();
        }
        if (std::abs(dir.y()) < kStraight) {
            const int j = int(std::floor(origin.y() + 0.5));
            return j >= 0 && j < h_ && structures_.row(j).has_value();
        }
        return false;
    }

    // Whether p, on the line through it along `dir`, lies within a pixel of
    // a grid line or the frame that crosses that line: a row for a vertical
    // line, a column for a horizontal one (never a slanted one).
    bool onCrossingStructure(QPointF p, QPointF dir) const {
        constexpr double kStraight = 1e-9;
        const bool vertical = std::abs(dir.x()) < kStraight;
        if (!vertical && std::abs(dir.y()) >= kStraight) {
            return false;
        }
        const int at = int(std::floor((vertical ? p.y() : p.x()) + 0.5));
        const int size = vertical ? h_ : w_;
        for (int k = -1; k <= 1; ++k) {
            if (at + k >= 0 && at + k < size &&
                (vertical ? structures_.row(at + k) : structures_.column(at + k))) {
                return true;
            }
        }
        return false;
    }

    // Whether the pixel nearest to p is ink that is not the curve's: at
    // least half as far from the paper as the curve's colour, hardly the
    // curve's, and on no grid line or frame (another curve, drawn over it).
    bool foreignInk(QPointF p) const {
        const int i = int(std::floor(p.x() + 0.5));
        const int j = int(std::floor(p.y() + 0.5));
        if (i < 0 || j < 0 || i >= w_ || j >= h_ || structures_.row(j) || structures_.column(i)) {
            return false;
        }
        const QRgb c = reader_.at(i, j);
        const TColor curve = colour_.curve();
        const int own = fromPaper(qRgb(colorRed(curve), colorGreen(curve), colorBlue(curve)));
        return 4 * fromPaper(c) >= own && colour_.coverage(c) < kForeignCoverage;
    }

    // Whether p lies within a pixel of a grid line or the frame.
    bool nearStructure(QPointF p) const {
        const int i = int(std::floor(p.x() + 0.5));
        const int j = int(std::floor(p.y() + 0.5));
        for (int k = -1; k <= 1; ++k) {
            if ((j + k >= 0 && j + k < h_ && structures_.row(j + k)) ||
                (i + k >= 0 && i + k < w_ && structures_.column(i + k))) {
                return true;
            }
        }
        return false;
    }

private:
    // The square of how far `p` lies from the paper's colour, in RGB.
    int fromPaper(QRgb p) const {
        const int dr = qRed(p) - paperRed_;
        const int dg = qGreen(p) - paperGreen_;
        const int db = qBlue(p) - paperBlue_;
        return dr * dr + dg * dg + db * db;
    }

    PixelReader reader_;
    int w_;
    int h_;
    // Closer to the paper than this (in RGB) is faint.
    static constexpr int kFaint = 20;
    // Covered less than this, ink is another's.
    static constexpr float kForeignCoverage = 0.15f;

    const CurveColour& colour_;
    LineStructures structures_;
    int paperRed_;
    int paperGreen_;
    int paperBlue_;
    // See FadedReading.
    mutable bool faded_ = false;

    friend class FadedReading;
};

// While one of these is on, a pixel away from grid lines and the frame that
// a JPEG took the curve's chroma from still counts by its luminance
// (CurveColour::fadedCoverage): for reading a known curve right where it is
// expected, never for finding it.
class FadedReading final {
public:
    explicit FadedReading(const CoverageField& field) : field_(field) {}
    ~FadedReading() { field_.faded_ = false; }
    FadedReading(const FadedReading&) = delete;
    FadedReading& operator=(const FadedReading&) = delete;
    void on() { field_.faded_ = true; }
    void off() { field_.faded_ = false; }

private:
    const CoverageField& field_;
};

// A run of matching samples along one line, in pixels along the line.
struct Run {
    double from = 0.0;
    double to = 0.0;
    double length() const { return to - from; }
    // How far t lies from the run: 0 inside it.
    double distanceTo(double t) const { return t < from ? from - t : (t > to ? t - to : 0.0); }
};

// Of the runs whose place `take` accepts, the one nearest to t (the first of
// equals); runs.size() when there is none.
template <class Take>
std::size_t nearestRun(const std::vector<Run>& runs, double t, Take&& take) {
    std::size_t best = runs.size();
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (take(r) &&
            (best == runs.size() || runs[r].distanceTo(t) < runs[best].distanceTo(t))) {
            best = r;
        }
    }
    return best;
}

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
    // The slope the curve showed at the first point, for the second.
    std::optional<double> seedSlope;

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
    // The curve's thickness as known so far: the median of the last few
    // thicknesses taken, so that neither a thin first reading nor the few
    // thick ones beside another curve can hold it, and never below the
    // thinnest line a chart draws.
    double thickness = 0.0;
    std::vector<double> recent;
    void learnThickness(double value) {
        constexpr std::size_t kRecent = 9;
        constexpr double kThinnest = 0.9;
        // Where another curve drawn over this one hides most of it, what
        // shows is a sliver: learnt, a few of them would hold the thickness
        // down, and the curve, whole again past the meeting, would look too
        // thick to be itself.
        constexpr std::size_t kKnown = 3;
        constexpr double kSliver = 0.6;
        if (recent.size() >= kKnown && value < kSliver * thickness) {
            return;
        }
        recent.push_back(value);
        if (recent.size() > kRecent) {
            recent.erase(recent.begin());
        }
        std::vector<double> sorted = recent;
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2),
                         sorted.end());
        thickness = std::max(kThinnest, sorted[sorted.size() / 2]);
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
// A curve thinner than this (in pixels) is a thin curve, and a part of a
// run covered this much somewhere is a line.
constexpr double kThinCurve = 2.0;
constexpr float kLinePeak = 0.5f;
// Where a known curve fades (a JPEG took its chroma) and nothing else is
// found: two neighbouring samples each covered this much, and together this
// much, are both the curve's, when they lie this near where it is expected
// (in pixels).
constexpr float kSharedMemberCoverage = 0.25f;
constexpr float kSharedPairCoverage = 0.5f;
constexpr double kFaintReach = 1.5;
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
// A run on a grid line less than this share of the curve's thickness is no
// cut across the curve: it is a pixel of the line that a JPEG tinted with
// the colour of a curve lying hidden under another one there.
constexpr double kMinThicknessShare = 0.4;
// A run this much thinner than the curve beside another curve's ink is the
// edge of a curve drawn under that one.
constexpr double kHiddenShare = 0.7;
// Only a curve this thick shows an edge of its own where another covers it;
// a thinner one is all edge, and crossings already thin it.
constexpr double kHiddenThickest = 1.5;
// A first reading may be a cut along a steep part: the curve's thickness is
// known once this many have been taken.
constexpr std::size_t kThicknessKnown = 3;

// The cut across the curve reaches this far beyond its thickness, and may
// move the point along the line by at most this much.
constexpr double kSectionReach = 3.0;
constexpr double kMaxSectionShift = 1.5;
constexpr double kThicknessSlack = 0.3;
// Beside a grid line the cut across the curve takes in the line's pixels
// too, which a JPEG tints with the curve's colour: a little more thickness
// is allowed there.
constexpr double kBesideStructureSlack = 0.5;
// A run this short (in pixels along the line) lying on a grid line that
// crosses the line is a speck of that grid line.
constexpr double kSpeckLength = 1.0;
// The longest cut along an X line that may begin a track, in pixels.
constexpr double kLongestFirstCut = 30.0;
// How near the crossing on a grid line must lie to where the curve's
// crossing beside it puts it, in pixels.
constexpr double kSideAgreement = 1.0;

class LineTracer {
public:
    explicit LineTracer(const CoverageField& field) : field_(field) {}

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
    std::vector<Run> runs(QPointF origin, QPointF dir, double t0, double t1, double anchor,
                          bool faint = false, int maxHole = kMaxHole) const {
        std::vector<Run> out;
        const double step = 1.0 / std::max(std::abs(dir.x()), std::abs(dir.y()));
        const double first = anchor + std::ceil((t0 - anchor) / step - 1e-9) * step;
        const auto count = std::int64_t(std::floor((t1 - first) / step + 1e-9)) + 1;
        std::int64_t misses = maxHole + 1;
        const auto coverageAt = [&](std::int64_t i) {
            if (i < 0 || i >= count) {
                return 0.0f;
            }
            const double t = first + double(i) * step;
            return field_.nearest(origin.x() + t * dir.x(), origin.y() + t * dir.y());
        };
        float before = 0.0f;
        float here = count > 0 ? coverageAt(0) : 0.0f;
        // Whether the last member sample lay on a grid line crossing this
        // line: a hole is not bridged into or out of one, since a JPEG
        // tints a grid line with the colour of a curve passing near it.
        bool lastOnCrossing = false;
        for (std::int64_t i = 0; i < count; ++i) {
            const double t = first + double(i) * step;
            const float after = coverageAt(i + 1);
            // A faint line lying between two pixels covers each of them by
            // less than a member's share, and the two together by more.
            const bool member =
                here >= CurveColour::kMemberCoverage ||
                (faint && here >= kSharedMemberCoverage &&
                 here + std::max(before, after) >= kSharedPairCoverage);
            before = here;
            here = after;
            if (member) {
                const bool onCrossing = field_.onCrossingStructure(origin + t * dir, dir);
                if (misses > maxHole || out.empty() ||
                    (misses > 0 && (onCrossing || lastOnCrossing))) {
                    out.push_back({t, t});
                } else {
                    out.back().to = t;
                }
                lastOnCrossing = onCrossing;
                misses = 0;
            } else {
                ++misses;
            }
        }
        return out;
    }

    // The most any sample of `run` is covered.
    float peak(QPointF origin, QPointF dir, const Run& run) const {
        const double step = 1.0 / std::max(std::abs(dir.x()), std::abs(dir.y()));
        float most = 0.0f;
        const auto samples = std::int64_t(std::floor(run.length() / step + 1e-9));
        for (std::int64_t i = 0; i <= samples; ++i) {
            const double t = run.from + double(i) * step;
            most = std::max(most, field_.nearest(origin.x() + t * dir.x(), origin.y() + t * dir.y()));
        }
        return most;
    }

    struct Centre {
        double t = 0.0;     // along the line
        double mass = 0.0;  // the sum of the weights, in pixels along the line
    };

    // The weighted centre of `run` along the line, or nothing when nothing
    // there is of the curve. `lo` and `hi` bound the window (halfway to the
    // neighbouring runs, and the picture).
    std::optional<Centre> centre(QPointF origin, QPointF dir, const Run& run, double lo,
                                 double hi) const {
        const double from = std::max(lo, run.from - kEdgeMargin);
        const double to = std::min(hi, run.to + kEdgeMargin);
        // Each position weighs as much as the curve covers it.
        double sumWeight = 0.0;
        double sumT = 0.0;
        const auto steps = std::int64_t(std::floor((to - from) / kFineStep));
        for (std::int64_t i = 0; i <= steps; ++i) {
            const double t = from + double(i) * kFineStep;
            const double weight = field_.bilinear(origin.x() + t * dir.x(), origin.y() + t * dir.y());
            sumWeight += weight;
            sumT += weight * t;
        }
        if (sumWeight <= 0.0) {
            return std::nullopt;
        }
        return Centre{sumT / sumWeight, sumWeight * kFineStep};
    }

    // The curve's cross-section near position t of the line: its local
    // direction from the spread of its coverage within `radius` pixels, the
    // centre of a cut across it at right angles, and where the centre line
    // through that centre, in that direction, meets the line. A cut along
    // the line through a steep curve is long and its centre strays where
    // the curve bends; a cut across it is as short as the curve is thick.
    // Nothing when no direction stands out (a blob, a crossing) or the curve
    // runs nearly along the line.
    struct Section {
        double t = 0.0;          // where the centre line meets the line
        double thickness = 0.0;  // across the curve, in pixels
    };
    // The curve's direction at p, a unit vector, from the spread of its
    // coverage within `radius` pixels; nothing when no direction stands out
    // (a blob, a crossing).
    std::optional<QPointF> direction(QPointF p, double radius) const {
        const int i0 = std::max(0, int(std::floor(p.x() - radius)));
        const int i1 = std::min(field_.width() - 1, int(std::ceil(p.x() + radius)));
        const int j0 = std::max(0, int(std::floor(p.y() - radius)));
        const int j1 = std::min(field_.height() - 1, int(std::ceil(p.y() + radius)));
        double sw = 0.0;
        double sx = 0.0;
        double sy = 0.0;
        double sxx = 0.0;
        double sxy = 0.0;
        double syy = 0.0;
        const double r2 = radius * radius;
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                const double dx = i - p.x();
                const double dy = j - p.y();
                if (dx * dx + dy * dy > r2) {
                    continue;
                }
                const double w = field_.at(i, j);
                sw += w;
                sx += w * dx;
                sy += w * dy;
                sxx += w * dx * dx;
                sxy += w * dx * dy;
                syy += w * dy * dy;
            }
        }
        if (sw <= 0.0) {
            return std::nullopt;
        }
        const double mx = sx / sw;
        const double my = sy / sw;
        const double cxx = sxx / sw - mx * mx;
        const double cxy = sxy / sw - mx * my;
        const double cyy = syy / sw - my * my;
        const double half = 0.5 * (cxx + cyy);
        const double root = std::sqrt(std::max(0.0, 0.25 * (cxx - cyy) * (cxx - cyy) + cxy * cxy));
        const double major = half + root;
        const double minor = half - root;
        if (!(major > kMinElongation * std::max(minor, 0.01))) {
            return std::nullopt;
        }
        const double angle = 0.5 * std::atan2(2.0 * cxy, cxx - cyy);
        return QPointF(std::cos(angle), std::sin(angle));
    }

    std::optional<Section> crossSection(QPointF origin, QPointF dir, double t,
                                        double radius) const {
        const QPointF p = origin + t * dir;
        const std::optional<QPointF> found = direction(p, radius);
        if (!found) {
            return std::nullopt;
        }
        const QPointF along = *found;
        const QPointF across(-along.y(), along.x());
        // Where the curve runs nearly along the line, the meeting point is
        // ill defined.
        const double sine = dir.x() * along.y() - dir.y() * along.x();
        if (std::abs(sine) < kMinCrossingSine) {
            return std::nullopt;
        }
        double sumWeight = 0.0;
        double sumOffset = 0.0;
        const auto steps = std::int64_t(std::floor(2.0 * radius / kFineStep));
        for (std::int64_t k = 0; k <= steps; ++k) {
            const double offset = -radius + double(k) * kFineStep;
            const QPointF q = p + offset * across;
            const double w = field_.bilinear(q.x(), q.y());
            sumWeight += w;
            sumOffset += w * offset;
        }
        if (sumWeight <= 0.0) {
            return std::nullopt;
        }
        const QPointF centre = p + (sumOffset / sumWeight) * across;
        const QPointF rel = centre - origin;
        const double meet = (rel.x() * along.y() - rel.y() * along.x()) / sine;
        return Section{meet, sumWeight * kFineStep};
    }

private:
    // A curve's coverage near a point spreads along it at least this many
    // times more than across it.
    static constexpr double kMinElongation = 3.0;
    // The curve crosses the line at 15 degrees or more.
    static constexpr double kMinCrossingSine = 0.26;

    const CoverageField& field_;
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

    const CurveColour model(colour, paper, tolerance);
    const CoverageField field(picture_, model, start.toPoint());
    const LineTracer tracer(field);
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

    // Pixels across per X index at X value i, signed, from a neighbouring
    // line; 0 when there is none.
    const auto acrossPerIndex = [&](std::size_t i) {
        if (i + 1 < n && lines[i].valid && lines[i + 1].valid) {
            return across(lines[i + 1].origin) - across(lines[i].origin);
        }
        if (i > 0 && lines[i].valid && lines[i - 1].valid) {
            return across(lines[i].origin) - across(lines[i - 1].origin);
        }
        return 0.0;
    };

    // The change of t per X index that the curve's direction at p shows:
    // nothing where it shows none, or runs nearly along the lines.
    const auto slopeAt = [&](QPointF p, double radius, std::size_t i) -> std::optional<double> {
        const std::optional<QPointF> along = tracer.direction(p, radius);
        if (!along) {
            return std::nullopt;
        }
        constexpr double kMinAcross = 0.1;
        const double alongAcross = QPointF::dotProduct(*along, normal);
        if (std::abs(alongAcross) < kMinAcross) {
            return std::nullopt;
        }
        return QPointF::dotProduct(*along, dir) / alongAcross * acrossPerIndex(i);
    };

    // Where the curve crosses `line` (the line of X value i) near the
    // predicted position, and its thickness there.
    struct Crossing {
        double t = 0.0;
        double thickness = 0.0;
        // At a track's first point: the change of t per X index that the
        // curve's direction there shows, when it shows one.
        std::optional<double> slope;
    };
    const auto locate = [&](const Line& line, std::size_t i, double predicted, double gate,
                            const Track& track,
                            double extraSlack = 0.0) -> std::optional<Crossing> {
        // Only the part of the line near the prediction is looked at, so
        // that an X costs what the curve near the track costs, not what the
        // whole line across the picture does. A run that reaches the edge
        // of that part is followed until it ends.
        constexpr double kPad = kEdgeMargin + kMaxHole + 4.0;
        double w0 = std::max(line.t0, predicted - gate - kPad);
        double w1 = std::min(line.t1, predicted + gate + kPad);
        if (w0 > w1) {
            return std::nullopt;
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
        const auto any = [](std::size_t) { return true; };
        std::size_t best = nearestRun(runs, predicted, any);
        // A thin curve's run that bridges a hole between two parts that are
        // each a line of their own (the curve beside a grid line a JPEG
        // tinted with its colour) is two runs.
        if (best < runs.size() && track.recent.size() >= kThicknessKnown &&
            track.thickness < kThinCurve && runs[best].length() >= kMaxHole + 1) {
            const std::vector<Run> apart =
                tracer.runs(line.origin, dir, runs[best].from, runs[best].to, line.t0, false, 1);
            const bool lines = std::all_of(apart.begin(), apart.end(), [&](const Run& r) {
                return tracer.peak(line.origin, dir, r) >= kLinePeak;
            });
            if (apart.size() >= 2 && lines) {
                runs.erase(runs.begin() + std::ptrdiff_t(best));
                runs.insert(runs.begin() + std::ptrdiff_t(best), apart.begin(), apart.end());
                best = nearestRun(runs, predicted, any);
            }
        }
        FadedReading faded(field);
        if ((best == runs.size() || runs[best].distanceTo(predicted) > gate) &&
            track.recent.size() >= kThicknessKnown) {
            const auto lookFaint = [&] {
                std::vector<Run> faint = tracer.runs(line.origin, dir, w0, w1, line.t0, true);
                const std::size_t nearest = nearestRun(faint, predicted, [&](std::size_t r) {
                    return faint[r].distanceTo(predicted) <= kFaintReach;
                });
                if (nearest < faint.size()) {
                    runs = std::move(faint);
                    best = nearest;
                    return true;
                }
                return false;
            };
            // A thin curve whose chroma a JPEG took is read by its
            // luminance, there alone, until this crossing is found.
            if (!lookFaint() && track.thickness < kThinCurve) {
                faded.on();
                if (!lookFaint()) {
                    faded.off();
                }
            }
        }
        if (best == runs.size()) {
            return std::nullopt;
        }
        const double bestDist = runs[best].distanceTo(predicted);
        if (bestDist > gate) {
            return std::nullopt;
        }
        // A pixel or two of a grid line crossing this line, which a JPEG
        // tinted with the colour of the curve passing near: no other curve.
        const auto speck = [&](const Run& run) {
            return run.length() <= kSpeckLength &&
                   field.onCrossingStructure(line.origin + run.from * dir, dir) &&
                   field.onCrossingStructure(line.origin + run.to * dir, dir);
        };
        const bool bestIsSpeck = speck(runs[best]);
        const std::size_t second = nearestRun(runs, predicted, [&](std::size_t r) {
            return r != best && (bestIsSpeck || !speck(runs[r]));
        });
        // Another run about as near: the curve meets another of its colour.
        if (second != runs.size()) {
            const double secondDist = runs[second].distanceTo(predicted);
            if (secondDist <= gate && secondDist < 2.0 * bestDist + 4.0) {
                return std::nullopt;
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
            return std::nullopt;
        }
        // The point and the curve's thickness from a cut across the curve
        // where it shows its direction; else from the cut along the line,
        // whose length is the thickness stretched by the angle at which the
        // curve crosses the line.
        double t = centre->t;
        double thickness = centre->mass;
        const double radius = kSectionReach + (track.thickness > 0.0 ? track.thickness : 1.0);
        const std::optional<LineTracer::Section> section =
            tracer.crossSection(line.origin, dir, centre->t, radius);
        std::optional<double> slope;
        if (track.empty()) {
            slope = slopeAt(line.origin + centre->t * dir, radius, i);
        }
        if (section && std::abs(section->t - centre->t) <= kMaxSectionShift) {
            t = section->t;
            thickness = section->thickness;
        } else if (spacing > 0.0 && (!track.empty() || slope)) {
            // The slope the curve came with (or, at the first point, the one
            // its direction shows): a centre pulled aside by another curve
            // must not make its own run look thin.
            const double perIndex =
                track.empty() ? *slope
                              : track.lastSlope().value_or((centre->t - track.last().t) /
                                                           double(int(i) - track.last().index));
            const double rise = perIndex / spacing;
            thickness /= std::sqrt(1.0 + rise * rise);
        }
        // Much more of the colour than a moment ago: the curve runs into
        // another one, and the centre would lie between the two.
        if (!track.empty() &&
            thickness > kMaxThicknessGrowth * track.thickness + kThicknessSlack + extraSlack) {
            return std::nullopt;
        }
        if (track.recent.size() >= kThicknessKnown &&
            thickness < kMinThicknessShare * track.thickness &&
            field.nearStructure(line.origin + t * dir)) {
            return std::nullopt;
        }
        // Much less of the colour than the curve has, against another
        // curve's ink: the other curve is drawn over this one, and what shows
        // of it is its edge, not its middle.
        if (track.recent.size() >= kThicknessKnown && track.thickness >= kHiddenThickest &&
            thickness < kHiddenShare * track.thickness &&
            (field.foreignInk(line.origin + (runs[best].from - 1.0) * dir) ||
             field.foreignInk(line.origin + (runs[best].to + 1.0) * dir))) {
            return std::nullopt;
        }
        return Crossing{t, thickness, slope};
    };

    // The curve's crossings of the lines `reach` pixels to either side of
    // `line`, each found as on `line` itself: where the picture's pixels on
    // a grid line are the line's as much as the curve's (in a JPEG the two
    // colours come close), the curve is read beside it instead. Nothing is
    // read when a side leaves the picture or runs along a grid line too.
    struct Sides {
        int found = 0;
        std::optional<Crossing> last;  // of the sides found, the last
        Crossing sum;
        // The crossing on `line`: the mean of the two, when both were found.
        std::optional<Crossing> mean() const {
            if (found < 2) {
                return std::nullopt;
            }
            return Crossing{0.5 * sum.t, 0.5 * sum.thickness, std::nullopt};
        }
    };
    const auto readBeside = [&](const Line& line, std::size_t i, double predicted, double gate,
                                const Track& track, double reach) {
        Sides sides;
        const double perIndex = acrossPerIndex(i);
        if (!(std::abs(perIndex) > 1e-9) || !std::isfinite(perIndex)) {
            return sides;
        }
        const double slope = track.slope().value_or(0.0);
        for (const double side : {-reach, reach}) {
            Line beside = line;
            beside.origin += side * normal;
            if (!LineTracer::clip(beside.origin, dir, picture_.width(), picture_.height(),
                                  beside.t0, beside.t1) ||
                field.alongStructure(beside.origin, dir)) {
                return sides;
            }
            if (const std::optional<Crossing> got =
                    locate(beside, i, predicted + slope * side / perIndex, gate, track,
                           kBesideStructureSlack)) {
                ++sides.found;
                sides.last = got;
                sides.sum.t += got->t;
                sides.sum.thickness += got->thickness;
            }
        }
        return sides;
    };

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
            } else if (track.seedSlope) {
                // One point so far: it goes the way the curve ran there,
                // which may be steep, and the allowance stays as wide as
                // without it.
                predicted = track.last().t + *track.seedSlope * signedSteps;
                gate += 0.5 * std::abs(*track.seedSlope) * steps + kMaxSteepness * spacing * steps;
            } else {
                predicted = track.last().t;
                gate += kMaxSteepness * spacing * steps;
            }
        }
        std::optional<Crossing> crossing;
        Sides sides;
        if (field.alongStructure(line.origin, dir)) {
            sides = readBeside(line, i, predicted, gate, track, 1.0);
            crossing = sides.mean();
        }
        if (!crossing) {
            crossing = locate(line, i, predicted, gate, track);
            // When the curve shows on one side of the grid line only, the
            // line's own pixels must put it where that side does: else it
            // ends there, or meets another curve, and a speck on the line
            // is no crossing. The allowance grows with the curve's slope per
            // pixel across, how far it moves along the line in that pixel.
            const double allowed =
                kSideAgreement + std::abs(track.slope().value_or(0.0) / acrossPerIndex(i));
            if (crossing && sides.found == 1 && std::abs(crossing->t - sides.last->t) > allowed) {
                crossing.reset();
            }
        }
        // Where the curve crosses a grid line, the line's pixels and a thin
        // curve's blur into each other in a JPEG, and the cut may find
        // nothing there: the curve is then read two pixels to either side
        // (past the blur) and its crossing is the mean of the two.
        if (!crossing && !track.empty() && field.nearStructure(line.origin + predicted * dir)) {
            constexpr double kPastTheBlur = 2.0;
            constexpr double kContinues = 1.5;  // pixels off the prediction at most
            crossing = readBeside(line, i, predicted, gate, track, kPastTheBlur).mean();
            // It must continue the curve as it came: where the curve meets
            // another, the two sides may each be pulled aside.
            if (crossing && std::abs(crossing->t - predicted) > kContinues) {
                crossing.reset();
            }
        }
        if (!crossing) {
            return;
        }
        if (track.empty()) {
            // A first cut this long along the X line crosses no curve: the
            // line runs along something, such as a grid line through the
            // click (whose row and column are never set aside, since the
            // curve itself may run along them there).
            if (crossing->thickness > kLongestFirstCut) {
                return;
            }
            track.seedSlope = crossing->slope;
        }
        found[i] = crossing->t;
        thicknesses[i] = crossing->thickness;
        track.add({int(i), crossing->t, crossing->thickness});
        track.learnThickness(crossing->thickness);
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
    backward.seedSlope = forward.seedSlope;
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

namespace {

// The per-channel median of the pixels at Chebyshev distance `radius` from
// (x, y) inside the picture: the paper around a click. White when the ring
// lies wholly off the picture.
TColor ringMedian(const PixelReader& reader, QSize size, int x, int y, int radius) {
    std::array<std::vector<int>, 3> ring;
    for (int j = y - radius; j <= y + radius; ++j) {
        for (int i = x - radius; i <= x + radius; ++i) {
            if (std::max(std::abs(i - x), std::abs(j - y)) == radius && i >= 0 && j >= 0 &&
                i < size.width() && j < size.height()) {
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
    return makeColor(paper[0], paper[1], paper[2]);
}

TColor toTColor(QRgb p) {
    return makeColor(qRed(p), qGreen(p), qBlue(p));
}

// A pixel of a grid line or the frame: on a row or column that InkLines
// takes for a line, and of about that line's colour (a curve crossing the
// line is not part of it).
constexpr double kLineSimilar = 48.0;
bool onStraightLine(const PixelReader& reader, const InkLines& lines, int x, int y) {
    const TColor p = toTColor(reader.at(x, y));
    for (const bool horizontal : {true, false}) {
        if (const std::optional<InkLines::Line> line = lines.line(horizontal, horizontal ? y : x)) {
            if (colourDistance(p, toTColor(line->colour)) <= kLineSimilar) {
                return true;
            }
        }
    }
    return false;
}

// The luminance of a colour, 0 to 255.
double luminance(TColor c) {
    return 0.299 * colorRed(c) + 0.587 * colorGreen(c) + 0.114 * colorBlue(c);
}

}  // namespace

CurvePick pickCurve(const QImage& picture, int x, int y, int reach) {
    reach = std::clamp(reach, 0, 64);
    if (picture.isNull() || x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) {
        return {};
    }
    const PixelReader reader(picture);
    const QSize size = picture.size();
    const auto inside = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < size.width() && j < size.height();
    };
    const int snap = reach + 3;
    const TColor paper = ringMedian(reader, size, x, y, std::max(4, snap + 2));
    const InkLines lines(reader, size.width(), size.height(), paper);

    // The pixels that stand out from the paper, nearest to the click first.
    struct Candidate {
        int i;
        int j;
        int distance2;
    };
    std::vector<Candidate> candidates;
    for (int j = y - snap; j <= y + snap; ++j) {
        for (int i = x - snap; i <= x + snap; ++i) {
            if (inside(i, j) &&
                colourDistance(toTColor(reader.at(i, j)), paper) >= kMinCurveContrast) {
                candidates.push_back({i, j, (i - x) * (i - x) + (j - y) * (j - y)});
            }
        }
    }
    CurvePick pick;
    pick.paper = paper;
    if (candidates.empty()) {
        pick.kind = CurvePick::Kind::Paper;
        pick.colour = toTColor(reader.at(x, y));
        pick.at = QPoint(x, y);
        return pick;
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance2 < b.distance2; });
    const Candidate* snapped = nullptr;
    for (const Candidate& c : candidates) {
        if (!onStraightLine(reader, lines, c.i, c.j)) {
            snapped = &c;
            break;
        }
    }
    if (snapped == nullptr) {
        // Only a straight line is near: the frame when it is dark, else a
        // grid line.
        snapped = &candidates.front();
        const TColor line = toTColor(reader.at(snapped->i, snapped->j));
        pick.kind = luminance(line) < 96.0 ? CurvePick::Kind::Frame : CurvePick::Kind::GridLine;
    }
    pick.at = QPoint(snapped->i, snapped->j);

    // The core colour: of the snapped pixel and those within two of it (not
    // those of a straight line beside a curve), the one farthest from the
    // paper.
    double farthest = -1.0;
    for (int j = pick.at.y() - 2; j <= pick.at.y() + 2; ++j) {
        for (int i = pick.at.x() - 2; i <= pick.at.x() + 2; ++i) {
            if (!inside(i, j)) {
                continue;
            }
            const TColor p = toTColor(reader.at(i, j));
            const double d = colourDistance(p, paper);
            if (d > farthest && (pick.kind != CurvePick::Kind::Curve || (i == pick.at.x() && j == pick.at.y()) ||
                                 !onStraightLine(reader, lines, i, j))) {
                farthest = d;
                pick.colour = p;
            }
        }
    }

    // The curve's own spread: how far the colours of the pixels it covers by
    // half or more near the click lie off its blends with the paper.
    const CurveColour model(pick.colour, paper, 1e9);
    std::vector<float> offLine;
    constexpr int kSpreadRadius = 4;
    for (int j = pick.at.y() - kSpreadRadius; j <= pick.at.y() + kSpreadRadius; ++j) {
        for (int i = pick.at.x() - kSpreadRadius; i <= pick.at.x() + kSpreadRadius; ++i) {
            if (!inside(i, j)) {
                continue;
            }
            const CurveColour::Judgement judged = model.judge(reader.at(i, j));
            if (judged.keepsHue && judged.coverage >= 0.5f &&
                (pick.kind != CurvePick::Kind::Curve || !onStraightLine(reader, lines, i, j))) {
                offLine.push_back(judged.offLine);
            }
        }
    }
    if (!offLine.empty()) {
        const auto at90 = offLine.begin() + std::ptrdiff_t(offLine.size() * 9 / 10);
        std::nth_element(offLine.begin(), at90, offLine.end());
        pick.tolerance = std::clamp(2.5 * double(*at90) + 8.0, kMinMeasuredTolerance,
                                    kMaxMeasuredTolerance);
    }
    return pick;
}

QImage curveMatchMask(const QImage& picture, TColor colour, TColor paper, double tolerance,
                      QRgb highlight) {
    QImage mask(picture.size(), QImage::Format_Indexed8);
    if (mask.isNull()) {
        if (!picture.isNull()) {
            throw GrafeltoError(
                QStringLiteral("Not enough memory to highlight the matching pixels."));
        }
        return mask;
    }
    mask.setColorTable({qRgba(0, 0, 0, 0), highlight});
    const CurveColour model(colour, paper, tolerance);
    const int w = picture.width();
    const QImage::Format format = picture.format();
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono) {
        // Decide once per palette entry.
        const QList<QRgb> table = picture.colorTable();
        std::array<uchar, 256> byIndex{};
        for (qsizetype i = 0; i < table.size() && i < 256; ++i) {
            byIndex[std::size_t(i)] = uchar(model.matches(table[i]));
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
    // A chart is mostly runs of one colour (the paper above all): a pixel
    // like the one before it takes its answer, and a row like the one above
    // (paper crossed by the same grid lines) takes that row's answers.
    const PixelReader reader(picture);
    const bool bgr = format == QImage::Format_BGR888;
    const auto rowBytes = std::size_t(w) * std::size_t(picture.depth() / 8);
    const bool wholeBytes = picture.depth() % 8 == 0;
    for (int y = 0; y < picture.height(); ++y) {
        uchar* out = mask.scanLine(y);
        const uchar* in = picture.constScanLine(y);
        if (y > 0 && wholeBytes && std::memcmp(in, picture.constScanLine(y - 1), rowBytes) == 0) {
            std::memcpy(out, mask.constScanLine(y - 1), std::size_t(w));
            continue;
        }
        QRgb last = 0;
        uchar answer = 0;
        bool known = false;
        for (int x = 0; x < w; ++x) {
            const QRgb p = bgr ? qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]) : reader.at(x, y);
            if (!known || p != last) {
                last = p;
                answer = uchar(model.matches(p));
                known = true;
            }
            out[x] = answer;
        }
    }
    return mask;
}
