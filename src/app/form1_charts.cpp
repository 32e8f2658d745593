// Reading a chart by itself: the Detect Axes and Find Curves commands,
// forwarded to the chart commands of the work.
#include <QAction>
#include <QMenu>

#include <cmath>

#include "app/extract_curve_form.h"
#include "app/form1.h"
#include "workspace/image_view.h"
#include "document/work_document.h"
#include "platform/error_report.h"

// Connects the chart commands and path snapping to the main window. Detect Axes is enabled by
// whether a picture is open, while Find Curves is only connected here and gets its enabling from
// enableExtractCommand. Find Curves runs in stages: calibration check, search, a form with one
// tick per colour found, then extraction of the ticked ones. snappedClick adjusts a click only
// while the capture or calibration tool is active.
void TForm1::wireChartCommands() {
    // Detect Axes needs a picture; Find Curves follows the extraction's
    // command (it needs a calibration too).
    const auto update = [this] { toolsDetectAxes->setEnabled(session.charts.pictureOpen()); };
    connect(&document, &WorkDocument::pictureSizeChanged, this, update);
    connect(Tools1, &QMenu::aboutToShow, this, update);
    update();
    connect(toolsDetectAxes, &QAction::triggered, this,
            ErrorReport::guarded<bool>([this](bool) { session.charts.toolsDetectAxesExecute(); }));
    connect(toolsFindCurves, &QAction::triggered, this,
            ErrorReport::guarded<bool>([this](bool) { toolsFindCurvesExecute(); }));
}

void TForm1::wireVectorSnapping() {
    // Ticked whenever a picture with paths opens; greyed without them.
    const auto offer = [this] {
        const bool paths = !document.vectors.paths.empty();
        // Set directly as well as through the tick: the toggled connection is not yet made during
        // the first offer(), and setChecked emits nothing when the tick already has that value.
        document.snapToPaths = paths;
        snapToPaths->setChecked(paths);
        snapToPaths->setEnabled(paths);
    };
    connect(&document, &WorkDocument::vectorsChanged, this, offer);
    offer();
    connect(snapToPaths, &QAction::toggled, this, [this](bool on) { document.snapToPaths = on; });
}

QPointF TForm1::snappedClick(double x, double y) const {
    const PictureTool& tool = session.tools.active();
    // Tools are told apart by address, so a lent tool such as the extraction's pick gets the click
    // exactly where it was made.
    if (&tool != &session.captureTool && &tool != &session.calibrationTool) {
        return {x, y};
    }
    constexpr double kSnapScreenPixels = 5.0;
    // Dividing by the zoom turns screen pixels into picture pixels: the reach of 5 is 2.5 picture
    // pixels at zoom 2 and 10 at zoom 0.5.
    return document.snapped(QPointF(x, y), kSnapScreenPixels / Image1->mapping().zoom());
}

void TForm1::toolsFindCurvesExecute() {
    ChartCommands& charts = session.charts;
    if (!charts.calibrated()) {
        showMessage(QStringLiteral("This image must 1st be calibrated!"),
                    QStringLiteral("Image Not Calibrated"), MsgIcon::Error);
        return;
    }
    const std::vector<FoundCurve> found = charts.findCurves();
    if (found.empty()) {
        showMessage(QStringLiteral("Found no curves in the plot area."), QStringLiteral("Find Curves"),
                    MsgIcon::Information);
        return;
    }
    // Each colour is offered under the name its curve will get: the first
    // takes the current curve while that has no points.
    const CurveSet& curves = document.curves;
    const bool currentEmpty = curves.pointCount(curves.current()) == 0;
    TextFormRequest request;
    request.title = QStringLiteral("Find Curves");
    request.okText = QStringLiteral("Extract");
    request.checksTicked = true;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const QString legend = charts.legendName(found[i]);
        // A legend name wins. Otherwise, with two curves and the current one empty, the first
        // colour takes the current name and the second gets defaultName(2 + 1 + 0), number 3. With
        // points in the current curve, the first already gets defaultName(2 + 0 + 1).
        const QString name = !legend.isEmpty() ? legend
                             : i == 0 && currentEmpty
                                 ? curves.info(curves.current()).name
                                 : CurveSet::defaultName(curves.count() + int(i) +
                                                         (currentEmpty ? 0 : 1));
        request.checks << QStringLiteral("%1, across %2% of the plot")
                              .arg(name)
                              .arg(std::lround(100.0 * found[i].spread));
        request.checkColours.push_back(found[i].colour);
    }
    request.note = QStringLiteral(
        "Each ticked colour becomes a curve, extracted over the whole plot as Extract Curve's "
        "Step X or Points say.");
    const std::optional<QStringList> answer = dialogs().textForm(request);
    if (!answer) {
        return;
    }
    std::vector<FoundCurve> chosen;
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Answers match the found curves by position, "1" meaning ticked. An answer list that is
        // too short leaves the remaining curves out.
        if (qsizetype(i) < answer->size() && answer->at(qsizetype(i)) == QLatin1String("1")) {
            chosen.push_back(found[i]);
        }
    }
    if (chosen.empty()) {
        return;
    }
    // extractCurveForm() builds the dialog on first use without showing it, so its settings can be
    // read even if the user never opened it.
    document.showNotice(charts.extractCurves(chosen, extractCurveForm().request()));
}
