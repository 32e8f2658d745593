// Pointer tracking and the magnifier: the main window's handlers.
#include <QAction>

#include <cmath>

#include "platform/error_report.h"
#include "app/form1.h"
#include "platform/number_text.h"
#include "app/shell_widgets.h"
#include "calibration/calibrate_form.h"
#include "calibration/calibration_model.h"
#include "workspace/image_view.h"
#include "workspace/magnifier.h"
#include "workspace/zoom_form.h"

namespace {

// The names the six coefficients are fetched by, a to f in this order.
const QString kCoefficientNames[6] = {
    QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
    QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"),
};

// A data value for the status bar; one that overflowed is named as such
// rather than shown as an infinity.
QString dataText(double value) {
    return std::isfinite(value) ? formatGeneral(value, 4) : QStringLiteral("out of range");
}

void updateMagnifier(TForm1& form, int x, int y) {
    TZoomForm& zoom = *form.ZoomForm;
    const Bitmap& picture = form.Image1->Picture();
    WorkingState& state = form.state;
    const int cw = zoom.ClientWidth();
    const int ch = zoom.ClientHeight();
    const Magnifier::Step step =
        Magnifier::plan(x, y, picture.Width(), picture.Height(), cw, ch, state.magnification);
    state.zoomHalfWidth = step.halfWidth;
    state.zoomHalfHeight = step.halfHeight;
    if (step.copies) {
        if (step.clearFirst) {
            zoom.clearSurface();
        }
        state.zoomSourceRect = step.source;
        state.zoomDestRect = step.dest;
        Magnifier::copyStretched(zoom.surface(), step.dest, picture, step.source);
    }
    Magnifier::drawCrosshair(zoom.surface(), cw, ch, zoom.penColor, zoom.penWidth);
}

}  // namespace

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
    StatusBar1->setPanelText(0, QStringLiteral("X Pixel: ") + intToText(x));
    StatusBar1->setPanelText(1, QStringLiteral("Y Pixel: ") + intToText(y));

    if (CalibrateForm->getBool(QStringLiteral("calibrated"))) {
        for (std::size_t i = 0; i < state.mapCoefficients.size(); ++i) {
            state.mapCoefficients[i] = CalibrateForm->getDouble(kCoefficientNames[i]);
        }
        const PixelData data = pixelToData(state.mapCoefficients, plotType(), x, y);
        state.mapNumerator = data.numerator;
        state.mapDeterminant = data.determinant;
        state.cursorDataInRange = data.finite();
        if (state.cursorDataInRange) {
            state.cursorDataX = data.x;
            state.cursorDataY = data.y;
        }
        StatusBar1->setPanelText(2, QStringLiteral("X data: ") + dataText(data.x));
        StatusBar1->setPanelText(3, QStringLiteral("Y data: ") + dataText(data.y));
    }

    if (state.imageOpen()) {
        updateMagnifier(*this, x, y);
    }
}

void TForm1::refreshZoom() {
    Magnifier::copyStretched(ZoomForm->surface(), state.zoomDestRect, Image1->Picture(),
                             state.zoomSourceRect);
    Magnifier::drawCrosshair(ZoomForm->surface(), ZoomForm->ClientWidth(), ZoomForm->ClientHeight(),
                             ZoomForm->penColor, ZoomForm->penWidth);
}

void TForm1::ViewZoom1Click() {
    // The item's tick follows the window, whatever the click did to it.
    const bool show = !ZoomForm->isVisible();
    ZoomForm->setVisible(show);
    ViewZoom1->setChecked(show);
}
