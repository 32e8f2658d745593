#pragma once

#include <QPointF>
#include <QString>

#include "platform/types.h"

// One captured point as the work holds it: the pixel its marker is on, the
// texts of its table row and the exact picture position it was taken at.
// A point read from a vector path also keeps its values with every digit
// (the shortest texts that read back as the same numbers), for the CSV
// exports; empty otherwise.
struct PointEntry {
    TPoint pixel{};
    QString x;
    QString y;
    QPointF exact;
    QString exactX = {};
    QString exactY = {};
    friend bool operator==(const PointEntry&, const PointEntry&) = default;
};
