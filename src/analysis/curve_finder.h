#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

#include "platform/types.h"

// A curve found by its colour inside the plot area.
struct FoundCurve {
    TColor colour = clBlack;  // its own colour, not a blend with the paper
    QPoint start;             // a pixel of it away from crossings and the legend
    double spread = 0.0;      // the share of the plot's columns it crosses
    // The legend's text beside a short stroke of this colour, when there is
    // a legend; empty otherwise.
    QRect legendText;
};

// The distinct colours of the curves inside `plotArea` (the axis lines
// themselves left out): colours of pixels that stand out from the paper,
// taken where a stroke is at its darkest rather than at its antialiased
// edges, without the pixels of long lines along the rows and columns (grid
// lines, the frame) and without colours that cross less than a fifth of the
// plot (text, the legend, a marker or two). Greys and black count when they
// run across the plot like a curve. The commonest colour comes first.
std::vector<FoundCurve> findCurves(const QImage& picture, const QRect& plotArea);
