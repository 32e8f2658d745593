// Point capture, undo and markers: the main window's handlers.
#include "app/form1.h"

#include <QAction>

#include "workspace/image_view.h"
#include "workspace/markers.h"

namespace {

// The marker painter over this window's picture, strips and working state,
// with the two show/hide ticks as they stand now.
MarkerPainter markerPainter(TForm1& form) {
    return MarkerPainter(form.Image1->Picture(), form.copyImage, form.calPointsImage, form.state,
                         form.ViewPointMarkers->isChecked(),
                         form.ViewCalibrationPoints->isChecked());
}

}  // namespace

void TForm1::wireCaptureCommands() {}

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
