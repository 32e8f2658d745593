#pragma once

#include <vector>

#include "workspace/markers.h"

class StringGrid;

// The calibration markers that the calibration table asks for: one for every
// row 1..3 whose Pixel X cell is not empty, at the position its two pixel
// cells hold. Every row is read before any marker is touched, so a pixel
// cell that does not hold a whole number stops the caller before the
// picture changes (GrafeltoError "'<text>' is not a valid integer value";
// within a row the Pixel Y cell is read first).
std::vector<CalMarkerEntry> calibrationMarkerEntries(const StringGrid& table);

// The same, passing over rows whose pixel cells do not hold whole numbers.
// Used where a new picture receives the markers of a table kept from the
// previous one: a cell the user mistyped must not stop a picture opening.
std::vector<CalMarkerEntry> readableCalibrationMarkerEntries(const StringGrid& table);
