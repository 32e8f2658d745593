/*
 * Turns the pixel cells of the calibration table into marker entries. Both list functions run the
 * same loop and differ only in whether an unreadable cell ends the call or drops its row. Each
 * cell goes through calibrationCellPixel(), which tries a whole number first.
 */
#include "calibration/calibration_markers.h"

#include "calibration/calibration_table.h"
#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/string_grid.h"
#include "workspace/view_mapping.h"

namespace {

constexpr int kCalibrationRows = 3;

std::vector<CalMarkerEntry> entries(const StringGrid& table, int clickedRows, bool skipUnreadable) {
    std::vector<CalMarkerEntry> out;
    for (int r = 1; r <= kCalibrationRows; ++r) {
        if (table.Cells(CalibrationTable::kPixelXCol, r).isEmpty()) {
            continue;
        }
        try {
            const bool clicked = r <= clickedRows;
            const int y =
                calibrationCellPixel(table.Cells(CalibrationTable::kPixelYCol, r), clicked);
            const int x =
                calibrationCellPixel(table.Cells(CalibrationTable::kPixelXCol, r), clicked);
            // Reached only when both cells were read, so a row that fails is left out whole.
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

std::vector<CalMarkerEntry> calibrationMarkerEntries(const StringGrid& table, int clickedRows) {
    return entries(table, clickedRows, false);
}

std::vector<CalMarkerEntry> readableCalibrationMarkerEntries(const StringGrid& table,
                                                             int clickedRows) {
    return entries(table, clickedRows, true);
}

// In a clicked row "12.4" fails as a whole number, is read again as a real and goes to
// holdingPixel(); in other rows the first error is passed on.
int calibrationCellPixel(const QString& text, bool clickedRow) {
    try {
        return textToInt(text);
    } catch (const GrafeltoError&) {
        if (!clickedRow) {
            throw;
        }
        double position = 0.0;
        try {
            position = textToReal(text);
        } catch (const GrafeltoError&) {
            // The whole-number message names what the cell should hold.
            throw GrafeltoError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        }
        return holdingPixel(position);
    }
}
