// Makes the user guide's pictures of Detect Axes and Find Curves:
//
//   grafelto_chart_pictures <folder>
//
// writes detect-axes.png (a chart of three curves with the three reference
// points Detect Axes marks on it), find-curves.png (the same chart with the
// markers of the curves Find Curves extracted) and pdf-path.png (a PDF chart
// calibrated on its ticks' ends and its curve extracted from its path),
// each through the program's own commands, so the pictures always show
// what they do now.

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>

#include <cmath>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>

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

// A PDF chart, 300 x 200 points: the plot from (40, 20) to (280, 170) for
// X 0 to 10 and Y 0 to 100, a tick at each reference corner, and a curve
// as one path. Opened at 150 pixels per inch, calibrated by clicks beside
// the ticks' ends (which snap to them), and its curve extracted from the
// path.
bool pdfPicture(const QString& pdf, const QString& output) {
    {
        QPdfWriter writer(pdf);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(300, 200), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.setPen(QPen(Qt::black, 0.8));
        painter.drawLine(QPointF(40, 170), QPointF(280, 170));
        painter.drawLine(QPointF(40, 170), QPointF(40, 20));
        painter.drawLine(QPointF(40, 170), QPointF(40, 175));
        painter.drawLine(QPointF(280, 170), QPointF(280, 175));
        painter.drawLine(QPointF(40, 20), QPointF(35, 20));
        QPolygonF curve;
        for (int i = 0; i <= 40; ++i) {
            const double x = i / 4.0;
            curve << QPointF(40 + 24 * x, 170 - 1.5 * (20 + 60 * x / 10 + 10 * std::sin(x)));
        }
        painter.setPen(QPen(QColor(31, 119, 180), 1.2));
        painter.drawPolyline(curve);
    }
    WorkSession work;
    work.images.FileOpen1Accept(pdf);
    const double scale = work.document.picture.Width() / 300.0;
    const auto pixel = [&](double x, double y) { return QPointF(x, y) * scale - QPointF(0.5, 0.5); };
    // Three clicks two pixels off the ticks' ends, snapped to them.
    const std::pair<QPointF, QPointF> corners[] = {{pixel(40, 170), {0, 0}},
                                                   {pixel(280, 170), {10, 0}},
                                                   {pixel(40, 20), {0, 100}}};
    std::array<CalibrationSession::ReferencePoint, 3> points{};
    for (std::size_t i = 0; i < 3; ++i) {
        const QPointF at = work.document.snapped(corners[i].first + QPointF(2, 1), 5.0);
        points[i] = {at.x(), at.y(), corners[i].second.x(), corners[i].second.y()};
    }
    work.calibration.proposePoints(points, PlotType::Linear);
    work.calibration.solveTable();
    const QPointF on = pixel(40 + 24 * 5, 170 - 1.5 * (20 + 30 + 10 * std::sin(5.0)));
    work.extraction.pickAt(int(std::lround(on.x())), int(std::lround(on.y())));
    ExtractRequest request;
    request.fromX = QStringLiteral("0");
    request.toX = QStringLiteral("10");
    request.points = QStringLiteral("11");
    request.tolerance = work.extraction.defaultTolerance();
    const std::optional<QString> report = work.extraction.extract(request);
    if (!report || !report->endsWith(QStringLiteral("from the vector path"))) {
        std::fputs("chart pictures: the PDF's curve was not read from its path\n", stderr);
        return false;
    }
    return save(work.document.markedPicture().image(), output);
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
        if (!pdfPicture(folder.filePath(QStringLiteral("chart.pdf")),
                        folder.filePath(QStringLiteral("pdf-path.png")))) {
            return 1;
        }
    } catch (const GrafeltoError& error) {
        std::fprintf(stderr, "chart pictures: %s\n", qPrintable(error.message()));
        return 1;
    }
    setDialogs(nullptr);
    return 0;
}
