#include "analysis/curve_finder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "analysis/curve_colour.h"
#include "analysis/curve_extractor.h"
#include "analysis/pixel_reader.h"

namespace {

// Pixels nearer the axes than this belong to them (their antialiased edges,
// the ticks inside).
constexpr int kAxisMargin = 3;
// How far off the line of blends of a curve's colour with the paper a
// pixel may lie and still be the curve's (see CurveColour): enough for
// JPEG's spread, too little for a grey to pass for a colour.
constexpr double kBlendTolerance = 30.0;
// A row or column this much covered by greyish ink is a line (a grid line,
// dotted one on, two off, included).
constexpr double kLineCover = 0.15;
// A colour this near the line of blends (in CurveColour's units) lies on it.
constexpr float kOnTheLine = 8.0F;
// Colours with less spread between their channels than this are greys.
constexpr int kGreyChroma = 30;
// A pixel's chroma is smeared when its neighbourhood holds this many times
// as much for each step of darkness.
constexpr double kSmeared = 1.5;
// A curve crosses at least this share of the plot's columns.
constexpr double kMinSpread = 0.2;

struct Core {
    int x;
    int y;
    TColor colour;
};

int chroma(TColor c) {
    const int r = colorRed(c);
    const int g = colorGreen(c);
    const int b = colorBlue(c);
    return std::max({r, g, b}) - std::min({r, g, b});
}

TColor toTColor(QRgb c) {
    return makeColor(qRed(c), qGreen(c), qBlue(c));
}

// The legend's text beside a short stroke of curve `c` standing alone (no
// more of the curve above, below or at its ends): the line of text that
// starts just right of it, or an empty box when there is no such stroke.
template <typename OwnerOf, typename Ink>
QRect legendTextOf(int c, const QRect& area, const OwnerOf& ownerOf, const Ink& ink) {
    constexpr int kMinStroke = 12;
    constexpr int kMaxStroke = 100;
    constexpr int kTextReach = 25;  // from the stroke's end to the text
    constexpr int kTextGap = 10;    // a wider pause ends the text
    constexpr int kHalfLine = 9;    // rows above and below the stroke the text may take
    const auto mine = [&](int x, int y) { return ownerOf(x, y) == c; };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right();) {
            if (!mine(x, y)) {
                ++x;
                continue;
            }
            const int from = x;
            while (x <= area.right() && (mine(x, y) || mine(x + 1, y))) {
                ++x;
            }
            const int to = x - 1;
            if (to - from + 1 < kMinStroke || to - from + 1 > kMaxStroke) {
                continue;
            }
            bool alone = true;
            for (int dy : {-4, -3, 3, 4}) {
                for (int a = from - 3; a <= to + 3 && alone; ++a) {
                    alone = !mine(a, y + dy);
                }
            }
            for (int dy = -2; dy <= 2 && alone; ++dy) {
                for (int k = 2; k <= 4 && alone; ++k) {
                    alone = !mine(from - k, y + dy) && !mine(to + k, y + dy);
                }
            }
            if (!alone) {
                continue;
            }
            const auto textColumn = [&](int a) {
                for (int dy = -kHalfLine; dy <= kHalfLine; ++dy) {
                    if (area.contains(a, y + dy) && ink(a, y + dy) && !mine(a, y + dy)) {
                        return true;
                    }
                }
                return false;
            };
            int start = to + 3;
            while (start <= to + kTextReach && !textColumn(start)) {
                ++start;
            }
            if (start > to + kTextReach || start > area.right()) {
                continue;
            }
            int end = start;
            for (int a = start; a <= area.right() && a - end <= kTextGap; ++a) {
                if (textColumn(a)) {
                    end = a;
                }
            }
            // The whole line's height, not just the ink's: the reader tells
            // "w" from "W" by the room above it.
            return QRect(QPoint(start, y - kHalfLine), QPoint(end, y + kHalfLine))
                .intersected(area);
        }
    }
    return {};
}

}  // namespace

std::vector<FoundCurve> findCurves(const QImage& picture, const QRect& plotArea) {
    const QRect area =
        plotArea.intersected(picture.rect())
            .adjusted(kAxisMargin, kAxisMargin, -kAxisMargin, -kAxisMargin);
    if (area.width() < 20 || area.height() < 20) {
        return {};
    }
    const PixelReader pixels(picture);
    const int w = area.width();
    const int h = area.height();
    std::vector<TColor> colours(std::size_t(w) * std::size_t(h));
    const auto at = [&](int x, int y) -> TColor& {
        return colours[std::size_t(y - area.top()) * std::size_t(w) + std::size_t(x - area.left())];
    };
    // The paper: the commonest colour, to 5 bits a channel.
    std::map<TColor, int> bins;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const TColor c = toTColor(pixels.at(x, y));
            at(x, y) = c;
            ++bins[c & 0xF8F8F8];
        }
    }
    const TColor paperBin =
        std::max_element(bins.begin(), bins.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    const TColor paper = paperBin | 0x040404;
    std::vector<float> distance(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        distance[i] = float(colourDistance(colours[i], paper));
    }
    const auto distanceAt = [&](int x, int y) {
        return distance[std::size_t(y - area.top()) * std::size_t(w) + std::size_t(x - area.left())];
    };
    const auto ink = [&](int x, int y) { return distanceAt(x, y) >= kMinCurveContrast; };
    // Rows and columns of grey lines: grey ink along a good part of them.
    // Their grey pixels are left out; a curve's colours on them are not.
    const auto greyInk = [&](int x, int y) { return ink(x, y) && chroma(at(x, y)) < kGreyChroma + 10; };
    std::vector<bool> lineRow(std::size_t(h), false);
    std::vector<bool> lineColumn(std::size_t(w), false);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int count = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            count += greyInk(x, y) ? 1 : 0;
        }
        lineRow[std::size_t(y - area.top())] = count >= kLineCover * w;
    }
    for (int x = area.left(); x <= area.right(); ++x) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            count += greyInk(x, y) ? 1 : 0;
        }
        lineColumn[std::size_t(x - area.left())] = count >= kLineCover * h;
    }
    // A pixel's colour with the chroma of its neighbourhood: JPEG smears a
    // thin line's chroma over the pixels around it and keeps its luminance
    // sharp, so the chroma the ink around a pixel holds for each step of
    // its darkness is nearer the line's than the pixel's own. The pixel
    // keeps its luminance.
    const auto ycc = [](TColor c) {
        const double r = colorRed(c);
        const double g = colorGreen(c);
        const double b = colorBlue(c);
        return std::array<double, 3>{0.299 * r + 0.587 * g + 0.114 * b,
                                     -0.168736 * r - 0.331264 * g + 0.5 * b,
                                     0.5 * r - 0.418688 * g - 0.081312 * b};
    };
    const std::array<double, 3> paperYcc = ycc(paper);
    const auto desmeared = [&](int x, int y) {
        constexpr int kReach = 2;
        double dark = 0.0;
        double cb = 0.0;
        double cr = 0.0;
        for (int dy = -kReach; dy <= kReach; ++dy) {
            for (int dx = -kReach; dx <= kReach; ++dx) {
                if (!area.contains(x + dx, y + dy)) {
                    continue;
                }
                const std::array<double, 3> q = ycc(at(x + dx, y + dy));
                const double d = paperYcc[0] - q[0];
                if (d > 2.0) {
                    dark += d;
                    cb += q[1] - paperYcc[1];
                    cr += q[2] - paperYcc[2];
                }
            }
        }
        const std::array<double, 3> p = ycc(at(x, y));
        const double d = paperYcc[0] - p[0];
        if (dark <= 0.0 || d <= 0.0) {
            return at(x, y);
        }
        // Only where the pixel has lost chroma to its neighbours: it keeps
        // its own where it holds as much (a clean picture, a crossing).
        const double own = std::hypot(p[1] - paperYcc[1], p[2] - paperYcc[2]) / d;
        if (std::hypot(cb, cr) / dark <= kSmeared * own) {
            return at(x, y);
        }
        const double b = paperYcc[1] + cb / dark * d;
        const double r = paperYcc[2] + cr / dark * d;
        const auto channel = [](double v) { return int(std::clamp(std::lround(v), 0L, 255L)); };
        return makeColor(channel(p[0] + 1.402 * r), channel(p[0] - 0.344136 * b - 0.714136 * r),
                         channel(p[0] + 1.772 * b));
    };
    // A stroke's core: ink at least nearly as far from the paper as any of
    // its neighbours.
    std::vector<Core> cores;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const bool onLineRow = lineRow[std::size_t(y - area.top())];
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!ink(x, y) ||
                ((onLineRow || lineColumn[std::size_t(x - area.left())]) && greyInk(x, y))) {
                continue;
            }
            float most = 0.0F;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (area.contains(x + dx, y + dy)) {
                        most = std::max(most, distanceAt(x + dx, y + dy));
                    }
                }
            }
            if (distanceAt(x, y) >= 0.8F * most) {
                cores.push_back({x, y, desmeared(x, y)});
            }
        }
    }
    // Gather the cores by colour, the commonest first.
    std::vector<int> owner(cores.size(), -1);
    std::vector<FoundCurve> found;
    std::vector<std::vector<std::size_t>> members;
    for (int round = 0; round < 16; ++round) {
        std::map<TColor, int> counts;
        for (std::size_t i = 0; i < cores.size(); ++i) {
            if (owner[i] < 0) {
                ++counts[cores[i].colour & 0xF0F0F0];
            }
        }
        if (counts.empty()) {
            break;
        }
        const auto top = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        });
        if (top->second < std::max(10, w / 20)) {
            break;
        }
        // That bin's colours may be blends with the paper (a thin line seldom
        // covers a pixel whole): the curve's own colour lies beyond them on
        // the line of blends, where its darkest pixels are.
        std::array<double, 3> sum{};
        int n = 0;
        for (std::size_t i = 0; i < cores.size(); ++i) {
            if (owner[i] < 0 && (cores[i].colour & 0xF0F0F0) == top->first) {
                sum[0] += colorRed(cores[i].colour);
                sum[1] += colorGreen(cores[i].colour);
                sum[2] += colorBlue(cores[i].colour);
                ++n;
            }
        }
        TColor centre = makeColor(int(std::lround(sum[0] / n)), int(std::lround(sum[1] / n)),
                                  int(std::lround(sum[2] / n)));
        std::vector<std::size_t> near;
        for (int pass = 0; pass < 5; ++pass) {
            const CurveColour judge(centre, paper, kBlendTolerance);
            // A grey takes no colours: blends of a colour smeared by JPEG can
            // come near a grey's line of blends.
            const bool grey = chroma(centre) < kGreyChroma;
            near.clear();
            // The fullest of the colours that lie on the line of blends
            // itself (not where the curve crosses a grid line or another
            // curve, which darkens it off the line).
            std::vector<std::pair<float, TColor>> fullest;
            for (std::size_t i = 0; i < cores.size(); ++i) {
                const TColor c = cores[i].colour;
                const QRgb p = qRgb(colorRed(c), colorGreen(c), colorBlue(c));
                if (owner[i] < 0 && (!grey || chroma(c) < kGreyChroma + 10) && judge.matches(p)) {
                    near.push_back(i);
                    const CurveColour::Judgement j = judge.judge(p);
                    if (j.offLine <= kOnTheLine) {
                        fullest.emplace_back(j.coverage, c);
                    }
                }
            }
            if (fullest.empty()) {
                break;
            }
            const std::size_t p95 = fullest.size() * 19 / 20;
            std::nth_element(fullest.begin(), fullest.begin() + std::ptrdiff_t(p95), fullest.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            centre = fullest[p95].second;
        }
        if (near.empty()) {
            // The bin's own colours are no blend of anything: take them alone.
            for (std::size_t i = 0; i < cores.size(); ++i) {
                if (owner[i] < 0 && (cores[i].colour & 0xF0F0F0) == top->first) {
                    near.push_back(i);
                }
            }
        }
        // Paler blends of a curve found before, left over when the curve
        // took its members, are that curve's.
        // So are fuller strokes of its colour (a legend's, where a thin
        // curve never covers a pixel whole), which show its colour better.
        int blendOf = -1;
        const auto rgb = [](TColor c) { return qRgb(colorRed(c), colorGreen(c), colorBlue(c)); };
        for (std::size_t k = 0; k < found.size() && blendOf < 0; ++k) {
            if (found[k].spread < 0.0) {
                continue;
            }
            if (CurveColour(found[k].colour, paper, kBlendTolerance).coverage(rgb(centre)) > 0.0F) {
                blendOf = int(k);
            } else if (chroma(centre) >= kGreyChroma &&
                       CurveColour(centre, paper, kBlendTolerance).coverage(rgb(found[k].colour)) >
                           0.0F) {
                blendOf = int(k);
                found[k].colour = centre;
            }
        }
        if (blendOf >= 0) {
            for (const std::size_t i : near) {
                owner[i] = blendOf;
            }
            std::vector<std::size_t>& into = members[std::size_t(blendOf)];
            into.insert(into.end(), near.begin(), near.end());
            members.emplace_back();
            found.push_back({centre, {}, -1.0, {}});
            continue;
        }
        // Taken, whether a curve or not, so that the next round looks at
        // other colours.
        std::vector<bool> column(std::size_t(w), false);
        std::vector<bool> row(std::size_t(h), false);
        for (const std::size_t i : near) {
            owner[i] = int(members.size());
            column[std::size_t(cores[i].x - area.left())] = true;
            row[std::size_t(cores[i].y - area.top())] = true;
        }
        const double spread = double(std::count(column.begin(), column.end(), true)) / w;
        const long rows = long(std::count(row.begin(), row.end(), true));
        members.push_back(near);
        if (spread >= kMinSpread && rows >= std::max(3, h / 30)) {
            found.push_back({centre, {}, spread, {}});
        } else {
            found.push_back({centre, {}, -1.0, {}});
        }
    }
    // Fuller strokes of a curve's colour than the curve itself shows (a
    // legend's, where a thin curve never covers a pixel whole) are too few
    // to be gathered above: each goes to the curve whose colour it is, more
    // fully, and a dozen or more of them show that colour better.
    const auto offPaper = [&](TColor c) {
        return std::array<double, 3>{double(colorRed(c) - colorRed(paper)),
                                     double(colorGreen(c) - colorGreen(paper)),
                                     double(colorBlue(c) - colorBlue(paper))};
    };
    std::vector<std::vector<TColor>> fuller(found.size());
    for (std::size_t i = 0; i < cores.size(); ++i) {
        if (owner[i] >= 0) {
            continue;
        }
        const std::array<double, 3> v = offPaper(cores[i].colour);
        const double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        for (std::size_t k = 0; k < found.size(); ++k) {
            if (found[k].spread < 0.0) {
                continue;
            }
            const std::array<double, 3> u = offPaper(found[k].colour);
            const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
            const double uv = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
            if (uu > 0.0 && uv > 0.0 && uv * uv >= 0.995 * 0.995 * uu * vv && vv >= uu &&
                vv <= 4.0 * uu) {
                owner[i] = int(k);
                members[k].push_back(i);
                fuller[k].push_back(cores[i].colour);
                break;
            }
        }
    }
    for (std::size_t k = 0; k < found.size(); ++k) {
        if (fuller[k].size() >= 12) {
            std::nth_element(fuller[k].begin(), fuller[k].begin() + std::ptrdiff_t(fuller[k].size() / 2),
                             fuller[k].end(), [&](TColor a, TColor b) {
                                 return colourDistance(a, paper) < colourDistance(b, paper);
                             });
            found[k].colour = fuller[k][fuller[k].size() / 2];
        }
    }
    // Each curve's start: in the column nearest the middle of its span where
    // it is one short run and no other colour is near.
    std::vector<int> ownerAt(colours.size(), -1);
    for (std::size_t i = 0; i < cores.size(); ++i) {
        if (owner[i] >= 0) {
            ownerAt[std::size_t(cores[i].y - area.top()) * std::size_t(w) +
                    std::size_t(cores[i].x - area.left())] = owner[i];
        }
    }
    const auto ownerOf = [&](int x, int y) {
        return area.contains(x, y) ? ownerAt[std::size_t(y - area.top()) * std::size_t(w) +
                                             std::size_t(x - area.left())]
                                   : -1;
    };
    std::vector<FoundCurve> curves;
    for (std::size_t c = 0; c < found.size(); ++c) {
        if (found[c].spread < 0.0) {
            continue;
        }
        std::vector<std::vector<int>> ys(static_cast<std::size_t>(w));
        int first = w;
        int last = -1;
        for (const std::size_t i : members[c]) {
            ys[std::size_t(cores[i].x - area.left())].push_back(cores[i].y);
            first = std::min(first, cores[i].x - area.left());
            last = std::max(last, cores[i].x - area.left());
        }
        const int middle = (first + last) / 2;
        bool placed = false;
        for (int d = 0; d <= w && !placed; ++d) {
            for (const int col : {middle - d, middle + d}) {
                if (placed || col < 0 || col >= w) {
                    continue;
                }
                std::vector<int>& column = ys[std::size_t(col)];
                if (column.empty()) {
                    continue;
                }
                std::sort(column.begin(), column.end());
                if (column.back() - column.front() > 3) {
                    continue;  // more than one short run: a crossing, a steep part
                }
                const int x = area.left() + col;
                const int y = column[column.size() / 2];
                bool clear = true;
                for (int dy = -8; dy <= 8 && clear; ++dy) {
                    for (int dx = -3; dx <= 3 && clear; ++dx) {
                        const int o = ownerOf(x + dx, y + dy);
                        clear = o < 0 || o == int(c);
                    }
                }
                if (clear) {
                    found[c].start = QPoint(x, y);
                    placed = true;
                }
            }
        }
        if (placed) {
            found[c].legendText = legendTextOf(int(c), area, ownerOf, ink);
            curves.push_back(found[c]);
        }
    }
    return curves;
}
