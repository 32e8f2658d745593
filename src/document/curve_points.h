#pragma once

#include <span>

#include "analysis/curve_extractor.h"

class PointSeries;

// What appending extracted points did.
struct AppendedPoints {
    int added = 0;   // rows written, each with its marker
    int noRoom = 0;  // points left out because the table was full
};

// Appends extracted points to the series after the points already there,
// as a left click captures one: the row's X and Y as 6-digit texts, the
// exact position, and its numbered marker on the pixel holding it. Stops
// when the series is full.
AppendedPoints appendCurvePoints(std::span<const CurveSample> samples, PointSeries& series);

// The report of an extraction: "n points extracted, k skipped", where the
// skipped ones are the X values without a point, followed by ", m did not
// fit" when the table had no room for m of the points found.
QString extractionReport(const CurveExtraction& extraction, const AppendedPoints& appended);
