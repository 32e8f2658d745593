#pragma once

#include <span>

#include "document/curve_extractor.h"

class MarkerPainter;
class StringGrid;
struct WorkingState;

// What appending extracted points did.
struct AppendedPoints {
    int added = 0;   // rows written, each with its marker
    int noRoom = 0;  // points left out because the table was full
};

// Appends extracted points to the data table after the points already
// there, as a left click captures one: the row's X and Y as 6-digit texts,
// the point's pixel (its fractional position rounded to the nearest pixel,
// where its marker goes and where an undo takes it off) and its numbered
// marker. Stops when the table's rows are full.
AppendedPoints appendCurvePoints(std::span<const CurveSample> samples, WorkingState& state,
                                 StringGrid& table, MarkerPainter& markers);

// The report of an extraction: "n points extracted, k skipped", where the
// skipped ones are the X values without a point and the points the table
// had no room for.
QString extractionReport(const CurveExtraction& extraction, const AppendedPoints& appended);
