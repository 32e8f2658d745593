/*
 * Shows where the pointer is. move writes the pixel position to status panels 0 and 1 and, while
 * calibrated, the data values to panels 2 and 3; without a calibration those two are left as they
 * are. With a picture open it then has updateMagnifier plan the magnified area, keep the plan in
 * the working state and draw it.
 */
#include "document/pointer_tracker.h"

#include <cmath>

#include "document/calibration_session.h"
#include "document/capture_controller.h"
#include "document/work_document.h"
#include "platform/number_text.h"
#include "workspace/magnifier.h"
#include "workspace/view_mapping.h"

namespace {

// A data value for the status bar; one that overflowed is named as such
// rather than shown as an infinity.
QString dataText(double value) {
    return std::isfinite(value) ? formatGeneral(value, 4) : QStringLiteral("out of range");
}

}  // namespace

PointerTracker::PointerTracker(WorkDocument& document, CalibrationSession& calibration)
    : document_(document), calibration_(calibration) {}

void PointerTracker::move(double x, double y, bool subPixel) {
    document_.showStatus(0, QStringLiteral("X Pixel: ") + pixelPanelText(x, subPixel));
    document_.showStatus(1, QStringLiteral("Y Pixel: ") + pixelPanelText(y, subPixel));

    if (calibration_.getBool(QStringLiteral("calibrated"))) {
        const PixelData data = mapPixelToData(document_, x, y);
        document_.showStatus(2, QStringLiteral("X data: ") + dataText(data.x));
        document_.showStatus(3, QStringLiteral("Y data: ") + dataText(data.y));
    }

    if (document_.state.imageOpen()) {
        updateMagnifier(x, y);
    }
}

void PointerTracker::updateMagnifier(double x, double y) {
    MagnifierSurface* zoom = document_.magnifier();
    if (zoom == nullptr) {
        return;
    }
    const Bitmap& picture = document_.picture;
    WorkingState& state = document_.state;
    const int cw = zoom->ClientWidth();
    const int ch = zoom->ClientHeight();
    const Magnifier::Step step =
        Magnifier::plan(x, y, picture.Width(), picture.Height(), cw, ch, state.magnification);
    // Stored even when the plan copies nothing, whereas the two rectangles below change only with
    // a copy.
    state.zoomHalfWidth = step.halfWidth;
    state.zoomHalfHeight = step.halfHeight;
    if (step.copies) {
        // Clearing has to come before the copy, or it would wipe the magnified pixels.
        if (step.clearFirst) {
            zoom->clearSurface();
        }
        state.zoomSourceRect = step.source;
        state.zoomDestRect = step.dest;
        document_.magnify(step.dest, step.source);
    }
    // Drawn after the copy, which would otherwise cover it, and also when nothing was copied.
    Magnifier::drawCrosshair(zoom->surface(), cw, ch, document_.crossHairPenColor,
                             document_.crossHairPenWidth);
}
