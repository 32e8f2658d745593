// Makes the user guide's pictures of Detect Axes and Find Curves:
//
//   grafelto_chart_pictures <folder>
//
// writes detect-axes.png (a chart of three curves with the three reference
// points Detect Axes marks on it) and find-curves.png (the same chart with
// the markers of the curves Find Curves extracted), each through the
// program's own commands, so the pictures always show what they do now.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>

#include <cmath>
#include <cstdio>

#include "core/plotted_charts.h"
#include "document/work_session.h"
#include "platform/batch_dialogs.h"
#include "platform/errors.h"

namespace {

// The pictures print 12 cm wide.
constexpr double kPrintedWidthMetres = 0.12;

bool save(QImage image, const QString& path) {
    const int dotsPerMetre = int(std::lround(image.width() / kPrintedWidthMetres));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QSaveFile output(path);
    if (!output.open(QIODevice::WriteOnly) || !image.save(&output, "PNG") || !output.commit()) {
        std::fprintf(stderr, "chart pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fputs("usage: grafelto_chart_pictures <folder>\n", stderr);
        return 2;
    }
    const QDir folder(args.at(1));
    BatchDialogs dialogs;
    setDialogs(&dialogs);
    plotted::Chart chart = plotted::threeCurves(plotted::Grid::Dotted, QColor(160, 160, 160));
    chart.size = QSize(760, 560);
    chart.plot = QRect(70, 20, 660, 480);
    WorkSession work;
    work.images.showOpenedPicture(Bitmap::fromImage(chart.draw()), QStringLiteral("chart.png"));
    try {
        work.charts.toolsDetectAxesExecute();
        if (!save(work.document.markedPicture().image(), folder.filePath(QStringLiteral("detect-axes.png")))) {
            return 1;
        }
        work.calibration.solveTable();
        ExtractRequest settings;
        settings.byStep = false;
        settings.points = QStringLiteral("41");
        const std::vector<FoundCurve> found = work.charts.findCurves();
        if (found.size() != chart.curves.size()) {
            std::fputs("chart pictures: Find Curves did not find the chart's curves\n", stderr);
            return 1;
        }
        work.charts.extractCurves(found, settings);
        work.document.setCalMarkersShown(false);
        if (!save(work.document.markedPicture().image(), folder.filePath(QStringLiteral("find-curves.png")))) {
            return 1;
        }
    } catch (const GrafeltoError& error) {
        std::fprintf(stderr, "chart pictures: %s\n", qPrintable(error.message()));
        return 1;
    }
    setDialogs(nullptr);
    return 0;
}
