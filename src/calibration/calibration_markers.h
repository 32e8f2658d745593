#pragma once

#include <QString>

#include <vector>

#include "workspace/markers.h"

class StringGrid;

// The calibration markers that the calibration table asks for: one for every
// row 1..3 whose Pixel X cell is not empty, at the position its two pixel
// cells hold. Every row is read before any marker is touched, so a pixel
// cell that does not hold a whole number stops the caller before the
// picture changes (GrafeltoError "'<text>' is not a valid integer value";
// within a row the Pixel Y cell is read first).
//
// Rows 1..clickedRows hold points placed by clicking, whose cells may hold a
// position between pixel centres (a click on a zoomed-in view): their marker
// sits on the pixel holding that position. Other rows hold whole numbers.
std::vector<CalMarkerEntry> calibrationMarkerEntries(const StringGrid& table, int clickedRows = 0);

// The same, passing over rows whose pixel cells do not hold whole numbers.
// Used where a new picture receives the markers of a table kept from the
// previous one: a cell the user mistyped must not stop a picture opening.
std::vector<CalMarkerEntry> readableCalibrationMarkerEntries(const StringGrid& table,
                                                             int clickedRows = 0);

// The marker pixel of one pixel cell: a whole number, or for a clicked row
// also a position between pixel centres, which gives the pixel holding it.
// Anything else throws the integer conversion's GrafeltoError.
int calibrationCellPixel(const QString& text, bool clickedRow);
