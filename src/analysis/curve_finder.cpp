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
// Colours with less spread between their channels than this are greys.
constexpr int kGreyChroma = 30;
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
                cores.push_back({x, y, at(x, y)});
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
            std::vector<std::pair<float, TColor>> darkest;
            for (std::size_t i = 0; i < cores.size(); ++i) {
                const TColor c = cores[i].colour;
                if (owner[i] < 0 && (!grey || chroma(c) < kGreyChroma + 10) &&
                    judge.matches(qRgb(colorRed(c), colorGreen(c), colorBlue(c)))) {
                    near.push_back(i);
                    darkest.emplace_back(float(colourDistance(c, paper)), c);
                }
            }
            if (darkest.empty()) {
                break;
            }
            const std::size_t p98 = darkest.size() * 49 / 50;
            std::nth_element(darkest.begin(), darkest.begin() + std::ptrdiff_t(p98), darkest.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            centre = darkest[p98].second;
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
        int blendOf = -1;
        for (std::size_t k = 0; k < found.size() && blendOf < 0; ++k) {
            if (found[k].spread >= 0.0 &&
                CurveColour(found[k].colour, paper, kBlendTolerance)
                        .coverage(qRgb(colorRed(centre), colorGreen(centre), colorBlue(centre))) > 0.0F) {
                blendOf = int(k);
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
            curves.push_back(found[c]);
        }
    }
    return curves;
}
