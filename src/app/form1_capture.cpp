// Point capture, undo and markers: the main window's handlers.
#include <QAction>

#include "app/form1.h"
#include "document/work_document.h"
#include "platform/error_report.h"
#include "workspace/image_view.h"

namespace {

// A tick item whose handler does the ticking itself. Qt ticks or unticks a
// checkable item before it reports the click, so the tick is put back to
// what the document holds first; the handler then changes the document, and
// the tick follows it.
void connectToggle(TForm1& form, QAction* item, bool (WorkDocument::*shown)() const,
                   void (TForm1::*handler)()) {
    item->setEnabled(true);
    QObject::connect(item, &QAction::triggered, &form,
                     ErrorReport::guarded<bool>([&form, item, shown, handler](bool) {
                         item->setChecked((form.document.*shown)());
                         (form.*handler)();
                     }));
}

}  // namespace

void TForm1::wireCaptureCommands() {
    connect(Image1, &ImageView::mousePressed, this,
            ErrorReport::guarded(this, &TForm1::Image1MouseDown));
    connectToggle(*this, ViewPointMarkers, &WorkDocument::pointMarkersShown,
                  &TForm1::ViewPointMarkersClick);
    connectToggle(*this, viewCalPointsAction, &WorkDocument::calMarkersShown,
                  &TForm1::viewCalPointsActionExecute);
}

void TForm1::Image1MouseDown(Qt::MouseButton button, double x, double y) {
    const QPointF at = button == Qt::LeftButton ? snappedClick(x, y) : QPointF(x, y);
    session.tools.press(button, at.x(), at.y());
}

void TForm1::ViewPointMarkersClick() {
    capture.ViewPointMarkersClick();
}

void TForm1::viewCalPointsActionExecute() {
    capture.viewCalPointsActionExecute();
}

void TForm1::drawPointMarker(int x, int y, int n, int s) {
    document.markers().drawPointMarker(x, y, n, s);
}

void TForm1::erasePointMarker(int x, int y, int s) {
    document.markers().erasePointMarker(x, y, s);
}

void TForm1::drawCalMarker(int x, int y, int n, int s) {
    document.markers().drawCalMarker(x, y, n, s);
}

void TForm1::eraseCalMarker(int x, int y, int s) {
    document.markers().eraseCalMarker(x, y, s);
}

void TForm1::hidePointMarkers() {
    capture.hidePointMarkers();
}

void TForm1::showPointMarkers() {
    capture.showPointMarkers();
}

void TForm1::hideCalibrationMarkers() {
    capture.hideCalibrationMarkers();
}

void TForm1::showCalibrationMarkers() {
    capture.showCalibrationMarkers();
}
