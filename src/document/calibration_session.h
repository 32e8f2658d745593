#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

#include "platform/string_grid.h"

class WorkDocument;
enum class PlotType;

// The calibration dialog as the session drives it.
class CalibrationDialogView {
public:
    CalibrationDialogView() = default;
    CalibrationDialogView(const CalibrationDialogView&) = delete;
    CalibrationDialogView& operator=(const CalibrationDialogView&) = delete;
    virtual ~CalibrationDialogView() = default;

    virtual bool isDialogOpen() const = 0;
    // Shows the dialog (nothing happens while it is open already).
    virtual void openDialog() = 0;
    virtual void closeDialog() = 0;
    // The keyboard goes to the table with (col, row) the one selected cell.
    virtual void focusDialogCell(int col, int row) = 0;
};

// The calibration as the user works it: reference points clicked on the
// picture, the Calibrate, Cancel and Reset buttons, a change of plot type,
// and the named access the rest of the program reaches the calibration by.
// It works on the document's calibration table, calibration and picture,
// and drives the dialog through CalibrationDialogView.
class CalibrationSession final {
public:
    explicit CalibrationSession(WorkDocument& document);

    // The dialog, once it exists; without one the session runs as if it
    // were closed.
    void attachDialog(CalibrationDialogView* dialog) { dialog_ = dialog; }
    bool dialogOpen() const;
    // The dialog was shown or hidden, by the session or by the user (its
    // close box): onDialogShown hears of it.
    void dialogShown(bool shown);
    std::function<void(bool)> onDialogShown;

    // The copy of every cell of the calibration table taken when the dialog
    // is shown, and calclickNo as it was then.
    StringGrid cancelGrid;
    std::int32_t cancelClickNo = 0;

    // "a" to "f" give that coefficient; any other name shows a message and
    // gives −1.0. Names are compared exactly, case included.
    double getDouble(const QString& name) const;
    // "calibrated" and "collinear" give that flag; any other name shows a
    // message and gives false.
    bool getBool(const QString& name) const;
    // Sets "calibrated" or "collinear"; any other name shows a message and
    // changes nothing.
    void setBool(const QString& name, bool value);

    // The number of calibration points placed by clicking (calclickNo). The
    // setter refuses values outside 0..3 with a message.
    void setCalclickNo(int value);
    int getCalclickNo() const;

    // Tools > Calibrate: opens the dialog.
    void toolsCalibrateExecute();
    // Each time the dialog goes from hidden to visible: the table is backed
    // up for Cancel.
    void FormShow();

    // The Calibrate button: solves the table under the plot type in force.
    // On success the toolbar shows the new angles and the dialog closes; a
    // refusal throws (UserNotice) and the dialog stays open with the table
    // as it was.
    void CalibrateButtonClick();
    // The same solve: returns once a new calibration is in force, throws
    // otherwise.
    void solveTable();

    // A press on the picture while the dialog is open: the left button
    // places the next reference point, the right button takes the last one
    // back; other buttons do nothing. (X, Y) is the picture position, which
    // the pixel cells take exactly; the marker goes on the pixel holding it.
    void calibrationClick(Qt::MouseButton button, double X, double Y);

    // Cancel: the table and its markers go back to what they were when the
    // dialog was shown, and the dialog closes.
    void CancelButtonClick();
    // Reset: the markers come off, the table empties and no calibration is
    // in force; the dialog stays open.
    void resetButtonClick();

    // Points found on the picture rather than clicked (Detect Axes): the
    // table's points and their markers give way to these, with their data
    // values, under `type`; a change of plot type ends the calibration in
    // force, as choosing it from the menu does. The dialog, when open,
    // keeps what Cancel goes back to.
    struct ReferencePoint {
        double x = 0.0;  // picture position
        double y = 0.0;
        double dataX = 0.0;
        double dataY = 0.0;
    };
    void proposePoints(const std::array<ReferencePoint, 3>& points, PlotType type);

    // A new plot type was chosen. A calibration solved under the old one
    // means nothing under the new one; the table still holds the points, so
    // the dialog is offered at once.
    void plotTypeChosen(PlotType type);

private:
    WorkDocument& document_;
    CalibrationDialogView* dialog_ = nullptr;
};
