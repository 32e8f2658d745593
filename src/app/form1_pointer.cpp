// Pointer tracking and the magnifier: the main window's handlers.
#include <QAction>

#include "app/form1.h"
#include "document/work_document.h"
#include "platform/error_report.h"
#include "workspace/image_view.h"
#include "workspace/magnifier.h"
#include "workspace/view_mapping.h"
#include "workspace/zoom_form.h"

void TForm1::wirePointerTracking() {
    connect(Image1, &ImageView::mouseMoved, this,
            ErrorReport::guarded(this, &TForm1::Image1MouseMove));

    ViewZoom1->setEnabled(true);
    connect(ViewZoom1, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::ViewZoom1Click));
    // The close box hides the magnifier, like the menu item.
    connect(ZoomForm, &TZoomForm::closedByUser, this, [this] { ViewZoom1->setChecked(false); });
    connect(ZoomForm, &TZoomForm::surfacePressed, this,
            ErrorReport::guarded(this, &TForm1::ZoomFormMouseDown));
}

void TForm1::Image1MouseMove(double x, double y, bool subPixel) {
    // The status bar shows where a click would land: on a path, exactly.
    const QPointF at = snappedClick(x, y);
    pointer.move(at.x(), at.y(), subPixel || at != QPointF(x, y));
}

void TForm1::ZoomFormMouseDown(Qt::MouseButton button, int x, int y) {
    double px = 0.0;
    double py = 0.0;
    if (button != Qt::LeftButton ||
        !Magnifier::pictureAt(document.state.zoomSourceRect, document.state.zoomDestRect, x, y, px,
                              py)) {
        return;
    }
    // The blank beyond the picture's edge stands for no picture pixel.
    const int pixelX = holdingPixel(px);
    const int pixelY = holdingPixel(py);
    if (pixelX < 0 || pixelY < 0 || pixelX >= document.picture.Width() ||
        pixelY >= document.picture.Height()) {
        return;
    }
    session.tools.click(button, px, py);
}

void TForm1::refreshZoom() {
    document.refreshZoom();
}

void TForm1::ViewZoom1Click() {
    // The item's tick follows the window, whatever the click did to it.
    const bool show = !ZoomForm->isVisible();
    ZoomForm->setVisible(show);
    ViewZoom1->setChecked(show);
}
