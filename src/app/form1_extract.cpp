// Curve extraction: the main window's command and the dialog's ties to the
// work, each forwarded to the extraction commands.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "app/extract_curve_form.h"
#include "app/form1.h"
#include "calibration/calibrate_form.h"
#include "document/work_document.h"
#include "platform/error_report.h"
#include "workspace/image_view.h"

TExtractCurveForm& TForm1::extractCurveForm() {
    if (ExtractCurveForm != nullptr) {
        return *ExtractCurveForm;
    }
    ExtractCurveForm = new TExtractCurveForm(this);
    extractPick = std::make_unique<ExtractPickTool>(
        *ExtractCurveForm, [this] { return Image1->mapping().zoom(); });
    connect(ExtractCurveForm, &TExtractCurveForm::shownChanged, this, [this](bool shown) {
        session.tools.lend(shown ? extractPick.get() : nullptr);
    });
    ExtractCurveForm->commands = &extraction;
    // An undo or redo changes the points the last report spoke of.
    connect(&document, &WorkDocument::editsChanged, ExtractCurveForm,
            [this] { ExtractCurveForm->ResultLabel->clear(); });
    ExtractCurveForm->showHighlight = [this](const QImage& highlight) {
        Image1->setHighlight(highlight);
    };
    return *ExtractCurveForm;
}

void TForm1::wireExtractCommands() {
    extraction.attachView(this);
    // The command follows the calibration wherever the user can reach it:
    // the Calibrate button's solve (connected after it, so this runs once it
    // is done), new angles, the Tools menu opening and the pointer moving
    // over the picture.
    connect(CalibrateForm->CalibrateButton, &QPushButton::clicked, this,
            [this] { extraction.updateExtractCommand(); });
    connect(&document, &WorkDocument::anglesChanged, this,
            [this] { extraction.updateExtractCommand(); });
    connect(Tools1, &QMenu::aboutToShow, this, [this] { extraction.updateExtractCommand(); });
    connect(Image1, &ImageView::mouseMoved, this,
            [this](double, double, bool) { extraction.updateExtractCommand(); });
    connect(toolsExtractCurve, &QAction::triggered, this,
            ErrorReport::guarded<bool>([this](bool) { toolsExtractCurveExecute(); }));
}

void TForm1::toolsExtractCurveExecute() {
    extraction.toolsExtractCurveExecute();
}

void TForm1::showExtractDialog() {
    TExtractCurveForm& dialog = extractCurveForm();
    if (!dialog.isVisible()) {
        dialog.adjustSize();
        dialog.placeBeside(pictureInSight(), pictureAreaOnScreen(), dataTableArea());
    }
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

void TForm1::enableExtractCommand(bool enabled) {
    toolsExtractCurve->setEnabled(enabled);
    toolsFindCurves->setEnabled(enabled);
}
