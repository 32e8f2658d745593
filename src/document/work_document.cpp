/*
 * Builds the work and keeps the composed picture and the views in step with it. Pixel and marker
 * edits arrive through callbacks set in the constructor, which first update `shownPicture` and
 * then emit a signal, so a view that repaints on the signal finds the new look already there. The
 * setters store their value before they emit, for the same reason. The magnifier reads the same
 * composed picture, but copies from the bare one where no marker lies.
 */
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
    picture.onChanged = [this](const QRect& area) {
        shownPicture.invalidate(area);
        emit pictureAreaChanged(area);
    };
    // A marker's own area is mended at once; a wider change is composed
    // again when it is next shown.
    markerLayer.onChanged = [this](const QRect& area) {
        // The limit is 4096 pixels: a 25 x 25 marker slot (625) is mended at once, a 100 x 100
        // area (10000) is only marked for composing later.
        constexpr int kSmall = 64 * 64;
        if (area.width() * area.height() <= kSmall) {
            shownPicture.refresh(area);
        } else {
            shownPicture.invalidate(area);
        }
        emit pictureAreaChanged(area);
    };
    // The repaired area and the announced one differ: the composed picture is mended over the
    // marker's whole rectangle, while views are told only of the pixels it covers.
    markerLayer.onMarkerChanged = [this](const LayerMarker& marker) {
        shownPicture.refresh(MarkerLayer::markerArea(marker));
        emit markerPixelsChanged(MarkerLayer::coverOf(marker));
    };
    markerLayer.onAdded = [this](const LayerMarker& marker) {
        shownPicture.addOnTop(marker);
        emit markerPixelsChanged(MarkerLayer::coverOf(marker));
    };
}

WorkDocument::~WorkDocument() = default;

// Emits only on a real change, unlike the marker switches below, which emit at each call.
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

MarkerLayerEditor WorkDocument::markers() {
    return MarkerLayerEditor(markerLayer, picture, copyImage, calPointsImage, state,
                             pointMarkersShown_, calMarkersShown_, curves.current(),
                             curves.colorOf(curves.current()), curves.others());
}

BurnedMarkers WorkDocument::burnedMarkers() const {
    return burnMarkers(picture, markerLayer, copyImage, calPointsImage, state);
}

void WorkDocument::magnify(const TRect& dest, const TRect& source) {
    if (magnifier_ == nullptr) {
        return;
    }
    // The part of the source inside the picture, as it is shown; the
    // magnifier places it as it would place that part of the picture.
    const QRect inside = source.toQRect() & QRect(0, 0, picture.Width(), picture.Height());
    // A source wholly outside the picture leaves the magnifier's surface as it was.
    if (inside.isEmpty()) {
        return;
    }
    // Where no marker lies, the pointer's move copies straight from the
    // picture, as it did before there were markers over it.
    if (shownPicture.plain(inside)) {
        Magnifier::copyStretched(magnifier_->surface(), dest, picture, source);
        return;
    }
    // `part` starts at the corner of `inside`, so the source moves by that much: 100..140 becomes
    // 0..40. A source of -10..30 has its inside part start at 0 and stays -10..30, which keeps the
    // overhang at the picture's edge.
    const Bitmap part = shownPicture.region(inside);
    const TRect shifted{source.Left - inside.left(), source.Top - inside.top(),
                        source.Right - inside.left(), source.Bottom - inside.top()};
    Magnifier::copyStretched(magnifier_->surface(), dest, part, shifted);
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
    // The copy comes first, since it would paint over the crosshair.
    magnify(state.zoomDestRect, state.zoomSourceRect);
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

// Emits even when the flag keeps its value; WorkRecovery hears of further edits to already changed
// work through this signal.
void WorkDocument::setWorkChanged(bool changed) {
    workChanged_ = changed;
    emit editsChanged();
}

void WorkDocument::startNewWork() {
    // The history is emptied before the flag's signal goes out, so listeners find both reset.
    history.clear();
    setWorkChanged(false);
}
