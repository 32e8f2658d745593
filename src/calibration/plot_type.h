#pragma once

// The four kinds of axes. The work document holds the one in force; the
// "Plot Type" menu shows it ticked.
enum class PlotType { Linear, SemiLogX, SemiLogY, LogLog };

// The four in the order the menu lists them, with the menu's caption.
inline constexpr PlotType kPlotTypes[] = {PlotType::Linear, PlotType::SemiLogX,
                                          PlotType::SemiLogY, PlotType::LogLog};
constexpr const char* plotTypeCaption(PlotType t) {
    switch (t) {
    case PlotType::Linear:
        return "Linear";
    case PlotType::SemiLogX:
        return "Semi-Log X-Axis";
    case PlotType::SemiLogY:
        return "Semi-Log Y-Axis";
    case PlotType::LogLog:
        return "Log-Log";
    }
    return "";
}

constexpr bool logX(PlotType t) {
    return t == PlotType::SemiLogX || t == PlotType::LogLog;
}
constexpr bool logY(PlotType t) {
    return t == PlotType::SemiLogY || t == PlotType::LogLog;
}
