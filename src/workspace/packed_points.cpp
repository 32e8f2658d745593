/*
 * Packs a curve's points into flat arrays and rebuilds them as PointEntry objects. Adding a point
 * appends its place, both texts and their end offsets together, so index i stays in step across
 * the arrays. Reading slices the shared text block by those offsets.
 */
#include "workspace/packed_points.h"

#include <cmath>
#include <limits>

PackedPoints::PackedPoints(const std::vector<PointEntry>& points) {
    qsizetype characters = 0;
    for (const PointEntry& p : points) {
        characters += p.x.size() + p.y.size();
    }
    reserve(points.size(), characters);
    for (const PointEntry& p : points) {
        add(p.pixel, p.exact, p.x, p.y, p.valueX, p.valueY);
    }
}

void PackedPoints::reserve(std::size_t points, qsizetype characters) {
    places_.reserve(points);
    ends_.reserve(2 * points);
    texts_.reserve(characters);
}

void PackedPoints::add(TPoint pixel, QPointF exact, QStringView x, QStringView y, double valueX,
                       double valueY) {
    if (!valued_ && (!std::isnan(valueX) || !std::isnan(valueY))) {
        constexpr double none = std::numeric_limits<double>::quiet_NaN();
        // Earlier points had no values, so they get NaN pairs here. This must come before the new
        // place is pushed, or values_ would run one pair ahead.
        values_.assign(places_.size(), {none, none});
        valued_ = true;
    }
    places_.push_back(Place{pixel, exact});
    texts_.append(x);
    // Texts "1.5" and "20" in the first point give the ends 3 and 5.
    ends_.push_back(std::uint32_t(texts_.size()));
    texts_.append(y);
    ends_.push_back(std::uint32_t(texts_.size()));
    if (valued_) {
        values_.push_back({valueX, valueY});
    }
}

PointEntry PackedPoints::at(std::size_t i) const {
    PointEntry e{places_[i].pixel, x(i).toString(), y(i).toString(), places_[i].exact};
    if (valued_) {
        e.valueX = values_[i][0];
        e.valueY = values_[i][1];
    }
    return e;
}

std::vector<PointEntry> PackedPoints::unpack() const {
    std::vector<PointEntry> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) {
        out.push_back(at(i));
    }
    return out;
}
