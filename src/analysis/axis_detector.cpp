#include "analysis/axis_detector.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "analysis/pixel_reader.h"
#include "analysis/text_reader.h"

namespace {

// A pixel this much darker than the paper (as a share of the paper's
// luminance) is ink: axis lines, ticks and text are, light grid lines and
// the pale edges of antialiased strokes are not.
constexpr float kInk = 0.35F;
// A line along a row or a column is at least this long (and a quarter of
// the picture).
constexpr int kMinLineLength = 40;
// Ticks are short: a run this long from the axis is a line crossing it.
constexpr int kMaxTickLength = 25;
// At most this wide: wider marks on the axis are no ticks.
constexpr int kMaxTickWidth = 5;
// The lengths above are for axes of one or two pixels' thickness; a page
// drawn at a high resolution has thicker axes, and every length on it
// grows with them.
// A label read agrees with a scale when the scale puts its value within
// this many pixels of its tick.
constexpr double kLabelAgreement = 1.0;
// Taller ink than this across a label's column is a line, not a glyph.
constexpr int kMaxGlyphHeight = 200;

// How much darker than the paper each pixel is, 0 (paper or lighter) to 1
// (black), in the order of the pixels.
class Darkness {
public:
    explicit Darkness(const QImage& picture) : w_(picture.width()), h_(picture.height()) {
        const PixelReader pixels(picture);
        std::vector<std::uint8_t> luminance(std::size_t(w_) * std::size_t(h_));
        std::array<int, 256> histogram{};
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                const QRgb c = pixels.at(x, y);
                const int l = (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c) + 500) / 1000;
                luminance[index(x, y)] = std::uint8_t(l);
                ++histogram[std::size_t(l)];
            }
        }
        // The paper is the commonest luminance of the light half.
        int paper = 255;
        for (int l = 128; l < 256; ++l) {
            if (histogram[std::size_t(l)] > histogram[std::size_t(paper)]) {
                paper = l;
            }
        }
        d_.resize(luminance.size());
        for (std::size_t i = 0; i < luminance.size(); ++i) {
            d_[i] = std::clamp(float(paper - luminance[i]) / float(paper), 0.0F, 1.0F);
        }
    }

    int width() const { return w_; }
    int height() const { return h_; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    float at(int x, int y) const { return inside(x, y) ? d_[index(x, y)] : 0.0F; }
    bool ink(int x, int y) const { return at(x, y) >= kInk; }

private:
    std::size_t index(int x, int y) const {
        return std::size_t(y) * std::size_t(w_) + std::size_t(x);
    }

    int w_;
    int h_;
    std::vector<float> d_;
};

// The darkness map seen with the axes' roles: `along` runs along the axis
// line, `across` away from it. For the X axis along is the picture's X;
// for the Y axis the picture is seen transposed.
class AxisView {
public:
    AxisView(const Darkness& darkness, bool transposed)
        : darkness_(darkness), transposed_(transposed) {}

    int alongSize() const { return transposed_ ? darkness_.height() : darkness_.width(); }
    int acrossSize() const { return transposed_ ? darkness_.width() : darkness_.height(); }
    float at(int along, int across) const {
        return transposed_ ? darkness_.at(across, along) : darkness_.at(along, across);
    }
    bool ink(int along, int across) const { return at(along, across) >= kInk; }

private:
    const Darkness& darkness_;
    bool transposed_;
};

// A straight line along the view's rows: the rows it covers and its extent.
struct LineCandidate {
    int first = 0;
    int last = 0;
    int from = 0;
    int to = 0;

    // How much larger than on a chart of usual resolution the marks and
    // labels by this line are, judged by its thickness.
    int scale() const { return std::max(1, (last - first + 2) / 3); }
    int maxTickLength() const { return kMaxTickLength * scale(); }
    int maxTickWidth() const { return kMaxTickWidth * scale(); }
};

// Every long straight line along the rows, as consecutive rows whose
// longest runs of ink overlap.
std::vector<LineCandidate> findLines(const AxisView& view) {
    const int minLength = std::max(kMinLineLength, view.alongSize() / 4);
    std::vector<LineCandidate> lines;
    for (int row = 0; row < view.acrossSize(); ++row) {
        int bestFrom = 0;
        int bestLength = 0;
        for (int a = 0; a < view.alongSize();) {
            if (!view.ink(a, row)) {
                ++a;
                continue;
            }
            const int start = a;
            while (a < view.alongSize() && view.ink(a, row)) {
                ++a;
            }
            if (a - start > bestLength) {
                bestLength = a - start;
                bestFrom = start;
            }
        }
        if (bestLength < minLength) {
            continue;
        }
        const int to = bestFrom + bestLength - 1;
        if (!lines.empty() && lines.back().last == row - 1 && bestFrom <= lines.back().to &&
            to >= lines.back().from) {
            LineCandidate& line = lines.back();
            line.last = row;
            line.from = std::min(line.from, bestFrom);
            line.to = std::max(line.to, to);
        } else {
            lines.push_back({row, row, bestFrom, to});
        }
    }
    return lines;
}

// How far ink runs from the line at `along`, on one side (`step` −1 before
// its first row, +1 after its last).
int runFromLine(const AxisView& view, const LineCandidate& line, int along, int step) {
    int across = step > 0 ? line.last + 1 : line.first - 1;
    int length = 0;
    while (length <= line.maxTickLength() && across >= 0 && across < view.acrossSize() &&
           view.ink(along, across)) {
        ++length;
        across += step;
    }
    return length;
}

struct TickMark {
    double position = 0.0;
    int from = 0;  // the columns it covers
    int to = 0;
    int outside = 0;  // its length on the labels' side
};

// The tick marks on `line`: short marks standing off it at right angles, on
// either side, and the lines that cross it (a grid line meets the axis at a
// tick). Their positions are the centres of their darkness, the pale
// neighbouring columns included, so a tick between pixels is found between
// them. `outsideStep` is the side the labels are on.
std::vector<TickMark> findTicks(const AxisView& view, const LineCandidate& line, int outsideStep) {
    const int n = line.to - line.from + 1;
    std::vector<int> outside(static_cast<std::size_t>(n));
    std::vector<int> inside(static_cast<std::size_t>(n));
    for (int a = line.from; a <= line.to; ++a) {
        outside[std::size_t(a - line.from)] = runFromLine(view, line, a, outsideStep);
        inside[std::size_t(a - line.from)] = runFromLine(view, line, a, -outsideStep);
    }
    const auto marked = [&](int a) {
        const std::size_t i = std::size_t(a - line.from);
        return outside[i] >= 2 || inside[i] >= 2;
    };
    std::vector<TickMark> ticks;
    for (int a = line.from; a <= line.to;) {
        if (!marked(a)) {
            ++a;
            continue;
        }
        const int start = a;
        while (a <= line.to && marked(a)) {
            ++a;
        }
        const int end = a - 1;
        if (end - start + 1 > line.maxTickWidth()) {
            continue;
        }
        int outLength = 0;
        int inLength = 0;
        for (int b = start; b <= end; ++b) {
            outLength = std::max(outLength, outside[std::size_t(b - line.from)]);
            inLength = std::max(inLength, inside[std::size_t(b - line.from)]);
        }
        // The darkness of the mark's first few pixels off the line, column by
        // column, on the side or sides it stands on.
        const int outDepth = std::min(outLength, 6);
        const int inDepth = std::min(inLength, 6);
        double sum = 0.0;
        double weighted = 0.0;
        for (int b = start - 1; b <= end + 1; ++b) {
            double w = 0.0;
            for (int k = 1; k <= outDepth; ++k) {
                w += view.at(b, outsideStep > 0 ? line.last + k : line.first - k);
            }
            for (int k = 1; k <= inDepth; ++k) {
                w += view.at(b, outsideStep > 0 ? line.first - k : line.last + k);
            }
            sum += w;
            weighted += w * b;
        }
        if (sum > 0.0) {
            ticks.push_back({weighted / sum, start, end, outLength});
        }
    }
    return ticks;
}

// A box of ink in the view: along from..to, across near..far (near is the
// side by the axis).
struct InkBox {
    int from = 0;
    int to = 0;
    int first = 0;
    int last = 0;
};

}  // namespace

double DetectedAxis::positionOf(double value) const {
    const double v = log ? std::log10(value) : value;
    return (v - offset) / slope;
}

std::optional<double> labelNumber(const QString& text) {
    QString t = text;
    t.remove(QLatin1Char(' '));
    t.replace(QChar(0x2212), QLatin1Char('-'));
    t.replace(QChar(0x2013), QLatin1Char('-'));
    if (t.isEmpty()) {
        return std::nullopt;
    }
    static const QRegularExpression thousands(QStringLiteral("^-?\\d{1,3}(,\\d{3})+(\\.\\d+)?$"));
    if (thousands.match(t).hasMatch()) {
        t.remove(QLatin1Char(','));
    } else {
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    static const QRegularExpression number(
        QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
    if (!number.match(t).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

namespace {

// A picture of the part of the view `box` covers, upright as on the
// picture, for the text reader.
QImage boxPicture(const AxisView& view, bool transposed, const InkBox& box) {
    const int alongSize = box.to - box.from + 1;
    const int nearRow = std::min(box.first, box.last);
    const int farRow = std::max(box.first, box.last);
    const int acrossSize = farRow - nearRow + 1;
    const int width = transposed ? acrossSize : alongSize;
    const int height = transposed ? alongSize : acrossSize;
    QImage out(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const float d = transposed ? view.at(box.from + y, nearRow + x)
                                       : view.at(box.from + x, nearRow + y);
            line[x] = uchar(std::lround(255.0F * (1.0F - d)));
        }
    }
    return out;
}

// The label's pieces: the whole box, or its base and the raised exponent at
// its end ("10" and "2" of 10²). Works on the upright picture of the label.
struct LabelParts {
    QImage base;
    QImage exponent;
};

LabelParts splitExponent(const QImage& label) {
    const int w = label.width();
    const int h = label.height();
    // The columns' ink, as runs of columns with ink (glyphs or parts).
    struct Run {
        int from;
        int to;
        int top;
        int bottom;
    };
    std::vector<Run> runs;
    for (int x = 0; x < w;) {
        const auto columnInk = [&](int c, int* top, int* bottom) {
            bool any = false;
            for (int y = 0; y < h; ++y) {
                if (label.constScanLine(y)[c] < 166) {
                    *top = any ? std::min(*top, y) : y;
                    *bottom = y;
                    any = true;
                }
            }
            return any;
        };
        int top = 0;
        int bottom = 0;
        if (!columnInk(x, &top, &bottom)) {
            ++x;
            continue;
        }
        Run run{x, x, top, bottom};
        ++x;
        while (x < w && columnInk(x, &top, &bottom)) {
            run.to = x;
            run.top = std::min(run.top, top);
            run.bottom = std::max(run.bottom, bottom);
            ++x;
        }
        runs.push_back(run);
    }
    LabelParts parts{label, {}};
    if (runs.size() < 2) {
        return parts;
    }
    const int bottom = std::max_element(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
                           return a.bottom < b.bottom;
                       })->bottom;
    // Trailing runs that end well above the base's bottom are raised.
    std::size_t firstRaised = runs.size();
    while (firstRaised > 1 && runs[firstRaised - 1].bottom <= bottom - h * 2 / 5) {
        --firstRaised;
    }
    if (firstRaised == runs.size() || firstRaised == 0) {
        return parts;
    }
    const int split = runs[firstRaised].from;
    const int baseEnd = runs[firstRaised - 1].to;
    parts.base = label.copy(0, 0, baseEnd + 1, h);
    int top = h;
    int low = 0;
    for (std::size_t i = firstRaised; i < runs.size(); ++i) {
        top = std::min(top, runs[i].top);
        low = std::max(low, runs[i].bottom);
    }
    parts.exponent = label.copy(split, top, w - split, low - top + 1);
    return parts;
}

// Reads a label: a number, or a power of ten written with a raised
// exponent.
std::pair<QString, std::optional<double>> readLabel(const QImage& label, TextReader& reader) {
    const LabelParts parts = splitExponent(label);
    if (!parts.exponent.isNull()) {
        const QString base = reader.readNumber(parts.base);
        const QString exponent = reader.readNumber(parts.exponent);
        const std::optional<double> e = labelNumber(exponent);
        const QString text = base + QStringLiteral("^") + exponent;
        if (base == QLatin1String("10") && e && *e == std::round(*e)) {
            return {text, std::pow(10.0, *e)};
        }
        return {text, std::nullopt};
    }
    const QString text = reader.readNumber(label);
    return {text, labelNumber(text)};
}

// The labels beside the ticks of `line`, on the side `step` points to,
// starting `gap` rows off it: the band of rows with ink there, cut into
// boxes where the ink pauses along it. For the Y axis (transposed) the
// labels stand in a column, so the band runs across and the boxes are cut
// along.
std::vector<InkBox> findLabelBoxes(const AxisView& view, bool transposed,
                                   const LineCandidate& line, const std::vector<TickMark>& ticks,
                                   int step) {
    // The labels start past the ticks: past the longest length that at
    // least two ticks share, so that a single longer mark (the other axis
    // running on past the corner) does not push the search past them. That
    // mark is no label either.
    std::map<int, int> lengths;
    for (const TickMark& t : ticks) {
        if (t.outside >= 2 && t.outside < line.maxTickLength()) {
            ++lengths[t.outside];
        }
    }
    int skip = 0;
    for (const auto& [length, count] : lengths) {
        if (count >= 2 || lengths.size() == 1) {
            skip = std::max(skip, length);
        }
    }
    std::vector<const TickMark*> longer;
    for (const TickMark& t : ticks) {
        if (t.outside > skip) {
            longer.push_back(&t);
        }
    }
    const int base = step > 0 ? line.last : line.first;
    const auto bandInk = [&](int across) {
        for (int a = std::max(0, line.from); a <= std::min(view.alongSize() - 1, line.to); ++a) {
            if (!view.ink(a, across)) {
                continue;
            }
            const bool onLonger = std::any_of(longer.begin(), longer.end(), [&](const TickMark* t) {
                return a >= t->from - 1 && a <= t->to + 1 &&
                       std::abs(across - base) <= t->outside + 1;
            });
            if (!onLonger) {
                return true;
            }
        }
        return false;
    };
    const int margin = 30 * line.scale();
    const int from = line.from - margin;
    const int to = line.to + margin;
    int across = (step > 0 ? line.last : line.first) + step * (skip + 1);
    const auto inView = [&](int a) { return a >= 0 && a < view.acrossSize(); };
    // The first rows with ink off the ticks, alongside the axis itself: the
    // other axis's labels by the corner are not the band's.
    int limit = 80 * line.scale();
    while (inView(across) && limit-- > 0 && !bandInk(across)) {
        across += step;
    }
    if (!inView(across) || limit <= 0) {
        return {};
    }
    const int bandStart = across;
    // The band ends at the first row without ink. The Y axis's labels are
    // read across their glyphs, so the band runs on over the spaces inside
    // a number; those grow with the glyphs (a page rendered at 300 ppi has
    // spaces of several pixels), so the pause and the length allowed are
    // measured against the tallest glyph seen so far.
    const auto tallestGlyph = [&](int row) {
        int tallest = 0;
        int run = 0;
        // The end labels reach past the axis's ends.
        for (int a = std::max(0, from); a <= std::min(view.alongSize() - 1, to); ++a) {
            run = view.ink(a, row) ? run + 1 : 0;
            tallest = std::max(tallest, run);
        }
        return tallest;
    };
    int glyph = 0;
    int empty = 0;
    int bandEnd = across;
    while (inView(across)) {
        const int pause = transposed ? std::max(4, glyph * 2 / 5) : 1;
        const int longest = transposed ? std::max(60, glyph * 8) : 60 * line.scale();
        if (std::abs(across - bandStart) >= longest) {
            break;
        }
        if (bandInk(across)) {
            bandEnd = across;
            empty = 0;
            if (transposed) {
                glyph = std::max(glyph, std::min(tallestGlyph(across), kMaxGlyphHeight));
            }
        } else if (++empty >= pause) {
            break;
        }
        across += step;
    }
    const int nearRow = std::min(bandStart, bandEnd);
    const int farRow = std::max(bandStart, bandEnd);
    const int depth = farRow - nearRow + 1;
    // Along the band, ink pauses between labels. Within a label the pauses
    // are narrow (between glyphs), between labels of a row wide; labels in
    // a column are parted by at least a row.
    const int split = transposed ? 1 : std::max(3, depth * 2 / 5);
    const auto columnHasInk = [&](int a) {
        for (int c = nearRow; c <= farRow; ++c) {
            if (view.ink(a, c)) {
                return true;
            }
        }
        return false;
    };
    std::vector<InkBox> boxes;
    int a = std::max(0, from);
    const int end = std::min(view.alongSize() - 1, to);
    while (a <= end) {
        if (!columnHasInk(a)) {
            ++a;
            continue;
        }
        InkBox box{a, a, farRow, nearRow};
        int lastInk = a;
        while (a <= end && a - lastInk <= split) {
            if (columnHasInk(a)) {
                lastInk = a;
            }
            ++a;
        }
        box.to = lastInk;
        // Its own rows.
        for (int b = box.from; b <= box.to; ++b) {
            for (int c = nearRow; c <= farRow; ++c) {
                if (view.ink(b, c)) {
                    box.first = std::min(box.first, c);
                    box.last = std::max(box.last, c);
                }
            }
        }
        boxes.push_back(box);
        a = lastInk + 1;
    }
    return boxes;
}

struct ScaleFit {
    int agreeing = 0;
    double residual = std::numeric_limits<double>::infinity();
    double offset = 0.0;
    double slope = 0.0;
    std::vector<std::size_t> members;
};

// The scale through two labels that the most labels agree with, fitted
// again to all of them by least squares.
ScaleFit fitScale(const std::vector<std::pair<double, double>>& labels, bool log) {
    std::vector<std::pair<double, double>> points;  // position, value in axis space
    std::vector<std::size_t> source;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const double v = labels[i].second;
        if (log && !(v > 0.0)) {
            continue;
        }
        points.emplace_back(labels[i].first, log ? std::log10(v) : v);
        source.push_back(i);
    }
    ScaleFit best;
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            const double dp = points[j].first - points[i].first;
            const double dv = points[j].second - points[i].second;
            if (std::abs(dp) < 5.0 || dv == 0.0) {
                continue;
            }
            const double slope = dv / dp;
            ScaleFit fit;
            fit.residual = 0.0;
            for (std::size_t k = 0; k < points.size(); ++k) {
                const double predicted =
                    points[i].first + (points[k].second - points[i].second) / slope;
                const double off = std::abs(predicted - points[k].first);
                if (off <= kLabelAgreement) {
                    ++fit.agreeing;
                    fit.residual += off;
                    fit.members.push_back(k);
                }
            }
            if (fit.agreeing > best.agreeing ||
                (fit.agreeing == best.agreeing && fit.residual < best.residual)) {
                best = fit;
            }
        }
    }
    if (best.agreeing < 2) {
        return best;
    }
    // Least squares of position on value over the agreeing labels.
    double sv = 0.0;
    double sp = 0.0;
    for (const std::size_t k : best.members) {
        sv += points[k].second;
        sp += points[k].first;
    }
    const double n = double(best.members.size());
    const double mv = sv / n;
    const double mp = sp / n;
    double svv = 0.0;
    double svp = 0.0;
    for (const std::size_t k : best.members) {
        svv += (points[k].second - mv) * (points[k].second - mv);
        svp += (points[k].second - mv) * (points[k].first - mp);
    }
    const double beta = svp / svv;  // pixels per unit of value
    best.slope = 1.0 / beta;
    best.offset = mv - mp * best.slope;
    for (std::size_t& k : best.members) {
        k = source[k];
    }
    return best;
}

bool powerOfTen(double v) {
    if (!(v > 0.0)) {
        return false;
    }
    const double e = std::log10(v);
    return std::abs(e - std::round(e)) < 1e-9;
}

// Gives `axis` its scale from its labelled ticks, when the labels agree.
void scaleAxis(DetectedAxis& axis) {
    std::vector<std::pair<double, double>> labels;
    for (const AxisTick& t : axis.ticks) {
        if (t.value) {
            labels.emplace_back(t.position, *t.value);
        }
    }
    axis.labelsRead = int(labels.size());
    if (labels.size() < 2) {
        return;
    }
    const int needed = labels.size() >= 3 ? 3 : 2;
    const ScaleFit linear = fitScale(labels, false);
    const ScaleFit log = fitScale(labels, true);
    const bool allPowers = std::all_of(labels.begin(), labels.end(),
                                       [](const auto& l) { return powerOfTen(l.second); });
    const ScaleFit* chosen = nullptr;
    if (log.agreeing > linear.agreeing || (log.agreeing == linear.agreeing && allPowers)) {
        chosen = &log;
        axis.log = true;
    } else {
        chosen = &linear;
        axis.log = false;
    }
    // Most of what was read must agree: labels misread by the handful mean
    // the reading cannot be trusted.
    if (chosen->agreeing < needed || 2 * chosen->agreeing < int(labels.size())) {
        axis.log = false;
        return;
    }
    axis.scaled = true;
    axis.offset = chosen->offset;
    axis.slope = chosen->slope;
    axis.lowValue = std::numeric_limits<double>::infinity();
    axis.highValue = -std::numeric_limits<double>::infinity();
    for (const std::size_t k : chosen->members) {
        axis.lowValue = std::min(axis.lowValue, labels[k].second);
        axis.highValue = std::max(axis.highValue, labels[k].second);
    }
}

// Reads the axis along the view's rows: the lowest line (for the Y axis,
// the leftmost: the view is turned so that it comes last too) that has at
// least two ticks, its ticks and labels.
// The label the page's own words write inside `box` (picture
// coordinates), when any lie there: their texts in reading order, a last
// word raised above the others taken as an exponent of "10".
std::optional<std::pair<QString, std::optional<double>>> pageLabel(
    const QRectF& box, const std::vector<PageWord>& words) {
    std::vector<const PageWord*> inside;
    const QRectF reach = box.adjusted(-1.5, -1.5, 1.5, 1.5);
    for (const PageWord& w : words) {
        if (reach.contains(w.box.center())) {
            inside.push_back(&w);
        }
    }
    if (inside.empty()) {
        return std::nullopt;
    }
    std::sort(inside.begin(), inside.end(),
              [](const PageWord* a, const PageWord* b) { return a->box.left() < b->box.left(); });
    if (inside.size() >= 2) {
        const PageWord* last = inside.back();
        const PageWord* before = inside[inside.size() - 2];
        if (last->box.bottom() < before->box.center().y()) {
            QString base;
            for (std::size_t i = 0; i + 1 < inside.size(); ++i) {
                base += inside[i]->text;
            }
            const std::optional<double> e = labelNumber(last->text);
            const QString text = base + QStringLiteral("^") + last->text;
            if (base.trimmed() == QLatin1String("10") && e && *e == std::round(*e)) {
                return std::pair<QString, std::optional<double>>{text, std::pow(10.0, *e)};
            }
            return std::pair<QString, std::optional<double>>{text, std::nullopt};
        }
    }
    QString text;
    for (const PageWord* w : inside) {
        text += w->text;
    }
    return std::pair<QString, std::optional<double>>{text, labelNumber(text)};
}

DetectedAxis readAxis(const Darkness& darkness, bool transposed, TextReader* reader,
                      const std::vector<PageWord>* words) {
    const AxisView view(darkness, transposed);
    const std::vector<LineCandidate> lines = findLines(view);
    // Labels lie below the X axis (after its rows), left of the Y axis
    // (before its columns).
    const int step = transposed ? -1 : 1;
    // Each line in turn until one has a scale; else the first with labels
    // read, else the first with ticks.
    const auto read = [&](const LineCandidate& line) {
        DetectedAxis axis;
        const std::vector<TickMark> ticks = findTicks(view, line, step);
        if (ticks.size() < 2) {
            return axis;
        }
        axis.found = true;
        double weighted = 0.0;
        double sum = 0.0;
        for (int r = line.first - 1; r <= line.last + 1; ++r) {
            double w = 0.0;
            for (int a = line.from; a <= line.to; ++a) {
                w += view.at(a, r);
            }
            weighted += w * r;
            sum += w;
        }
        axis.line = sum > 0.0 ? weighted / sum : line.first;
        axis.from = line.from;
        axis.to = line.to;
        for (const TickMark& t : ticks) {
            axis.ticks.push_back({t.position, {}, {}});
        }
        const std::vector<InkBox> boxes =
            reader != nullptr || words != nullptr ? findLabelBoxes(view, transposed, line, ticks, step)
                                                  : std::vector<InkBox>{};
        for (const InkBox& box : boxes) {
            const double centre = 0.5 * (box.from + box.to);
            const double reach = 0.5 * (box.to - box.from) + 2.0;
            AxisTick* nearest = nullptr;
            for (AxisTick& t : axis.ticks) {
                if (std::abs(t.position - centre) <= reach &&
                    (nearest == nullptr ||
                     std::abs(t.position - centre) < std::abs(nearest->position - centre))) {
                    nearest = &t;
                }
            }
            if (nearest == nullptr || !nearest->text.isEmpty()) {
                continue;
            }
            // The box on the picture.
            const QRectF where = transposed
                                     ? QRectF(QPointF(std::min(box.first, box.last), box.from),
                                              QPointF(std::max(box.first, box.last), box.to))
                                     : QRectF(QPointF(box.from, std::min(box.first, box.last)),
                                              QPointF(box.to, std::max(box.first, box.last)));
            std::optional<std::pair<QString, std::optional<double>>> written;
            if (words != nullptr) {
                written = pageLabel(where, *words);
            }
            if (!written && reader == nullptr) {
                continue;
            }
            const auto [text, value] =
                written ? *written : readLabel(boxPicture(view, transposed, box), *reader);
            nearest->text = text.isEmpty() ? QStringLiteral("?") : text;
            nearest->value = value;
        }
        scaleAxis(axis);
        return axis;
    };
    std::vector<const LineCandidate*> order;
    order.reserve(lines.size());
    for (const LineCandidate& line : lines) {
        order.push_back(&line);
    }
    if (!transposed) {
        std::reverse(order.begin(), order.end());
    }
    DetectedAxis withLabels;
    DetectedAxis withTicks;
    for (const LineCandidate* line : order) {
        DetectedAxis axis = read(*line);
        if (axis.scaled) {
            return axis;
        }
        if (axis.labelsRead >= 2 && !withLabels.found) {
            withLabels = axis;
        }
        if (axis.found && !withTicks.found) {
            withTicks = std::move(axis);
        }
    }
    return withLabels.found ? withLabels : withTicks;
}

QString axisMessage(const AxisDetection& d) {
    const auto problem = [](const DetectedAxis& a, const char* name) {
        if (a.labelsRead < 2) {
            return QStringLiteral("no readable labels on the %1 axis").arg(QLatin1String(name));
        }
        return QStringLiteral("the labels of the %1 axis do not agree with its ticks")
            .arg(QLatin1String(name));
    };
    if (!d.x.found && !d.y.found) {
        return QStringLiteral("Found no axes: no long straight dark lines with tick marks.");
    }
    if (!d.y.found) {
        return QStringLiteral("Found the X axis but no Y axis.");
    }
    if (!d.x.found) {
        return QStringLiteral("Found the Y axis but no X axis.");
    }
    if (d.x.scaled) {
        return QStringLiteral("Found the X axis but %1.").arg(problem(d.y, "Y"));
    }
    if (d.y.scaled) {
        return QStringLiteral("Found the Y axis but %1.").arg(problem(d.x, "X"));
    }
    return QStringLiteral("Found both axes but %1, and %2.")
        .arg(problem(d.x, "X"), problem(d.y, "Y"));
}

}  // namespace

AxisDetection detectAxes(const QImage& picture, TextReader* reader,
                         const std::vector<PageWord>* words) {
    AxisDetection d;
    if (picture.isNull()) {
        d.message = QStringLiteral("Found no axes: there is no picture.");
        return d;
    }
    const Darkness darkness(picture);
    d.x = readAxis(darkness, false, reader, words);
    d.y = readAxis(darkness, true, reader, words);
    if (d.x.found && d.y.found) {
        d.plotArea = QRect(QPoint(int(std::lround(d.y.line)), int(std::lround(d.y.from))),
                           QPoint(int(std::lround(d.x.to)), int(std::lround(d.x.line))));
    }
    if (!d.x.scaled || !d.y.scaled) {
        d.message = axisMessage(d);
        return d;
    }
    d.complete = true;
    d.plotType = d.x.log ? (d.y.log ? PlotType::LogLog : PlotType::SemiLogX)
                         : (d.y.log ? PlotType::SemiLogY : PlotType::Linear);
    const double x0 = d.x.positionOf(d.x.lowValue);
    const double x1 = d.x.positionOf(d.x.highValue);
    const double y0 = d.y.positionOf(d.y.lowValue);
    const double y1 = d.y.positionOf(d.y.highValue);
    d.points[0] = {QPointF(x0, y0), d.x.lowValue, d.y.lowValue};
    d.points[1] = {QPointF(x1, y0), d.x.highValue, d.y.lowValue};
    d.points[2] = {QPointF(x0, y1), d.x.lowValue, d.y.highValue};
    return d;
}
