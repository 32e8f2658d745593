/*
 * Routes picture mouse input to the edit controller while capturing and to the calibration session
 * while calibrating, with drags first reduced to whole pixels.
 */
#include "document/picture_tool.h"

#include "document/calibration_session.h"
#include "document/edit_controller.h"
#include "document/work_document.h"
#include "workspace/view_mapping.h"

void CaptureTool::press(Qt::MouseButton button, double x, double y) {
    edits_.press(button, x, y);
}

void CaptureTool::move(double x, double y) {
    edits_.dragTo(holdingPixel(x), holdingPixel(y));
}

void CaptureTool::release(Qt::MouseButton button, double /*x*/, double /*y*/) {
    // Only a left press takes hold of a marker, so other buttons end no drag.
    if (button == Qt::LeftButton) {
        edits_.release();
    }
}

void CaptureTool::click(Qt::MouseButton button, double x, double y) {
    edits_.click(button, x, y);
}

void CalibrationTool::press(Qt::MouseButton button, double x, double y) {
    calibration_.calibrationClick(button, x, y);
    if (button == Qt::LeftButton || button == Qt::RightButton) {
        document_.setWorkChanged(true);
    }
}
