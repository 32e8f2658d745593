#pragma once

class CalibrationSession;
class WorkDocument;

// Pointer moves over the picture: the pixel, and while calibrated the data
// values, go to the status bar, and the magnifier shows the square around
// the pointer.
class PointerTracker final {
public:
    PointerTracker(WorkDocument& document, CalibrationSession& calibration);

    // Image1MouseMove.
    void move(int x, int y);

private:
    void updateMagnifier(int x, int y);

    WorkDocument& document_;
    CalibrationSession& calibration_;
};
