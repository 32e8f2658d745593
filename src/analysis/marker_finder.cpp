#include "analysis/marker_finder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "analysis/curve_colour.h"
#include "analysis/pixel_reader.h"

namespace {

// A patch of connected pixels of the marker's colour.
struct Patch {
    std::vector<QPoint> pixels;  // up to the limit it was grown with
    std::size_t count = 0;       // all of them
    QRect box;
    QPointF centre;  // of its coverage, its antialiased edge included
    // How much of the picture it covers, in pixels, its antialiased edge
    // included: the same for a marker wherever it lies between pixels,
    // while its count of pixels doubles where a thin stroke falls between
    // two rows.
    double mass = 0.0;
};

// The largest marker looked for, in pixels across: beyond it a patch is a
// curve or a line.
constexpr int kLargestMarker = 96;
// Patches up to this many times the picked marker are taken for markers
// that overlap.
constexpr int kMostOverlapping = 12;
// Another patch is a marker like the picked one when their coverages, laid
// over one another at their centres and blurred by a pixel, are this alike
// (the cosine of the angle between them): a marker of the same shape reaches
// 0.99 and more, also through a JPEG; a circle beside a triangle of its size
// about 0.95.
constexpr double kMinLikeness = 0.97;
// How much a single marker may cover against the picked one. A thin stroke
// lying between two rows of pixels covers up to 1.8 times what it covers on
// one row, as antialiasing draws it; two markers run together, from 1.5
// times on, if they are no single marker.
constexpr double kLeastOfOne = 0.5;
constexpr double kMostOfOne = 2.0;
constexpr double kLeastOfTwo = 1.5;

class Finder {
public:
    Finder(const QImage& picture, const CurveColour& colour, const QRect& within)
        : reader_(picture), colour_(colour), area_(within),
          seen_(std::size_t(within.width()) * std::size_t(within.height()), 0) {}

    bool member(int x, int y) const {
        return area_.contains(x, y) && colour_.matches(reader_.at(x, y));
    }

    // The patch of member pixels connected to (x, y) (8-connected), which
    // must be a member not yet met. Past `limit` pixels it keeps only their
    // count, and its centre is not worked out.
    Patch grow(int x, int y, std::size_t limit) {
        Patch patch;
        std::vector<QPoint> todo{QPoint(x, y)};
        mark(x, y);
        int left = x, right = x, top = y, bottom = y;
        while (!todo.empty()) {
            const QPoint p = todo.back();
            todo.pop_back();
            // Beyond the limit the pixels are only counted, but the rest of
            // the patch is still taken off the picture, so that its pixels
            // are not met again one by one.
            ++patch.count;
            if (patch.pixels.size() <= limit) {
                patch.pixels.push_back(p);
            }
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int i = p.x() + dx;
                    const int j = p.y() + dy;
                    if ((dx != 0 || dy != 0) && area_.contains(i, j) && !marked(i, j) &&
                        colour_.matches(reader_.at(i, j))) {
                        mark(i, j);
                        todo.push_back(QPoint(i, j));
                    }
                }
            }
        }
        patch.box = QRect(QPoint(left, top), QPoint(right, bottom));
        if (patch.count <= limit) {
            weigh(patch);
        }
        return patch;
    }

    bool marked(int x, int y) const { return seen_[index(x, y)] != 0; }

    // The marker's coverage on a (2·radius + 1)² grid of whole-pixel steps
    // about its centre, read between pixels, for laying markers over one
    // another where they truly lie rather than where their pixels are.
    std::vector<float> sample(const Patch& patch, int radius) const {
        const int side = 2 * radius + 1;
        std::vector<float> out(std::size_t(side) * std::size_t(side), 0.0f);
        const auto at = [&](int x, int y) -> float {
            if (!area_.contains(x, y)) {
                return 0.0f;
            }
            const float w = colour_.coverage(reader_.at(x, y));
            return patch.box.adjusted(-1, -1, 1, 1).contains(x, y) ? w : 0.0f;
        };
        for (int j = 0; j < side; ++j) {
            for (int i = 0; i < side; ++i) {
                const double x = patch.centre.x() + (i - radius);
                const double y = patch.centre.y() + (j - radius);
                const int x0 = int(std::floor(x));
                const int y0 = int(std::floor(y));
                const auto tx = float(x - x0);
                const auto ty = float(y - y0);
                const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
                const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
                out[std::size_t(j) * std::size_t(side) + std::size_t(i)] = top + (bottom - top) * ty;
            }
        }
        return out;
    }

    const QRect& area() const { return area_; }

    // The centre of a patch's coverage: its pixels and the faint ones round
    // them, each by how much the marker covers it.
    void weigh(Patch& patch) const {
        const QRect around = patch.box.adjusted(-1, -1, 1, 1).intersected(area_);
        std::vector<std::uint8_t> own(std::size_t(around.width()) * std::size_t(around.height()), 0);
        const auto cell = [&](int x, int y) {
            return std::size_t(y - around.top()) * std::size_t(around.width()) +
                   std::size_t(x - around.left());
        };
        for (const QPoint& p : patch.pixels) {
            own[cell(p.x(), p.y())] = 1;
        }
        double sw = 0.0;
        double sx = 0.0;
        double sy = 0.0;
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                const double w = colour_.coverage(reader_.at(x, y));
                // A member of another patch beside this one is not its edge.
                if (w <= 0.0 || (w >= CurveColour::kMemberCoverage && own[cell(x, y)] == 0)) {
                    continue;
                }
                sw += w;
                sx += w * x;
                sy += w * y;
            }
        }
        patch.centre = sw > 0.0 ? QPointF(sx / sw, sy / sw) : QPointF(patch.box.center());
        patch.mass = sw;
    }

private:
    std::size_t index(int x, int y) const {
        return std::size_t(y - area_.top()) * std::size_t(area_.width()) +
               std::size_t(x - area_.left());
    }
    void mark(int x, int y) { seen_[index(x, y)] = 1; }

    PixelReader reader_;
    const CurveColour& colour_;
    QRect area_;
    std::vector<std::uint8_t> seen_;
};

// A sampled marker blurred by a pixel ([1 2 1] / 4 across and down): a thin
// stroke that one marker shows on a row of pixels and another, lying half a
// pixel further, spreads over two rows then looks alike, while shapes stay
// apart.
std::vector<float> softened(const std::vector<float>& sample, int radius) {
    const int side = 2 * radius + 1;
    const auto at = [&](const std::vector<float>& v, int i, int j) {
        return i < 0 || j < 0 || i >= side || j >= side
                   ? 0.0f
                   : v[std::size_t(j) * std::size_t(side) + std::size_t(i)];
    };
    const auto cell = [&](int i, int j) { return std::size_t(j) * std::size_t(side) + std::size_t(i); };
    std::vector<float> across(sample.size());
    std::vector<float> out(sample.size());
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            across[cell(i, j)] =
                0.25f * at(sample, i - 1, j) + 0.5f * at(sample, i, j) + 0.25f * at(sample, i + 1, j);
        }
    }
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            out[cell(i, j)] =
                0.25f * at(across, i, j - 1) + 0.5f * at(across, i, j) + 0.25f * at(across, i, j + 1);
        }
    }
    return out;
}

// How alike two sampled markers are: the cosine of the angle between their
// coverages, 1 for the same shape.
double likeness(const std::vector<float>& a, const std::vector<float>& b) {
    double ab = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        ab += double(a[k]) * b[k];
        aa += double(a[k]) * a[k];
        bb += double(b[k]) * b[k];
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Parts a patch of `count` overlapping markers by where its pixels lie (k
// means, started from pixels far apart), each part's centre that of its
// pixels' coverage.
std::vector<QPointF> part(const Patch& patch, int count) {
    std::vector<QPointF> centres;
    centres.push_back(QPointF(patch.pixels.front()));
    while (int(centres.size()) < count) {
        double farthest = -1.0;
        QPointF next;
        for (const QPoint& p : patch.pixels) {
            double nearest = std::numeric_limits<double>::infinity();
            for (const QPointF& c : centres) {
                nearest = std::min(nearest, std::hypot(p.x() - c.x(), p.y() - c.y()));
            }
            if (nearest > farthest) {
                farthest = nearest;
                next = QPointF(p);
            }
        }
        centres.push_back(next);
    }
    std::vector<int> owner(patch.pixels.size(), 0);
    for (int round = 0; round < 20; ++round) {
        for (std::size_t n = 0; n < patch.pixels.size(); ++n) {
            const QPoint& p = patch.pixels[n];
            double best = std::numeric_limits<double>::infinity();
            for (std::size_t c = 0; c < centres.size(); ++c) {
                const double d = std::hypot(p.x() - centres[c].x(), p.y() - centres[c].y());
                if (d < best) {
                    best = d;
                    owner[n] = int(c);
                }
            }
        }
        std::vector<QPointF> sums(centres.size());
        std::vector<int> counts(centres.size(), 0);
        for (std::size_t n = 0; n < patch.pixels.size(); ++n) {
            sums[std::size_t(owner[n])] += QPointF(patch.pixels[n]);
            ++counts[std::size_t(owner[n])];
        }
        for (std::size_t c = 0; c < centres.size(); ++c) {
            if (counts[c] > 0) {
                centres[c] = sums[c] / double(counts[c]);
            }
        }
    }
    return centres;
}

// Whether a line of text starts just right of a marker centred at `centre`,
// `size` across, as a legend writes a series' name beside its marker: dark
// grey ink, not of the marker's colour, within a short reach of its right
// edge, in at least three runs of columns (glyphs), in the rows the marker
// spans. A grid line, the frame or another marker is one run.
bool textBeside(const PixelReader& reader, const CurveColour& colour, const QRect& area,
                QPointF centre, QSize size) {
    constexpr int kDarkest = 140;  // luminance of text ink at most
    constexpr int kGreyChroma = 60;
    constexpr int kMinGlyphs = 3;
    constexpr int kGlyphGap = 8;  // a wider pause ends the text
    const int half = std::max(size.height() / 2 + 2, 6);
    const int cy = int(std::lround(centre.y()));
    const int from = int(std::lround(centre.x() + size.width() / 2.0)) + 2;
    const int reach = std::max(16, 2 * size.width());
    const auto inkColumn = [&](int x) {
        for (int y = cy - half; y <= cy + half; ++y) {
            if (!area.contains(x, y)) {
                continue;
            }
            const QRgb p = reader.at(x, y);
            const int r = qRed(p);
            const int g = qGreen(p);
            const int b = qBlue(p);
            if ((299 * r + 587 * g + 114 * b) / 1000 <= kDarkest &&
                std::max({r, g, b}) - std::min({r, g, b}) <= kGreyChroma && !colour.matches(p)) {
                return true;
            }
        }
        return false;
    };
    int x = from;
    while (x <= from + reach && !inkColumn(x)) {
        ++x;
    }
    if (x > from + reach) {
        return false;
    }
    int glyphs = 0;
    int gap = kGlyphGap + 1;
    for (int quiet = 0; quiet <= kGlyphGap && x <= area.right(); ++x) {
        if (inkColumn(x)) {
            glyphs += gap > 0 ? 1 : 0;
            gap = 0;
            quiet = 0;
        } else {
            ++gap;
            ++quiet;
        }
    }
    return glyphs >= kMinGlyphs;
}

}  // namespace

MarkerSearch findMarkers(const QImage& picture, const CurvePick& pick, const QRect& within,
                         WorkProgress* progress) {
    MarkerSearch result;
    const QRect area = within.intersected(picture.rect());
    if (picture.isNull() || area.isEmpty() || !pick.onCurve()) {
        result.refused = QStringLiteral("Click on a marker first.");
        return result;
    }
    const CurveColour colour(pick.colour, pick.paper, pick.tolerance,
                             CurveColour::kMarkerOvershoot);
    Finder finder(picture, colour, area);

    // The picked marker: the patch of the pick's colour at (or next to) the
    // snapped pixel.
    QPoint seed(-1, -1);
    for (int r = 0; r <= 2 && seed.x() < 0; ++r) {
        for (int dy = -r; dy <= r && seed.x() < 0; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                if (finder.member(pick.at.x() + dx, pick.at.y() + dy)) {
                    seed = pick.at + QPoint(dx, dy);
                    break;
                }
            }
        }
    }
    if (seed.x() < 0) {
        result.refused = QStringLiteral("No marker there: click on a marker.");
        return result;
    }
    constexpr std::size_t kLargestArea = std::size_t(kLargestMarker) * kLargestMarker;
    const Patch picked = finder.grow(seed.x(), seed.y(), kLargestArea);
    if (picked.box.width() > kLargestMarker || picked.box.height() > kLargestMarker ||
        picked.count > kLargestArea) {
        result.refused =
            QStringLiteral("That looks like a line, not a marker: click on a single marker.");
        return result;
    }
    const double size = double(picked.pixels.size());
    const double mass = picked.mass;
    const int radius = std::max(picked.box.width(), picked.box.height()) / 2 + 2;
    const auto shapeOf = [&](const Patch& patch) {
        return softened(finder.sample(patch, radius), radius);
    };
    const std::vector<float> pickedSample = shapeOf(picked);
    result.centres.push_back(picked.centre);
    const PixelReader reader(picture);
    // A legend's marker, with the series' name beside it, is no data.
    const auto inLegend = [&](QPointF centre) {
        return textBeside(reader, colour, area, centre, picked.box.size());
    };
    if (inLegend(picked.centre)) {
        result.centres.clear();
    }

    const std::size_t limit = std::size_t(kMostOverlapping * size) + 16;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (progress != nullptr && (y & 63) == 0) {
            progress->setProgress(y - area.top(), area.height());
            if (progress->cancelled()) {
                return result;
            }
        }
        // Most of a chart is paper: a pixel like the one before it takes its
        // answer.
        QRgb last = 0;
        bool lastMember = false;
        bool known = false;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = reader.at(x, y);
            if (!known || p != last) {
                last = p;
                lastMember = colour.matches(p);
                known = true;
            }
            if (!lastMember || finder.marked(x, y)) {
                continue;
            }
            const Patch patch = finder.grow(x, y, limit);
            const double ratio = patch.mass / mass;
            if (patch.count > limit || !(ratio >= kLeastOfOne)) {
                continue;
            }
            const bool oneBox = patch.box.width() <= 1.4 * picked.box.width() + 2 &&
                                patch.box.height() <= 1.4 * picked.box.height() + 2;
            if (oneBox && ratio <= kMostOfOne) {
                if (likeness(shapeOf(patch), pickedSample) >= kMinLikeness) {
                    if (!inLegend(patch.centre)) {
                        result.centres.push_back(patch.centre);
                    }
                    continue;
                }
                if (ratio < kLeastOfTwo) {
                    continue;
                }
            }
            // Several markers run together: as many as its coverage holds,
            // when it is no wider than that many side by side.
            const int count = int(std::lround(ratio));
            if (count < 2 || patch.box.width() > count * (picked.box.width() + 2) ||
                patch.box.height() > count * (picked.box.height() + 2)) {
                continue;
            }
            for (const QPointF& c : part(patch, count)) {
                result.centres.push_back(c);
            }
            result.overlapping += count;
        }
    }
    return result;
}
