#pragma once

#include <QPointF>
#include <QLocale>
#include <QString>

#include <cmath>
#include <limits>

#include "platform/types.h"

// One captured point as the work holds it: the pixel its marker is on, the
// texts of its table row and the exact picture position it was taken at.
// A point read from a vector path also keeps its values with every digit,
// for the CSV exports; NaN otherwise.
struct PointEntry {
    TPoint pixel{};
    QString x;
    QString y;
    QPointF exact;
    double valueX = std::numeric_limits<double>::quiet_NaN();
    double valueY = std::numeric_limits<double>::quiet_NaN();

    bool hasValues() const { return !std::isnan(valueX) && !std::isnan(valueY); }
    // The values as the shortest texts that read back as the same numbers.
    QString valueXText() const { return QString::number(valueX, 'g', QLocale::FloatingPointShortest); }
    QString valueYText() const { return QString::number(valueY, 'g', QLocale::FloatingPointShortest); }

    friend bool operator==(const PointEntry& a, const PointEntry& b) {
        // Values that are not there (NaN) are alike.
        const auto same = [](double u, double v) { return u == v || (std::isnan(u) && std::isnan(v)); };
        return a.pixel == b.pixel && a.x == b.x && a.y == b.y && a.exact == b.exact &&
               same(a.valueX, b.valueX) && same(a.valueY, b.valueY);
    }
};
