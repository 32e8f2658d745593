// Curve extraction: the main window's command and the dialog's ties to the
// picture, the calibration and the data table.
#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <limits>

#include "app/extract_curve_form.h"
#include "app/form1.h"
#include "calibration/calibrate_form.h"
#include "calibration/plot_type.h"
#include "document/curve_points.h"
#include "document/work_document.h"
#include "platform/error_report.h"
#include "platform/errors.h"
#include "platform/grid_view.h"
#include "platform/number_text.h"
#include "workspace/image_view.h"

namespace {

// Keeps the command enabled exactly while a calibration is in force. The
// calibration changes in many places, so the state is brought up to date
// whenever the user can reach the command: the Tools menu opening, the
// Calibrate button's solve, and the pointer moving over the picture.
void updateExtractCommand(TForm1& form) {
    form.toolsExtractCurve->setEnabled(
        form.calibrationSession.getBool(QStringLiteral("calibrated")));
}

// The lowest and highest data X among the calibration table's points.
std::pair<double, double> calibrationXRange(const StringGrid& grid) {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (int row = 1; row <= 3 && row < grid.RowCount(); ++row) {
        const QString text = grid.Cells(3, row);
        try {
            const double x = textToReal(text);
            low = std::min(low, x);
            high = std::max(high, x);
        } catch (const GrafeltoError&) {
            // A cell that is not a number gives no end of the range.
        }
    }
    if (low > high) {
        return {0.0, 0.0};
    }
    return {low, high};
}

}  // namespace

void TForm1::wireExtractCommands() {
    ExtractCurveForm = new TExtractCurveForm(this);
    TExtractCurveForm::Host& host = ExtractCurveForm->host;
    host.picture = [this]() -> const QImage& { return document.picture.image(); };
    host.calibrated = [this] { return calibrationSession.getBool(QStringLiteral("calibrated")); };
    host.coefficients = [this] { return document.calibration.coefficients(); };
    host.plotType = [this] { return document.plotType(); };
    host.calibrationXRange = [this] { return calibrationXRange(document.calibrationTable); };
    host.showHighlight = [this](const QImage& highlight) { Image1->setHighlight(highlight); };
    // The whole extraction is one step of the edit history.
    host.append = [this](const CurveExtraction& extraction) {
        AppendedPoints appended;
        edits.recordChange([&] {
            MarkerPainter markers = document.markers();
            appended =
                appendCurvePoints(extraction.samples, document.state, document.dataTable, markers);
        });
        document.refreshZoom();
        return appended;
    };

    // Connected after the solve, so these run once it is done.
    connect(CalibrateForm->CalibrateButton, &QPushButton::clicked, this,
            [this] { updateExtractCommand(*this); });
    connect(&document, &WorkDocument::anglesChanged, this, [this] { updateExtractCommand(*this); });
    connect(Tools1, &QMenu::aboutToShow, this, [this] { updateExtractCommand(*this); });
    connect(Image1, &ImageView::mouseMoved, this,
            [this](int, int) { updateExtractCommand(*this); });
    connect(toolsExtractCurve, &QAction::triggered, this,
            ErrorReport::guarded<bool>([this](bool) { toolsExtractCurveExecute(); }));
}

void TForm1::toolsExtractCurveExecute() {
    if (!calibrationSession.getBool(QStringLiteral("calibrated"))) {
        toolsExtractCurve->setEnabled(false);
        return;
    }
    ExtractCurveForm->show();
    ExtractCurveForm->raise();
    ExtractCurveForm->activateWindow();
}
