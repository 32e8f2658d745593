// Point capture, undo and markers: the main window's handlers.
#include <QAction>

#include "app/error_report.h"
#include "app/form1.h"
#include "app/number_text.h"
#include "calibration/calibrate_form.h"
#include "calibration/calibration_model.h"
#include "platform/grid_view.h"
#include "platform/user_dialogs.h"
#include "workspace/calibration_markers.h"
#include "workspace/extract_curve_form.h"
#include "workspace/image_view.h"

namespace {

// The marker painter over this window's picture, strips and working state,
// with the two show/hide ticks as they stand now.
MarkerPainter markerPainter(TForm1& form) {
    return MarkerPainter(form.Image1->Picture(), form.copyImage, form.calPointsImage, form.state,
                         form.ViewPointMarkers->isChecked(),
                         form.ViewCalibrationPoints->isChecked());
}

// A tick item whose handler does the ticking itself. Qt ticks or unticks a
// checkable item before it reports the click, so the click is undone first
// and the handler then sees the tick as the user saw it.
void connectToggle(TForm1& form, QAction* item, void (TForm1::*handler)()) {
    item->setEnabled(true);
    QObject::connect(item, &QAction::triggered, &form,
                     ErrorReport::guarded<bool>([&form, item, handler](bool checked) {
                         item->setChecked(!checked);
                         (form.*handler)();
                     }));
}

// Maps the pixel of a press with the calibration in force, as a pointer move
// there would. Returns false when the data values there overflow.
bool mapPress(TForm1& form, int x, int y) {
    WorkingState& state = form.state;
    const PixelData data =
        pixelToData(form.CalibrateForm->calibration.coefficients(), form.plotType(), x, y);
    state.mapNumerator = data.numerator;
    state.mapDeterminant = data.determinant;
    state.cursorDataInRange = data.finite();
    if (!state.cursorDataInRange) {
        return false;
    }
    state.cursorDataX = data.x;
    state.cursorDataY = data.y;
    return true;
}

}  // namespace

void TForm1::wireCaptureCommands() {
    connect(Image1, &ImageView::mousePressed, this,
            ErrorReport::guarded(this, &TForm1::Image1MouseDown));
    connectToggle(*this, ViewPointMarkers, &TForm1::ViewPointMarkersClick);
    connectToggle(*this, viewCalPointsAction, &TForm1::viewCalPointsActionExecute);
}

void TForm1::Image1MouseDown(Qt::MouseButton button, int x, int y) {
    if (CalibrateForm->isVisible()) {
        CalibrateForm->calibrationClick(button, x, y);
        return;
    }
    // While the extraction dialog is shown, a click picks the curve.
    if (ExtractCurveForm != nullptr && ExtractCurveForm->isVisible()) {
        ExtractCurveForm->pictureClicked(button, x, y);
        return;
    }
    StringGrid& table = DataGrid->grid();
    const int capacity = table.RowCount() - 1;
    if (button == Qt::LeftButton) {
        if (state.pointCount < capacity && CalibrateForm->getBool(QStringLiteral("calibrated"))) {
            // The values recorded are those of the pixel pressed, which are
            // the last move's whenever a move came first.
            if (!mapPress(*this, x, y)) {
                showMessage(QStringLiteral("The data values at this point are too large to "
                                           "record. Choose a point nearer the reference points."),
                            QStringLiteral("Out Of Range"), MsgIcon::Warning);
                return;
            }
            const int n = ++state.pointCount;
            table.SetCells(1, n, formatGeneral(state.cursorDataX, 6));
            table.SetCells(2, n, formatGeneral(state.cursorDataY, 6));
            state.pointPixels[std::size_t(n)] = TPoint{x, y};
            drawPointMarker(x, y, n, state.markerStripOffset);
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
        erasePointMarker(p.X, p.Y, state.markerStripOffset);
        refreshZoom();
        state.pointCount = n - 1;
    }
}

void TForm1::ViewPointMarkersClick() {
    if (ViewPointMarkers->isChecked()) {
        ViewPointMarkers->setChecked(false);
        hidePointMarkers();
    } else {
        ViewPointMarkers->setChecked(true);
        showPointMarkers();
    }
    refreshZoom();
}

void TForm1::viewCalPointsActionExecute() {
    if (ViewCalibrationPoints->isChecked()) {
        ViewCalibrationPoints->setChecked(false);
        hideCalibrationMarkers(calibrationMarkerEntries(CalibrateForm->CalibrateGrid->grid()));
    } else {
        ViewCalibrationPoints->setChecked(true);
        showCalibrationMarkers(calibrationMarkerEntries(CalibrateForm->CalibrateGrid->grid()));
    }
    refreshZoom();
}

void TForm1::drawPointMarker(int x, int y, int n, int s) {
    markerPainter(*this).drawPointMarker(x, y, n, s);
}

void TForm1::erasePointMarker(int x, int y, int s) {
    markerPainter(*this).erasePointMarker(x, y, s);
}

void TForm1::drawCalMarker(int x, int y, int n, int s) {
    markerPainter(*this).drawCalMarker(x, y, n, s);
}

void TForm1::eraseCalMarker(int x, int y, int s) {
    markerPainter(*this).eraseCalMarker(x, y, s);
}

void TForm1::hidePointMarkers() {
    markerPainter(*this).hideAllPointMarkers();
}

void TForm1::showPointMarkers() {
    markerPainter(*this).showAllPointMarkers();
}

void TForm1::hideCalibrationMarkers(std::span<const CalMarkerEntry> entries) {
    markerPainter(*this).hideAllCalMarkers(entries);
}

void TForm1::showCalibrationMarkers(std::span<const CalMarkerEntry> entries) {
    markerPainter(*this).showAllCalMarkers(entries);
}
