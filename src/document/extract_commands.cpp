#include "document/extract_commands.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calibration/calibration_table.h"
#include "calibration/plot_type.h"
#include "document/calibration_session.h"
#include "document/edit_controller.h"
#include "document/work_document.h"
#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/user_dialogs.h"

ExtractCommands::ExtractCommands(WorkDocument& document, CalibrationSession& calibration,
                                 EditController& edits)
    : document_(document), calibration_(calibration), edits_(edits) {}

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

int ExtractCommands::pickReach(double zoom) {
    return zoom > 0.0 && zoom < 1.0 ? int(std::ceil(2.0 / zoom)) : 2;
}

ExtractCommands::Pick ExtractCommands::pickAt(int x, int y, int reach) {
    const QImage& picture = document_.picture.image();
    if (picture.isNull() || x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) {
        return Pick::OffPicture;
    }
    const CurvePick picked = pickCurve(picture, x, y, reach);
    if (!picked.onCurve()) {
        return Pick::Paper;
    }
    pick_ = picked;
    start_ = QPointF(picked.at);
    switch (picked.kind) {
    case CurvePick::Kind::Frame:
        return Pick::Frame;
    case CurvePick::Kind::GridLine:
        return Pick::GridLine;
    default:
        return Pick::Picked;
    }
}

int ExtractCommands::defaultTolerance() const {
    return int(std::lround(pick_ ? pick_->tolerance : kDefaultCurveTolerance));
}

QImage ExtractCommands::highlight(int tolerance, QRgb colour) const {
    if (!pick_ || document_.picture.Empty()) {
        return QImage();
    }
    return curveMatchMask(document_.picture.image(), pick_->colour, pick_->paper, tolerance,
                          colour);
}

std::optional<QString> ExtractCommands::extract(const ExtractRequest& request) {
    if (!calibrated()) {
        showMessage(QStringLiteral("This image must 1st be calibrated!"),
                    QStringLiteral("Image Not Calibrated"), MsgIcon::Error);
        return std::nullopt;
    }
    if (!pick_) {
        showMessage(QStringLiteral("Click the curve on the picture first."),
                    QStringLiteral("Extract Curve"), MsgIcon::Information);
        return std::nullopt;
    }
    const PlotType plotType = document_.plotType();
    const double fromX = textToReal(request.fromX);
    const double toX = textToReal(request.toX);
    const std::vector<double> xs =
        request.byStep ? curveXValuesByStep(fromX, toX, textToReal(request.step), plotType)
                       : curveXValuesByCount(fromX, toX, textToInt(request.points), plotType);
    CurveExtractor extractor(document_.picture.image(), document_.calibration.coefficients(),
                             plotType);
    extractor.colour = pick_->colour;
    extractor.paper = pick_->paper;
    extractor.tolerance = request.tolerance;
    extractor.start = start_;
    // Thousands of X values on a large picture take a while: the extraction
    // runs off the window's thread, with its progress and Cancel.
    CurveExtraction got;
    const bool finished = dialogs().runLongWork(
        LongWorkRequest{QStringLiteral("Extract Curve"), QStringLiteral("Following the curve...")},
        [&](WorkProgress& progress) { got = extractor.extract(xs, &progress); });
    if (!finished) {
        return QStringLiteral("Extraction cancelled: no point was added.");
    }
    // The whole extraction is one step of the edit history.
    AppendedPoints appended;
    edits_.recordChange([&] { appended = append(got); });
    return extractionReport(got, appended);
}
