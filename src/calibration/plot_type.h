#pragma once

// The four kinds of axes. The work document holds the one in force; the
// "Plot Type" menu shows it ticked.
enum class PlotType { Linear, SemiLogX, SemiLogY, LogLog };

constexpr bool logX(PlotType t) {
    return t == PlotType::SemiLogX || t == PlotType::LogLog;
}
constexpr bool logY(PlotType t) {
    return t == PlotType::SemiLogY || t == PlotType::LogLog;
}
