#pragma once

// The four kinds of axes. The program never stores one: it is whichever item
// of the "Plot Type" menu is ticked when it is needed.
enum class PlotType { Linear, SemiLogX, SemiLogY, LogLog };

constexpr bool logX(PlotType t) {
    return t == PlotType::SemiLogX || t == PlotType::LogLog;
}
constexpr bool logY(PlotType t) {
    return t == PlotType::SemiLogY || t == PlotType::LogLog;
}
