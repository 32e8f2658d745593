/*
 * Records data points from presses on the picture and switches the point and calibration markers
 * on and off. A left press goes through mapPixelToData, which applies the current coefficients and
 * leaves the result in the document's working state; the new point's texts are made from there.
 * The two colour setters redraw visible markers by running the matching view command twice.
 */
#include "document/capture_controller.h"

#include "calibration/calibration_markers.h"
#include "document/calibration_session.h"
#include "document/work_document.h"
#include "platform/number_text.h"
#include "platform/user_dialogs.h"

// Copies the coefficients afresh on each call, so a new solve takes effect at once. It does not
// check that a calibration is in force; press does that before calling.
PixelData mapPixelToData(WorkDocument& document, double x, double y) {
    WorkingState& state = document.state;
    state.mapCoefficients = document.calibration.coefficients();
    const PixelData data = pixelToData(state.mapCoefficients, document.plotType(), x, y);
    state.mapNumerator = data.numerator;
    state.mapDeterminant = data.determinant;
    state.cursorDataInRange = data.finite();
    // Values out of range are not stored, so cursorDataX and cursorDataY keep the last finite
    // pair. cursorDataInRange tells whether that pair belongs to the position mapped last.
    if (state.cursorDataInRange) {
        state.cursorDataX = data.x;
        state.cursorDataY = data.y;
    }
    return data;
}

CaptureController::CaptureController(WorkDocument& document, CalibrationSession& calibration)
    : document_(document), calibration_(calibration) {}

void CaptureController::press(Qt::MouseButton button, double x, double y) {
    WorkingState& state = document_.state;
    PointSeries& series = document_.series;
    if (button == Qt::LeftButton) {
        // Room in the series is tested ahead of the calibration, so a full series gives the "full"
        // message even when the image is not calibrated.
        if (!series.full() && calibration_.getBool(QStringLiteral("calibrated"))) {
            // The values recorded are those of the pixel pressed, which are
            // the last move's whenever a move came first.
            if (!mapPixelToData(document_, x, y).finite()) {
                showMessage(QStringLiteral("The data values at this point are too large to "
                                           "record. Choose a point nearer the reference points."),
                            QStringLiteral("Out Of Range"), MsgIcon::Warning);
                return;
            }
            // The check above has passed, so the cursor values were set by this very call and
            // match the pixel pressed.
            series.append(QPointF(x, y), formatGeneral(state.cursorDataX, 6),
                          formatGeneral(state.cursorDataY, 6));
        } else if (!series.full()) {
            showMessage(QStringLiteral("This image must 1st be calibrated!"),
                        QStringLiteral("Image Not Calibrated"), MsgIcon::Error);
        } else {
            showMessage(QStringLiteral("Data Grid if Full!"),
                        QStringLiteral("There's No Room At The Inn."), MsgIcon::Error);
        }
    } else if (button == Qt::RightButton && series.count() >= 1) {
        // Taking a point back needs no calibration, only a point to remove; on an empty series a
        // right press does nothing.
        series.removeLast();
        document_.refreshZoom();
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
    // The colour of the current curve's markers; the first curve's is the
    // working state's point marker colour.
    document_.curves.recolor(document_.curves.current(), color);
    document_.usePointMarkerColor();
    if (document_.pointMarkersShown()) {
        // The first call hides the markers and the second draws them again, which leaves the shown
        // switch as it was. Hidden markers are left alone.
        ViewPointMarkersClick();
        ViewPointMarkersClick();
    }
}

void CaptureController::setCalMarkerColor(TColor color) {
    document_.state.calMarkerColor = color;
    if (document_.calMarkersShown()) {
        // Two calls again, so the switch ends where it began; each one reads the pixel cells anew.
        viewCalPointsActionExecute();
        viewCalPointsActionExecute();
    }
}

// This method and the three after it leave the shown switches and the zoom refresh to their
// caller, as ViewPointMarkersClick does for the point markers.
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
    // Entries are built from the table as it stands now, for the current click count.
    document_.markers().showAllCalMarkers(
        calibrationMarkerEntries(document_.calibrationTable, document_.state.calclickNo));
}
