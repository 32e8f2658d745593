#pragma once

#include <Qt>

#include "calibration/calibration_model.h"
#include "platform/types.h"

class CalibrationSession;
class WorkDocument;

// The one way a picture position (whole numbers at pixel centres, between
// them when the view is zoomed in) becomes data values: the calibration in force
// under the document's plot type. The coefficients are fetched into the
// working state, the inverse's working values recorded there, and the data
// values stored as the cursor's when they are finite (cursorDataInRange
// tells which).
PixelData mapPixelToData(WorkDocument& document, double x, double y);

// Presses on the picture and the point markers: a left press captures a
// point into the data table, a right press takes the last one back, and the
// two marker switches and colours show, hide and recolour markers.
class CaptureController final {
public:
    CaptureController(WorkDocument& document, CalibrationSession& calibration);

    // Image1MouseDown at picture position (x, y). A point takes the data
    // values of the exact position; its marker goes on the pixel holding it.
    void press(Qt::MouseButton button, double x, double y);

    // The two switches: each turns its markers off or on and shows the
    // magnifier again.
    void ViewPointMarkersClick();
    void viewCalPointsActionExecute();

    // New marker colours: shown markers are taken off and drawn again in the
    // new colour over fresh patches; hidden ones take it when next shown.
    void setPointMarkerColor(TColor color);
    void setCalMarkerColor(TColor color);

    // Several markers at once: taken off last first, drawn first to last.
    void hidePointMarkers();
    void showPointMarkers();
    void hideCalibrationMarkers();
    void showCalibrationMarkers();

private:
    WorkDocument& document_;
    CalibrationSession& calibration_;
};
