#pragma once

#include <utility>

#include "document/curve_points.h"

class CalibrationSession;
class WorkDocument;

// The curve-extraction dialog and its menu command as the commands drive
// them.
class ExtractDialogView {
public:
    ExtractDialogView() = default;
    ExtractDialogView(const ExtractDialogView&) = delete;
    ExtractDialogView& operator=(const ExtractDialogView&) = delete;
    virtual ~ExtractDialogView() = default;

    // Shows the dialog and brings it to the front.
    virtual void showExtractDialog() = 0;
    virtual void enableExtractCommand(bool enabled) = 0;
};

// Curve extraction's ties to the work: when the command may run, the X
// range the dialog starts with, and putting the extracted points into the
// data table with their markers.
class ExtractCommands final {
public:
    ExtractCommands(WorkDocument& document, CalibrationSession& calibration);

    // The dialog and the command, once they exist; without them the
    // commands change the work only.
    void attachView(ExtractDialogView* view) { view_ = view; }

    // An extraction needs a calibration in force.
    bool calibrated() const;
    // The command is enabled exactly while a calibration is in force. The
    // calibration changes in many places, so the window calls this whenever
    // the user can reach the command.
    void updateExtractCommand();
    // Tools > Extract Curve: shows the dialog; without a calibration (the
    // command was reached before its state was brought up to date) it only
    // disables the command.
    void toolsExtractCurveExecute();

    // The lowest and highest data X among the calibration table's three
    // points; a cell that is not a number gives no end of the range, and
    // (0, 0) when none is a number.
    std::pair<double, double> calibrationXRange() const;

    // Appends the extracted points to the data table after those there,
    // each with its numbered marker on the picture, and shows the magnifier
    // again over the new markers.
    AppendedPoints append(const CurveExtraction& extraction);

private:
    WorkDocument& document_;
    CalibrationSession& calibration_;
    ExtractDialogView* view_ = nullptr;
};
