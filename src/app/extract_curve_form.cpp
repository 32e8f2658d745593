/*
 * Builds the dialog and keeps its fields, the picked curve and the highlight over the picture in
 * step. A click on the picture goes to `commands`, and the kind of pick it returns decides whether
 * the swatch, the tolerance and the choice of X values are updated. A change of tolerance redraws
 * the highlight through `showHighlight`, while Extract packs the fields into an ExtractRequest and
 * shows the report that comes back. Both `commands` and `showHighlight` start out null and are set
 * from outside, so the code that uses them checks first.
 */
#include "app/extract_curve_form.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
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

// The accessible name is given by hand because the Step X and Points boxes sit beside a radio
// button in the form, not beside a text label that could name them.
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
    ColourSwatch->setAccessibleName(QStringLiteral("Colour"));
    ColourSwatch->setFixedSize(48, 20);
    ColourSwatch->setFrameShape(QFrame::Box);
    ColourSwatch->setAutoFillBackground(true);
    ColourSwatch->setToolTip(QStringLiteral("Click the curve on the picture"));

    ToleranceEdit = new QSpinBox(this);
    ToleranceEdit->setObjectName(QStringLiteral("ToleranceEdit"));
    ToleranceEdit->setAccessibleName(QStringLiteral("Tolerance"));
    // No tolerance means anything before a curve is picked: the box is blank
    // and off until then.
    ToleranceEdit->setRange(-1, 442);
    // QSpinBox shows this text in place of the number at its minimum, so the starting value -1
    // looks blank. It is a space because an empty text would turn the feature off and show -1.
    ToleranceEdit->setSpecialValueText(QStringLiteral(" "));
    ToleranceEdit->setValue(-1);
    ToleranceEdit->setEnabled(false);

    LineButton = new QRadioButton(QStringLiteral("&Line"), this);
    LineButton->setObjectName(QStringLiteral("LineButton"));
    LineButton->setChecked(true);
    MarkersButton = new QRadioButton(QStringLiteral("&Markers"), this);
    MarkersButton->setObjectName(QStringLiteral("MarkersButton"));
    MarkersButton->setToolTip(
        QStringLiteral("Every marker of the shape and colour clicked, between From X and To X"));

    // The two choices are apart from Step X and Points, radio buttons of the
    // same window.
    auto* findGroup = new QButtonGroup(this);
    // The pair must be grouped before PointsButton is checked further down. Ungrouped radio
    // buttons of one parent exclude each other, so that check would otherwise clear LineButton.
    findGroup->addButton(LineButton);
    findGroup->addButton(MarkersButton);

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
    VerticesButton = new QRadioButton(QStringLiteral("Path &Vertices"), this);
    VerticesButton->setObjectName(QStringLiteral("VerticesButton"));
    VerticesButton->setToolTip(
        QStringLiteral("The vector path's own points between From X and To X, exactly"));
    VerticesButton->setEnabled(false);
    auto* spacingGroup = new QButtonGroup(this);
    spacingGroup->addButton(StepXButton);
    spacingGroup->addButton(PointsButton);
    spacingGroup->addButton(VerticesButton);
    StepXEdit->setToolTip(QStringLiteral("On a log X axis, the factor from one X to the next"));

    ExtractButton = new QPushButton(QStringLiteral("Extract"), this);
    ExtractButton->setObjectName(QStringLiteral("ExtractButton"));
    // As the dialog's default button, it also answers Enter pressed in one of the edit boxes.
    ExtractButton->setDefault(true);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    ResultLabel = new QLabel(this);
    ResultLabel->setObjectName(QStringLiteral("ResultLabel"));

    auto* form = new QFormLayout;
    auto* hint = new QLabel(QStringLiteral("Click the curve on the picture."), this);
    form->addRow(hint);
    form->addRow(QStringLiteral("Colour"), ColourSwatch);
    auto* find = new QHBoxLayout;
    find->addWidget(LineButton);
    find->addWidget(MarkersButton);
    find->addStretch();
    form->addRow(QStringLiteral("Find"), find);
    form->addRow(QStringLiteral("&Tolerance"), ToleranceEdit);
    form->addRow(QStringLiteral("&From X"), FromXEdit);
    form->addRow(QStringLiteral("T&o X"), ToXEdit);
    form->addRow(StepXButton, StepXEdit);
    form->addRow(PointsButton, PointsEdit);
    form->addRow(VerticesButton);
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
    // Closing only hides the dialog, so its fields and pick stay for the next time, and hideEvent
    // takes the highlight off the picture.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::hide);
    // Markers are found wherever they lie between From X and To X: the X
    // values of a line do not apply.
    connect(MarkersButton, &QRadioButton::toggled, this, [this](bool markers) {
        for (QWidget* w : {static_cast<QWidget*>(StepXButton), static_cast<QWidget*>(StepXEdit),
                           static_cast<QWidget*>(PointsButton),
                           static_cast<QWidget*>(PointsEdit)}) {
            w->setEnabled(!markers);
        }
        // Path Vertices needs both a line search and a picked path, so going back from Markers to
        // Line does not enable it by itself.
        VerticesButton->setEnabled(!markers && commands != nullptr && commands->pickedAPath());
    });
    connect(ToleranceEdit, &QSpinBox::valueChanged, this,
            ErrorReport::guarded<int>([this](int) { refreshHighlight(); }));
}

TExtractCurveForm::~TExtractCurveForm() = default;

// Each show event puts the calibration's X range into From X and To X, over anything typed there
// before. The colour, tolerance and choice of X values are kept.
void TExtractCurveForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (commands != nullptr) {
        const auto [low, high] = commands->calibrationXRange();
        FromXEdit->setText(formatGeneral(low, 6));
        ToXEdit->setText(formatGeneral(high, 6));
    }
    ResultLabel->clear();
    // Guarded by itself, so that a highlight that fails is reported and shownChanged still goes
    // out.
    ErrorReport::guard([this] { refreshHighlight(); });
    emit shownChanged(true);
}

// The highlight belongs to the picture, not to this dialog, so it has to be taken away with a null
// image or it would stay after the dialog is gone.
void TExtractCurveForm::hideEvent(QHideEvent* event) {
    if (showHighlight) {
        showHighlight(QImage());
    }
    emit shownChanged(false);
    QDialog::hideEvent(event);
}

void TExtractCurveForm::placeBeside(const QRect& picture, const QRect& area,
                                    const QRect& table) {
    if (!placement_.mayPlace()) {
        return;
    }
    const QScreen* screen = this->screen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    const QSize outer = frameGeometry().size().isValid() ? frameGeometry().size() : sizeHint();
    const QPoint at = WindowPlacement::leastCovering(outer, picture, area, table, available);
    // The target is announced before the move, because move() can deliver moveEvent at once and
    // that reports the new position to the same `placement_`.
    placement_.placing(at);
    move(at);
}

void TExtractCurveForm::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // Moves made while the dialog is hidden are not reported to `placement_`.
    if (isVisible()) {
        placement_.moved(frameGeometry().topLeft(), geometry().topLeft());
    }
}

// Handles a press in three steps: classify the pick, adjust the choice of X values to it, then set
// the swatch and tolerance, which redraws the highlight. A click off the picture or on the paper
// stops after the first step and leaves the fields as they were.
void TExtractCurveForm::pictureClicked(Qt::MouseButton button, int x, int y, int reach) {
    if (button != Qt::LeftButton || commands == nullptr) {
        return;
    }
    switch (commands->pickAt(x, y, reach)) {
    case ExtractCommands::Pick::OffPicture:
        return;
    case ExtractCommands::Pick::Paper:
        ResultLabel->setText(QStringLiteral("That looks like the paper; click on the curve."));
        return;
    // A frame or grid line gets a warning but is still taken as the pick: the code goes on to set
    // the fields, so the user can extract it after all.
    case ExtractCommands::Pick::Frame:
        ResultLabel->setText(QStringLiteral("That looks like the frame; click on the curve."));
        break;
    case ExtractCommands::Pick::GridLine:
        ResultLabel->setText(QStringLiteral("That looks like a grid line; click on the curve."));
        break;
    case ExtractCommands::Pick::Picked:
        // A new pick starts a new extraction: the last report no longer holds.
        ResultLabel->clear();
        break;
    }
    // A path of a vector page is read at its own vertices unless the user
    // asks for X values; any other pick has no vertices to read.
    const bool path = commands->pickedAPath();
    // Path Vertices is chosen when it was not yet available, not at each click on a path. For
    // example, the first path picked checks it; if the user then chooses Points, a second path
    // finds the button enabled and leaves Points checked.
    if (path && !VerticesButton->isEnabled()) {
        VerticesButton->setChecked(true);
    } else if (!path && VerticesButton->isChecked()) {
        PointsButton->setChecked(true);
    }
    VerticesButton->setEnabled(path && !MarkersButton->isChecked());
    ToleranceEdit->setEnabled(true);
    // Ends the blank state: the value rises from -1 to at least 0, so a request made after a pick
    // never carries -1.
    ToleranceEdit->setMinimum(0);
    QPalette swatch = ColourSwatch->palette();
    // `pick()` is used unchecked, so each result that gets this far, Frame and GridLine included,
    // must leave a pick in `commands`.
    swatch.setColor(QPalette::Window, toQColor(commands->pick()->colour));
    ColourSwatch->setPalette(swatch);
    // Setting the tolerance repaints the highlight; set it the same way when
    // the value happens not to change.
    const int tolerance = commands->defaultTolerance();
    // QSpinBox sends valueChanged only for a different value. With 30 in the box and a default of
    // 30 for the new curve, setValue would send nothing and the old curve's highlight would stay.
    if (ToleranceEdit->value() != tolerance) {
        ToleranceEdit->setValue(tolerance);
    } else {
        refreshHighlight();
    }
}

void TExtractCurveForm::refreshHighlight() {
    // A hidden dialog draws nothing, or a late change of tolerance would bring back the highlight
    // that hideEvent removed.
    if (!showHighlight || commands == nullptr || !isVisible()) {
        return;
    }
    showHighlight(commands->highlight(ToleranceEdit->value(), kHighlight));
}

// The texts go over as typed, with no parsing here. The spacing buttons exclude each other, so
// `byStep` and `vertices` are never both true, and both false means that Points is chosen.
ExtractRequest TExtractCurveForm::request() const {
    ExtractRequest request;
    request.fromX = FromXEdit->text();
    request.toX = ToXEdit->text();
    request.byStep = StepXButton->isChecked();
    request.step = StepXEdit->text();
    request.points = PointsEdit->text();
    request.vertices = VerticesButton->isChecked();
    request.tolerance = ToleranceEdit->value();
    request.markers = MarkersButton->isChecked();
    return request;
}

void TExtractCurveForm::ExtractButtonClick() {
    if (commands == nullptr) {
        return;
    }
    // Without a report the label keeps its text. An error thrown by the extraction skips the
    // redraw below and ends in the guard around the button's click.
    if (const std::optional<QString> report = commands->extract(request())) {
        ResultLabel->setText(*report);
    }
    // The new markers changed the picture under the highlight.
    refreshHighlight();
}
