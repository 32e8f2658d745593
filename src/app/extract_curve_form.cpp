#include "app/extract_curve_form.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "platform/error_report.h"
#include "platform/number_text.h"
#include "calibration/plot_type.h"
#include "platform/user_dialogs.h"

namespace {

// The highlight's colour: a strong magenta, half transparent, which seldom
// is a curve's own.
const QRgb kHighlight = qRgba(255, 0, 255, 150);

QLineEdit* edit(QWidget* parent, const char* name, const QString& label) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAccessibleName(label);
    return e;
}

}  // namespace

TExtractCurveForm::TExtractCurveForm(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("ExtractCurveForm"));
    setWindowTitle(QStringLiteral("Extract Curve"));
    setModal(false);

    ColourSwatch = new QLabel(this);
    ColourSwatch->setObjectName(QStringLiteral("ColourSwatch"));
    ColourSwatch->setAccessibleName(ColourSwatch->objectName());
    ColourSwatch->setFixedSize(48, 20);
    ColourSwatch->setFrameShape(QFrame::Box);
    ColourSwatch->setAutoFillBackground(true);
    ColourSwatch->setToolTip(QStringLiteral("Click the curve on the picture"));

    ToleranceEdit = new QSpinBox(this);
    ToleranceEdit->setObjectName(QStringLiteral("ToleranceEdit"));
    ToleranceEdit->setAccessibleName(QStringLiteral("Tolerance"));
    ToleranceEdit->setRange(0, 442);
    ToleranceEdit->setValue(int(std::lround(defaultCurveTolerance(clBlack, clWhite))));

    FromXEdit = edit(this, "FromXEdit", QStringLiteral("From X"));
    ToXEdit = edit(this, "ToXEdit", QStringLiteral("To X"));
    StepXButton = new QRadioButton(QStringLiteral("Step X"), this);
    StepXButton->setObjectName(QStringLiteral("StepXButton"));
    StepXEdit = edit(this, "StepXEdit", QStringLiteral("Step X"));
    PointsButton = new QRadioButton(QStringLiteral("Points"), this);
    PointsButton->setObjectName(QStringLiteral("PointsButton"));
    PointsButton->setChecked(true);
    PointsEdit = edit(this, "PointsEdit", QStringLiteral("Points"));
    PointsEdit->setText(QStringLiteral("100"));
    StepXEdit->setToolTip(QStringLiteral("On a log X axis, the factor from one X to the next"));

    ExtractButton = new QPushButton(QStringLiteral("Extract"), this);
    ExtractButton->setObjectName(QStringLiteral("ExtractButton"));
    ExtractButton->setDefault(true);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    ResultLabel = new QLabel(this);
    ResultLabel->setObjectName(QStringLiteral("ResultLabel"));

    auto* form = new QFormLayout;
    auto* hint = new QLabel(QStringLiteral("Click the curve on the picture."), this);
    form->addRow(hint);
    form->addRow(QStringLiteral("Colour"), ColourSwatch);
    form->addRow(QStringLiteral("&Tolerance"), ToleranceEdit);
    form->addRow(QStringLiteral("&From X"), FromXEdit);
    form->addRow(QStringLiteral("T&o X"), ToXEdit);
    form->addRow(StepXButton, StepXEdit);
    form->addRow(PointsButton, PointsEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ExtractButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ResultLabel);
    layout->addLayout(buttons);

    connect(ExtractButton, &QPushButton::clicked, this,
            ErrorReport::guarded<bool>([this](bool) { ExtractButtonClick(); }));
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::hide);
    connect(ToleranceEdit, &QSpinBox::valueChanged, this,
            ErrorReport::guarded<int>([this](int) { refreshHighlight(); }));
}

TExtractCurveForm::~TExtractCurveForm() = default;

void TExtractCurveForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (host.calibrationXRange) {
        const auto [low, high] = host.calibrationXRange();
        FromXEdit->setText(formatGeneral(low, 6));
        ToXEdit->setText(formatGeneral(high, 6));
    }
    ResultLabel->clear();
    ErrorReport::guard([this] { refreshHighlight(); });
    emit shownChanged(true);
}

void TExtractCurveForm::hideEvent(QHideEvent* event) {
    if (host.showHighlight) {
        host.showHighlight(QImage());
    }
    emit shownChanged(false);
    QDialog::hideEvent(event);
}

void TExtractCurveForm::pictureClicked(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton || !host.picture) {
        return;
    }
    const QImage& picture = host.picture();
    if (picture.isNull() || x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) {
        return;
    }
    pick = pickCurve(picture, x, y);
    start = QPointF(x, y);
    QPalette swatch = ColourSwatch->palette();
    swatch.setColor(QPalette::Window, toQColor(pick->colour));
    ColourSwatch->setPalette(swatch);
    // Setting the tolerance repaints the highlight; set it the same way when
    // the value happens not to change.
    const int tolerance = int(std::lround(defaultCurveTolerance(pick->colour, pick->paper)));
    if (ToleranceEdit->value() != tolerance) {
        ToleranceEdit->setValue(tolerance);
    } else {
        refreshHighlight();
    }
}

void TExtractCurveForm::refreshHighlight() {
    if (!host.showHighlight || !host.picture || !isVisible()) {
        return;
    }
    if (!pick) {
        host.showHighlight(QImage());
        return;
    }
    host.showHighlight(
        curveMatchMask(host.picture(), pick->colour, ToleranceEdit->value(), kHighlight));
}

void TExtractCurveForm::ExtractButtonClick() {
    if (!host.calibrated || !host.calibrated()) {
        showMessage(QStringLiteral("This image must 1st be calibrated!"),
                    QStringLiteral("Image Not Calibrated"), MsgIcon::Error);
        return;
    }
    if (!pick) {
        showMessage(QStringLiteral("Click the curve on the picture first."),
                    QStringLiteral("Extract Curve"), MsgIcon::Information);
        return;
    }
    const PlotType plotType = host.plotType();
    const double fromX = textToReal(FromXEdit->text());
    const double toX = textToReal(ToXEdit->text());
    const std::vector<double> xs =
        StepXButton->isChecked()
            ? curveXValuesByStep(fromX, toX, textToReal(StepXEdit->text()), plotType)
            : curveXValuesByCount(fromX, toX, textToInt(PointsEdit->text()), plotType);
    CurveExtractor extractor(host.picture(), host.coefficients(), plotType);
    extractor.colour = pick->colour;
    extractor.tolerance = ToleranceEdit->value();
    extractor.start = start;
    const CurveExtraction got = extractor.extract(xs);
    const AppendedPoints appended = host.append(got);
    ResultLabel->setText(extractionReport(got, appended));
    // The new markers changed the picture under the highlight.
    refreshHighlight();
}
