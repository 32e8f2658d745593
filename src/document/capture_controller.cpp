#include "document/capture_controller.h"

#include "calibration/calibration_markers.h"
#include "document/calibration_session.h"
#include "document/work_document.h"
#include "platform/number_text.h"
#include "platform/user_dialogs.h"
#include "workspace/view_mapping.h"

PixelData mapPixelToData(WorkDocument& document, double x, double y) {
    WorkingState& state = document.state;
    state.mapCoefficients = document.calibration.coefficients();
    const PixelData data = pixelToData(state.mapCoefficients, document.plotType(), x, y);
    state.mapNumerator = data.numerator;
    state.mapDeterminant = data.determinant;
    state.cursorDataInRange = data.finite();
    if (state.cursorDataInRange) {
        state.cursorDataX = data.x;
        state.cursorDataY = data.y;
    }
    return data;
}

CaptureController::CaptureController(WorkDocument& document, CalibrationSession& calibration)
    : document_(document), calibration_(calibration) {}

void CaptureController::press(Qt::MouseButton button, double x, double y) {
    if (calibration_.dialogOpen()) {
        calibration_.calibrationClick(button, x, y);
        return;
    }
    WorkingState& state = document_.state;
    StringGrid& table = document_.dataTable;
    const int capacity = table.RowCount() - 1;
    if (button == Qt::LeftButton) {
        if (state.pointCount < capacity && calibration_.getBool(QStringLiteral("calibrated"))) {
            // The values recorded are those of the pixel pressed, which are
            // the last move's whenever a move came first.
            if (!mapPixelToData(document_, x, y).finite()) {
                showMessage(QStringLiteral("The data values at this point are too large to "
                                           "record. Choose a point nearer the reference points."),
                            QStringLiteral("Out Of Range"), MsgIcon::Warning);
                return;
            }
            const int n = ++state.pointCount;
            table.SetCells(1, n, formatGeneral(state.cursorDataX, 6));
            table.SetCells(2, n, formatGeneral(state.cursorDataY, 6));
            const int px = holdingPixel(x);
            const int py = holdingPixel(y);
            state.pointPixels[std::size_t(n)] = TPoint{px, py};
            document_.markers().drawPointMarker(px, py, n, state.markerStripOffset);
            state.markerStripOffset += 25;
        } else if (state.pointCount < capacity) {
            showMessage(QStringLiteral("This image must 1st be calibrated!"),
                        QStringLiteral("Image Not Calibrated"), MsgIcon::Error);
        } else {
            showMessage(QStringLiteral("Data Grid if Full!"),
                        QStringLiteral("There's No Room At The Inn."), MsgIcon::Error);
        }
    } else if (button == Qt::RightButton && state.pointCount >= 1) {
        const int n = state.pointCount;
        table.SetCells(1, n, QString());
        table.SetCells(2, n, QString());
        state.markerStripOffset -= 25;
        const TPoint p = state.pointPixels[std::size_t(n)];
        document_.markers().erasePointMarker(p.X, p.Y, state.markerStripOffset);
        document_.refreshZoom();
        state.pointCount = n - 1;
    }
}

void CaptureController::ViewPointMarkersClick() {
    if (document_.pointMarkersShown()) {
        document_.setPointMarkersShown(false);
        hidePointMarkers();
    } else {
        document_.setPointMarkersShown(true);
        showPointMarkers();
    }
    document_.refreshZoom();
}

void CaptureController::viewCalPointsActionExecute() {
    // Every pixel cell is read before the switch or the picture changes: a
    // cell that is not a whole number stops the command with nothing changed.
    const std::vector<CalMarkerEntry> entries =
        calibrationMarkerEntries(document_.calibrationTable, document_.state.calclickNo);
    if (document_.calMarkersShown()) {
        document_.setCalMarkersShown(false);
        document_.markers().hideAllCalMarkers();
    } else {
        document_.setCalMarkersShown(true);
        document_.markers().showAllCalMarkers(entries);
    }
    document_.refreshZoom();
}

void CaptureController::setPointMarkerColor(TColor color) {
    document_.state.pointMarkerColor = color;
    document_.usePointMarkerColor();
    if (document_.pointMarkersShown()) {
        ViewPointMarkersClick();
        ViewPointMarkersClick();
    }
}

void CaptureController::setCalMarkerColor(TColor color) {
    document_.state.calMarkerColor = color;
    if (document_.calMarkersShown()) {
        viewCalPointsActionExecute();
        viewCalPointsActionExecute();
    }
}

void CaptureController::hidePointMarkers() {
    document_.markers().hideAllPointMarkers();
}

void CaptureController::showPointMarkers() {
    document_.markers().showAllPointMarkers();
}

void CaptureController::hideCalibrationMarkers() {
    document_.markers().hideAllCalMarkers();
}

void CaptureController::showCalibrationMarkers() {
    document_.markers().showAllCalMarkers(
        calibrationMarkerEntries(document_.calibrationTable, document_.state.calclickNo));
}
