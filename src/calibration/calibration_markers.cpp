#include "calibration/calibration_markers.h"

#include "calibration/calibration_table.h"
#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/string_grid.h"

namespace {

constexpr int kCalibrationRows = 3;

std::vector<CalMarkerEntry> entries(const StringGrid& table, bool skipUnreadable) {
    std::vector<CalMarkerEntry> out;
    for (int r = 1; r <= kCalibrationRows; ++r) {
        if (table.Cells(CalibrationTable::kPixelXCol, r).isEmpty()) {
            continue;
        }
        try {
            const int y = textToInt(table.Cells(CalibrationTable::kPixelYCol, r));
            const int x = textToInt(table.Cells(CalibrationTable::kPixelXCol, r));
            out.push_back(CalMarkerEntry{r, x, y});
        } catch (const GrafeltoError&) {
            if (!skipUnreadable) {
                throw;
            }
        }
    }
    return out;
}

}  // namespace

std::vector<CalMarkerEntry> calibrationMarkerEntries(const StringGrid& table) {
    return entries(table, false);
}

std::vector<CalMarkerEntry> readableCalibrationMarkerEntries(const StringGrid& table) {
    return entries(table, true);
}
