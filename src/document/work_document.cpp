#include "document/work_document.h"

#include "calibration/calibration_table.h"
#include "table/data_table.h"
#include "workspace/magnifier.h"

WorkDocument::WorkDocument()
    : dataTable(DataTable::kColCount, DataTable::kRowCount),
      calibrationTable(CalibrationTable::kColCount, CalibrationTable::kRowCount) {
    DataTable::configure(dataTable);
    CalibrationTable::configure(calibrationTable);
    // The main window's and the calibration dialog's creation steps.
    state.FormCreate();
    DataTable::initialise(dataTable);
    calibration.calibrated = false;
    CalibrationTable::initialise(calibrationTable);
}

WorkDocument::~WorkDocument() = default;

void WorkDocument::setPlotType(PlotType type) {
    if (type != plotType_) {
        plotType_ = type;
        emit plotTypeChanged(type);
    }
}

void WorkDocument::setPointMarkersShown(bool shown) {
    pointMarkersShown_ = shown;
    emit markerSwitchesChanged();
}

void WorkDocument::setCalMarkersShown(bool shown) {
    calMarkersShown_ = shown;
    emit markerSwitchesChanged();
}

void WorkDocument::setMagnification(int factor) {
    state.magnification = double(factor);
    emit magnificationChanged(factor);
}

MarkerPainter WorkDocument::markers() {
    return MarkerPainter(picture, copyImage, calPointsImage, markerRecord, state,
                         pointMarkersShown_, calMarkersShown_);
}

void WorkDocument::usePointMarkerColor() {
    Canvas& canvas = picture.canvas();
    canvas.PenColor = state.pointMarkerColor;
    canvas.FontColor = state.pointMarkerColor;
}

void WorkDocument::refreshZoom() {
    if (magnifier_ == nullptr) {
        return;
    }
    Magnifier::copyStretched(magnifier_->surface(), state.zoomDestRect, picture,
                             state.zoomSourceRect);
    Magnifier::drawCrosshair(magnifier_->surface(), magnifier_->ClientWidth(),
                             magnifier_->ClientHeight(), crossHairPenColor, crossHairPenWidth);
}

void WorkDocument::clearDataTexts() {
    showStatus(2, QStringLiteral("X Data: "));
    showStatus(3, QStringLiteral("Y Data: "));
}

void WorkDocument::showNoCalibration() {
    clearDataTexts();
    emit anglesChanged(QStringLiteral("q = "), QStringLiteral("f = "));
}

void WorkDocument::setWorkChanged(bool changed) {
    workChanged_ = changed;
    emit editsChanged();
}

void WorkDocument::startNewWork() {
    history.clear();
    setWorkChanged(false);
}
