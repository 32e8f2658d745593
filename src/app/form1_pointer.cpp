// Pointer tracking and the magnifier: the main window's handlers.
#include <QAction>

#include "app/form1.h"
#include "document/work_document.h"
#include "platform/error_report.h"
#include "workspace/image_view.h"
#include "workspace/zoom_form.h"

void TForm1::wirePointerTracking() {
    connect(Image1, &ImageView::mouseMoved, this,
            ErrorReport::guarded(this, &TForm1::Image1MouseMove));

    ViewZoom1->setEnabled(true);
    connect(ViewZoom1, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::ViewZoom1Click));
    // The close box hides the magnifier, like the menu item.
    connect(ZoomForm, &TZoomForm::closedByUser, this, [this] { ViewZoom1->setChecked(false); });
}

void TForm1::Image1MouseMove(int x, int y) {
    pointer.move(x, y);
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
