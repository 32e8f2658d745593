#include "document/extract_commands.h"

#include <algorithm>
#include <limits>

#include "calibration/calibration_table.h"
#include "document/calibration_session.h"
#include "document/work_document.h"
#include "platform/errors.h"
#include "platform/number_text.h"

ExtractCommands::ExtractCommands(WorkDocument& document, CalibrationSession& calibration)
    : document_(document), calibration_(calibration) {}

bool ExtractCommands::calibrated() const {
    return calibration_.getBool(QStringLiteral("calibrated"));
}

void ExtractCommands::updateExtractCommand() {
    if (view_ != nullptr) {
        view_->enableExtractCommand(calibrated());
    }
}

void ExtractCommands::toolsExtractCurveExecute() {
    if (view_ == nullptr) {
        return;
    }
    if (!calibrated()) {
        view_->enableExtractCommand(false);
        return;
    }
    view_->showExtractDialog();
}

std::pair<double, double> ExtractCommands::calibrationXRange() const {
    const StringGrid& grid = document_.calibrationTable;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (int row = 1; row <= 3 && row < grid.RowCount(); ++row) {
        try {
            const double x = textToReal(grid.Cells(CalibrationTable::kDataXCol, row));
            low = std::min(low, x);
            high = std::max(high, x);
        } catch (const GrafeltoError&) {
            // A cell that is not a number gives no end of the range.
        }
    }
    if (low > high) {
        return {0.0, 0.0};
    }
    return {low, high};
}

AppendedPoints ExtractCommands::append(const CurveExtraction& extraction) {
    const AppendedPoints appended = appendCurvePoints(extraction.samples, document_.series);
    document_.refreshZoom();
    return appended;
}
