// Makes the user guide's picture of the "Extract Curve" window:
//
//   grafelto_screenshot <output.png>
//
// The build runs it headless on the offscreen platform whenever the windows
// are built, so the picture always shows the dialog as the program has it
// now. The real dialog is shown beside a small chart of its own: a click on
// the chart's blue curve picks the colour and sets the tolerance, and an
// extraction fills in the report line, each through the dialog's own code.
// The window is drawn at twice its size and the PNG says so in its
// resolution, so the picture prints sharp at the size it has on a screen.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>

#include <cmath>
#include <cstdio>
#include <utility>

#include "app/extract_curve_form.h"
#include "app/fonts.h"
#include "calibration/plot_type.h"
#include "calibration/calibration_table.h"
#include "document/work_session.h"
#include "platform/number_text.h"
#include "platform/qt_dialogs.h"

namespace {

constexpr double kScale = 2.0;  // window pixels per screen pixel
constexpr double kScreenDpi = 96.0;

// The chart: data X from 0 to 10 across, Y from 0 to 10 up, mapped to
// pixel X = 30 + 24·x and pixel Y = 270 − 24·y.
const MapCoefficients kMap{24.0, 0.0, 30.0, 0.0, -24.0, 270.0};
const QColor kCurveColour(0x1f, 0x4e, 0xc8);

double curveY(double x) {
    return 5.0 + 3.5 * std::sin(x * 0.6);
}

QPointF toPixel(double x, double y) {
    return {kMap[0] * x + kMap[1] * y + kMap[2], kMap[3] * x + kMap[4] * y + kMap[5]};
}

QImage drawChart() {
    QImage chart(300, 300, QImage::Format_RGB32);
    chart.fill(Qt::white);
    QPainter painter(&chart);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    // The axes stand a little apart from the data, as on many charts.
    painter.drawLine(toPixel(-0.5, -0.5), toPixel(10.5, -0.5));
    painter.drawLine(toPixel(-0.5, -0.5), toPixel(-0.5, 10.5));
    // The curve runs on a little past both ends of the X range, so that the
    // first and the last sample find it whole.
    QPainterPath curve(toPixel(-0.5, curveY(-0.5)));
    for (int i = -9; i <= 210; ++i) {
        const double x = i / 20.0;
        curve.lineTo(toPixel(x, curveY(x)));
    }
    painter.setPen(QPen(kCurveColour, 2));
    painter.drawPath(curve);
    return chart;
}

void fail(const char* message) {
    std::fprintf(stderr, "screenshot: %s\n", message);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QT_SCALE_FACTOR", QByteArray::number(kScale));
    QApplication app(argc, argv);
    installFontSubstitutions();
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        fail("usage: grafelto_screenshot <output.png>");
        return 2;
    }

    // The extraction runs as the program runs it, progress window and all.
    QtDialogs qtDialogs;
    setDialogs(&qtDialogs);
    // A piece of work without a main window: the chart, calibrated on three
    // of its grid corners.
    WorkSession work;
    work.document.picture = Bitmap::fromImage(drawChart());
    const std::pair<double, double> corners[] = {{0, 0}, {10, 0}, {0, 10}};
    for (int row = 1; row <= 3; ++row) {
        const auto [x, y] = corners[row - 1];
        const QPointF p = toPixel(x, y);
        StringGrid& table = work.document.calibrationTable;
        table.SetCells(CalibrationTable::kPixelXCol, row, formatGeneral(p.x(), 15));
        table.SetCells(CalibrationTable::kPixelYCol, row, formatGeneral(p.y(), 15));
        table.SetCells(CalibrationTable::kDataXCol, row, formatGeneral(x, 15));
        table.SetCells(CalibrationTable::kDataYCol, row, formatGeneral(y, 15));
    }
    work.calibration.solveTable();
    TExtractCurveForm form;
    form.commands = &work.extraction;

    form.show();
    form.activateWindow();
    QApplication::processEvents();
    const QPointF click = toPixel(4.0, curveY(4.0));
    form.pictureClicked(Qt::LeftButton, int(std::floor(click.x())), int(std::floor(click.y())));
    // As after a press of Extract: the button has the keyboard focus.
    form.ExtractButton->setFocus();
    form.ExtractButtonClick();
    const QString report = form.ResultLabel->text();
    if (!work.extraction.pick() || report.isEmpty() || report.startsWith(QStringLiteral("0 "))) {
        fail("the dialog picked no curve or extracted no point from the chart");
        return 1;
    }
    QApplication::processEvents();

    // Opaque, so that the PDF holds one plain image without a mask.
    QImage shot = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int dotsPerMetre = int(std::lround(kScale * kScreenDpi / 0.0254));
    shot.setDotsPerMeterX(dotsPerMetre);
    shot.setDotsPerMeterY(dotsPerMetre);
    shot.setDevicePixelRatio(1.0);
    // A thin frame, where a desktop would draw the window's border, so that
    // the window's grey stands apart from the white page.
    QPainter frame(&shot);
    frame.setPen(QPen(QColor(0x90, 0x90, 0x90), kScale));
    frame.drawRect(QRectF(shot.rect()).adjusted(kScale / 2, kScale / 2, -kScale / 2, -kScale / 2));
    frame.end();

    QSaveFile output(args.at(1));
    if (!output.open(QIODevice::WriteOnly) || !shot.save(&output, "PNG") || !output.commit()) {
        std::fprintf(stderr, "screenshot: cannot write %s: %s\n", qPrintable(args.at(1)),
                     qPrintable(output.errorString()));
        return 1;
    }
    return 0;
}
