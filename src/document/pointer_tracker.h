#pragma once

class CalibrationSession;
class WorkDocument;

// Pointer moves over the picture: the pixel, and while calibrated the data
// values, go to the status bar, and the magnifier shows the square around
// the pointer.
class PointerTracker final {
public:
    PointerTracker(WorkDocument& document, CalibrationSession& calibration);

    // Image1MouseMove to picture position (x, y). `subPixel` (a view zoomed
    // in) shows the position with two decimals.
    void move(double x, double y, bool subPixel = false);

private:
    void updateMagnifier(double x, double y);

    WorkDocument& document_;
    CalibrationSession& calibration_;
};
