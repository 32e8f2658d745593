// Zoom and the places of the secondary windows: the main window's handlers.
#include <QAction>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

#include "app/command_table.h"
#include "app/form1.h"
#include "calibration/calibrate_form.h"
#include "document/work_document.h"
#include "platform/error_report.h"
#include "platform/grid_view.h"
#include "workspace/image_view.h"
#include "workspace/view_mapping.h"
#include "workspace/zoom_form.h"

namespace {

// The picture area on the screen: the scroll area's viewport.
QRect pictureArea(const QScrollArea* box) {
    const QWidget* viewport = box->viewport();
    return QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
}

// Where the zoom commands zoom about: the middle of the part of the picture
// in sight, in viewport coordinates (the viewport's middle when none is).
QPointF viewportCentre(const QScrollArea* box) {
    const QWidget* viewport = box->viewport();
    const QWidget* picture = box->widget();
    const QRect shown = viewport->rect().intersected(
        QRect(picture->mapTo(viewport, QPoint(0, 0)), picture->size()));
    if (shown.isEmpty()) {
        return QPointF(viewport->width() / 2.0, viewport->height() / 2.0);
    }
    return QRectF(shown).center();
}

}  // namespace

std::span<const CommandRow> TForm1::viewCommands() {
    static const CommandRow rows[] = {
        {&TForm1::viewZoomIn, "viewZoomIn", "Zoom &In",
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
         &TForm1::viewZoomInExecute},
        {&TForm1::viewZoomOut, "viewZoomOut", "Zoom &Out", {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
         &TForm1::viewZoomOutExecute},
        {&TForm1::viewActualSize, "viewActualSize", "&Actual Size",
         {QKeySequence(Qt::CTRL | Qt::Key_0)}, &TForm1::viewActualSizeExecute},
        {&TForm1::viewFitToWindow, "viewFitToWindow", "&Fit to Window",
         {QKeySequence(Qt::CTRL | Qt::Key_9)}, &TForm1::viewFitToWindowExecute},
    };
    return rows;
}

void TForm1::wireViewCommands() {
    wireCommands(*this, viewCommands());
    connect(Image1, &ImageView::zoomWheel, this, [this](double notches, QPointF at) {
        const double zoom = ViewMapping::wheelZoomed(Image1->mapping().zoom(), notches);
        zoomAbout(zoom, Image1->mapTo(ScrollBox1->viewport(), at));
    });
    connect(Image1, &ImageView::sidewaysWheel, this, [this](double notches) {
        QScrollBar* h = ScrollBox1->horizontalScrollBar();
        h->setValue(h->value() - int(std::lround(notches * 3 * h->singleStep())));
    });
    // The keyboard's pointer stays in sight.
    connect(Image1, &ImageView::pointerNudged, this,
            [this](QPoint pixel) { ScrollBox1->ensureVisible(pixel.x(), pixel.y(), 10, 10); });
    // The magnifier keeps its corner of the picture area as the window is
    // laid out, maximised or moved.
    ScrollBox1->installEventFilter(this);
    installEventFilter(this);
}

void TForm1::viewZoomInExecute() {
    zoomAbout(ViewMapping::zoomedIn(Image1->mapping().zoom()), viewportCentre(ScrollBox1));
}

void TForm1::viewZoomOutExecute() {
    zoomAbout(ViewMapping::zoomedOut(Image1->mapping().zoom()), viewportCentre(ScrollBox1));
}

void TForm1::viewActualSizeExecute() {
    zoomAbout(1.0, viewportCentre(ScrollBox1));
}

void TForm1::viewFitToWindowExecute() {
    const QSize picture(document.picture.Width(), document.picture.Height());
    zoomAbout(ViewMapping::fitZoom(ScrollBox1->maximumViewportSize(), picture), QPointF(0.0, 0.0));
}

void TForm1::zoomAbout(double zoom, QPointF anchor) {
    const double oldZoom = Image1->mapping().zoom();
    QScrollBar* h = ScrollBox1->horizontalScrollBar();
    QScrollBar* v = ScrollBox1->verticalScrollBar();
    // Where the anchor lies on the control: the scroll position, or the
    // margin of a control smaller than the area, which sits in its middle.
    const QPointF onControl = anchor - QPointF(Image1->pos());
    const double newZoom = Image1->setZoom(zoom);
    if (newZoom == oldZoom) {
        return;
    }
    // The scroll area has taken the control's new size into its scroll
    // bars' ranges (at once, for a visible control). The same spot of the
    // picture goes under the anchor as far as the scroll bars reach.
    h->setValue(int(std::lround(ViewMapping::anchoredScroll(0.0, onControl.x(), oldZoom, newZoom) +
                                onControl.x() - anchor.x())));
    v->setValue(int(std::lround(ViewMapping::anchoredScroll(0.0, onControl.y(), oldZoom, newZoom) +
                                onControl.y() - anchor.y())));
}

void TForm1::placeSecondaryWindows() {
    const QRect area = pictureArea(ScrollBox1);
    if (ZoomForm != nullptr) {
        ZoomForm->placeBeside(area);
    }
    if (CalibrateForm != nullptr && !CalibrateForm->isVisible()) {
        CalibrateForm->placeBeside(pictureInSight(), area, dataTableArea());
    }
}

QRect TForm1::pictureInSight() const {
    if (document.picture.Empty()) {
        return {};
    }
    const QRect picture(Image1->mapToGlobal(QPoint(0, 0)), Image1->size());
    return picture.intersected(pictureArea(ScrollBox1));
}

QRect TForm1::pictureAreaOnScreen() const {
    return pictureArea(ScrollBox1);
}

QRect TForm1::dataTableArea() const {
    return QRect(DataGrid->mapToGlobal(QPoint(0, 0)), DataGrid->size());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == ScrollBox1 || watched == this) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible()) {
        placeSecondaryWindows();
    }
    return QMainWindow::eventFilter(watched, event);
}
