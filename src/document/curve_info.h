#pragma once

#include <QString>

#include "platform/types.h"

// A curve's name and the colour its markers are drawn in.
struct CurveInfo {
    QString name;
    TColor color = clBlack;
    friend bool operator==(const CurveInfo&, const CurveInfo&) = default;
};
