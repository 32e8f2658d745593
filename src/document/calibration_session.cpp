/*
 * Carries out the calibration dialog's buttons and the clicks on the picture, keeping the table's
 * cells, the click count and the markers in step with one another. FormShow has to run when the
 * dialog appears, because Cancel restores the table and the count from the copies taken there.
 * Methods that change or solve the table first commit a cell still being edited. A solve that
 * throws leaves the dialog open, while one that returns updates the angles and closes it.
 */
#include "document/calibration_session.h"

#include "calibration/calibration_markers.h"
#include "calibration/calibration_table.h"
#include "document/work_document.h"
#include "platform/number_text.h"
#include "platform/user_dialogs.h"
#include "workspace/view_mapping.h"

namespace {

const QString kErrorCaption = QStringLiteral("Error");

}  // namespace

// The backup grid gets the calibration table's shape and headers before any cells are copied into
// it or back out of it.
CalibrationSession::CalibrationSession(WorkDocument& document)
    : cancelGrid(CalibrationTable::kColCount, CalibrationTable::kRowCount), document_(document) {
    CalibrationTable::configure(cancelGrid);
}

void CalibrationSession::dialogShown(bool shown) {
    if (onDialogShown) {
        onDialogShown(shown);
    }
}

bool CalibrationSession::dialogOpen() const {
    return dialog_ != nullptr && dialog_->isDialogOpen();
}

double CalibrationSession::getDouble(const QString& name) const {
    const CalibrationModel& m = document_.calibration;
    // The names are matched as whole strings against this list, so "A" or an empty name falls
    // through to the message.
    const std::pair<const char16_t*, double> coefficients[] = {
        {u"a", m.a}, {u"b", m.b}, {u"c", m.c}, {u"d", m.d}, {u"e", m.e}, {u"f", m.f},
    };
    for (const auto& [key, value] : coefficients) {
        if (name == key) {
            return value;
        }
    }
    showMessage(QStringLiteral("Invalid request of function getDouble()! Variable requested must "
                               "be 'a-f' -1.0 returned by default."),
                kErrorCaption, MsgIcon::Stop);
    return -1.0;
}

bool CalibrationSession::getBool(const QString& name) const {
    if (name == u"calibrated") {
        return document_.calibration.calibrated;
    }
    if (name == u"collinear") {
        return document_.calibration.collinear;
    }
    showMessage(QStringLiteral("Invalid request of function getBool()! Variable requested must be "
                               "'calibrated' or 'collinear'. 'false' returned by default."),
                kErrorCaption, MsgIcon::Stop);
    return false;
}

void CalibrationSession::setBool(const QString& name, bool value) {
    if (name == u"calibrated") {
        document_.calibration.calibrated = value;
    } else if (name == u"collinear") {
        document_.calibration.collinear = value;
    } else {
        showMessage(QStringLiteral("Invalid request of function setBool()! '") + name +
                        QStringLiteral("' is invalid. Must request 'calibrated' or 'collinear'."),
                    kErrorCaption, MsgIcon::Stop);
    }
}

void CalibrationSession::setCalclickNo(int value) {
    if (value < 0 || value > 3) {
        showMessage(QStringLiteral("Variable is out of range! calclickNo was NOT changed. "
                                   "0 <= claclickNo <= 3"),
                    QStringLiteral("Out-Of-Range Error"), MsgIcon::Stop);
        return;
    }
    document_.state.calclickNo = value;
}

int CalibrationSession::getCalclickNo() const {
    return document_.state.calclickNo;
}

void CalibrationSession::toolsCalibrateExecute() {
    if (dialog_ != nullptr) {
        dialog_->openDialog();
        dialogShown(true);
    }
}

// The cells and the count must come from the same moment: Cancel uses them together to decide
// which rows get a marker again.
void CalibrationSession::FormShow() {
    cancelGrid.copyCellsFrom(document_.calibrationTable);
    cancelClickNo = document_.state.calclickNo;
}

void CalibrationSession::CalibrateButtonClick() {
    // A throw from here skips the next line, so a refused table does not mark the work as changed.
    solveTable();
    document_.setWorkChanged(true);
}

void CalibrationSession::solveTable() {
    // Text typed into a cell that is still being edited belongs to the table.
    document_.calibrationTable.commitPendingEdit();
    // Everything after this runs only if the solve returned. On a throw the angles shown and the
    // dialog stay as they were, though the cell text committed above remains in the table.
    document_.calibration.solve(document_.calibrationTable, document_.plotType());
    document_.showAngles();
    if (dialog_ != nullptr) {
        dialog_->closeDialog();
        dialogShown(false);
    }
}

void CalibrationSession::calibrationClick(Qt::MouseButton button, double X, double Y) {
    WorkingState& state = document_.state;
    StringGrid& grid = document_.calibrationTable;
    // Typed text in an open cell belongs to the table before it changes.
    grid.commitPendingEdit();
    if (button == Qt::LeftButton) {
        // With three points placed a further left press is ignored; one has to be taken back with
        // the right button first.
        if (state.calclickNo >= 3) {
            return;
        }
        // The count is also the row of the last point placed. With a count of 1, a left press
        // fills row 2 and saves its patch at kPatchSize * 1; a right press at count 2 then uses
        // the same row and the same offset. Placing and erasing must keep computing the offset
        // alike, or the wrong piece of picture would be put back.
        const int n = state.calclickNo + 1;
        document_.markers().drawCalMarker(holdingPixel(X), holdingPixel(Y), n, markers::kPatchSize * (n - 1));
        state.calclickNo = n;
        grid.SetCells(CalibrationTable::kPixelXCol, n, pixelCellText(X));
        grid.SetCells(CalibrationTable::kPixelYCol, n, pixelCellText(Y));
        // The user types the point's data values next: Data X is selected,
        // and Tab moves on to Data Y.
        if (dialog_ != nullptr) {
            dialog_->focusDialogCell(CalibrationTable::kDataXCol, n);
        }
    } else if (button == Qt::RightButton) {
        if (state.calclickNo < 1) {
            return;
        }
        const int n = state.calclickNo;
        // The marker's place is taken from the row's pixel cells, so they must be read before they
        // are emptied below.
        const int y = calibrationCellPixel(grid.Cells(CalibrationTable::kPixelYCol, n), true);
        const int x = calibrationCellPixel(grid.Cells(CalibrationTable::kPixelXCol, n), true);
        document_.markers().eraseCalMarker(x, y, markers::kPatchSize * (n - 1));
        // Only the two pixel cells are emptied. Data values already typed in this row stay and
        // serve the next point placed there.
        grid.SetCells(CalibrationTable::kPixelXCol, n, QString());
        grid.SetCells(CalibrationTable::kPixelYCol, n, QString());
        state.calclickNo = n - 1;
    }
}

void CalibrationSession::CancelButtonClick() {
    StringGrid& grid = document_.calibrationTable;
    grid.commitPendingEdit();
    document_.refreshZoom();
    // Noted once so that hiding and redrawing go together; when the markers are off, only the
    // cells and the count are restored.
    const bool shown = document_.calMarkersShown();
    if (shown) {
        document_.markers().hideAllCalMarkers();
    }
    grid.copyCellsFrom(cancelGrid);
    if (shown) {
        // The saved count is passed in because calclickNo still holds the count from before Cancel
        // at this stage.
        document_.markers().showAllCalMarkers(calibrationMarkerEntries(grid, cancelClickNo));
    }
    // The count goes back to what it was, whether or not a calibration is in
    // force: the restored table holds that many clicked points, whose
    // markers are on the picture with their patches in those slots.
    setCalclickNo(cancelClickNo);
    if (dialog_ != nullptr) {
        dialog_->closeDialog();
        dialogShown(false);
    }
}

void CalibrationSession::resetButtonClick() {
    StringGrid& grid = document_.calibrationTable;
    grid.commitPendingEdit();
    // The saved patches go back whether or not the markers are shown.
    document_.markers().hideAllCalMarkers();
    document_.refreshZoom();
    // The count returns to 0 along with the cells, so the next left press fills row 1 again.
    setCalclickNo(0);
    grid.ClearNormalCells();
    // Only the flag is cleared. The coefficients keep their last values, so code that reads them
    // has to check the flag first.
    document_.calibration.calibrated = false;
    document_.clearDataTexts();
    document_.setWorkChanged(true);
}

void CalibrationSession::proposePoints(const std::array<ReferencePoint, 3>& points,
                                       PlotType type) {
    StringGrid& grid = document_.calibrationTable;
    grid.commitPendingEdit();
    document_.markers().hideAllCalMarkers();
    // calibrationClick refuses a left press at a count of 3, so the count must be 0 before the
    // loop; its three presses then fill rows 1 to 3.
    setCalclickNo(0);
    grid.ClearNormalCells();
    // Under an unchanged plot type the calibration in force stays valid until the proposed points
    // are solved.
    if (type != document_.plotType()) {
        document_.setPlotType(type);
        document_.calibration.calibrated = false;
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ReferencePoint& p = points[i];
        calibrationClick(Qt::LeftButton, p.x, p.y);
        const int row = int(i) + 1;
        // Fifteen significant digits keep 1234567.5 whole, where the default of six would write
        // 1.23457e+06.
        grid.SetCells(CalibrationTable::kDataXCol, row, QString::number(p.dataX, 'g', 15));
        grid.SetCells(CalibrationTable::kDataYCol, row, QString::number(p.dataY, 'g', 15));
    }
    document_.refreshZoom();
    document_.setWorkChanged(true);
}

void CalibrationSession::plotTypeChosen(PlotType type) {
    document_.setPlotType(type);
    // The flag is tested before it is cleared at the end, since it decides whether the user is
    // told and the dialog offered. With no calibration in force the type changes without a
    // message.
    if (getBool(QStringLiteral("calibrated"))) {
        showMessage(
            QStringLiteral("You have switched plot types. You must now recalibrate your plot."),
            QStringLiteral("Infomation"), MsgIcon::Information);
        toolsCalibrateExecute();
    }
    setBool(QStringLiteral("calibrated"), false);
}
