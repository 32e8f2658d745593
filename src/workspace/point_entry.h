#pragma once

#include <QPointF>
#include <QString>

#include "platform/types.h"

// One captured point as the work holds it: the pixel its marker is on, the
// texts of its table row and the exact picture position it was taken at.
struct PointEntry {
    TPoint pixel{};
    QString x;
    QString y;
    QPointF exact;
    friend bool operator==(const PointEntry&, const PointEntry&) = default;
};
