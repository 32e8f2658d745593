#pragma once

#include <QPointF>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "workspace/point_entry.h"

// A curve's points held compactly while another curve is current: each
// point's marker pixel and exact position in one array, every text in one
// block, and the values read from a vector path only when some point has
// them. A point held as PointEntry costs two strings of its own (about a
// hundred bytes beside its texts); here it costs its 24 bytes of place, two
// offsets and its texts' characters.
class PackedPoints final {
public:
    PackedPoints() = default;
    explicit PackedPoints(const std::vector<PointEntry>& points);

    std::size_t size() const { return places_.size(); }
    bool empty() const { return places_.empty(); }
    TPoint pixel(std::size_t i) const { return places_[i].pixel; }
    QPointF exact(std::size_t i) const { return places_[i].exact; }
    QStringView x(std::size_t i) const { return text(2 * i); }
    QStringView y(std::size_t i) const { return text(2 * i + 1); }

    // Point i as the series holds it.
    PointEntry at(std::size_t i) const;
    std::vector<PointEntry> unpack() const;

    // Adds a point after the others.
    void add(TPoint pixel, QPointF exact, QStringView x, QStringView y, double valueX,
             double valueY);
    void reserve(std::size_t points, qsizetype characters);

private:
    struct Place {
        TPoint pixel;
        QPointF exact;
    };
    QStringView text(std::size_t k) const {
        const qsizetype from = k == 0 ? 0 : qsizetype(ends_[k - 1]);
        return QStringView(texts_).sliced(from, qsizetype(ends_[k]) - from);
    }

    std::vector<Place> places_;
    // Where each text ends in `texts_`: the X text of point i at 2i, its Y
    // text at 2i + 1. A string holds fewer characters than 32 bits count.
    std::vector<std::uint32_t> ends_;
    QString texts_;
    // Empty until a point has values; from then on a pair for every point.
    std::vector<std::array<double, 2>> values_;
    bool valued_ = false;
};
