#include "calibration/calibrate_form.h"

#include <QPushButton>
#include <QShowEvent>

#include "app/form1.h"
#include "app/shell_widgets.h"
#include "calibration/calibration_table.h"
#include "platform/grid_view.h"

TCalibrateForm::TCalibrateForm(TForm1& form1)
    : QWidget(&form1, Qt::Tool | Qt::WindowStaysOnTopHint), form1_(form1) {
    setObjectName(QStringLiteral("CalibrateForm"));
    setWindowTitle(QStringLiteral("Calibrate Plot"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    resize(390, 190);

    CalibrateGrid = new GridView(CalibrationTable::kColCount, CalibrationTable::kRowCount, this);
    CalibrateGrid->setObjectName(QStringLiteral("CalibrateGrid"));
    CalibrateGrid->setAccessibleName(QStringLiteral("CalibrateGrid"));
    CalibrationTable::configure(CalibrateGrid->grid());
    CalibrateGrid->setGeometry(16, 8, 353, 105);

    auto button = [this](const char* name, const QString& text, int left) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, 120, 75, 25);
        b->setEnabled(false);
        return b;
    };
    CalibrateButton = button("CalibrateButton", QStringLiteral("Calibrate"), 48);
    CancelButton = button("CancelButton", QStringLiteral("Cancel"), 160);
    resetButton = button("resetButton", QStringLiteral("Reset"), 264);
    setTabOrder(CalibrateGrid, CalibrateButton);
    setTabOrder(CalibrateButton, CancelButton);
    setTabOrder(CancelButton, resetButton);

    CalibrationTable::configure(cancelGrid);
    FormCreate();

    CalibrateButton->setEnabled(true);
    connect(CalibrateButton, &QPushButton::clicked, this, &TCalibrateForm::CalibrateButtonClick);
}

TCalibrateForm::~TCalibrateForm() = default;

void TCalibrateForm::FormCreate() {
    calibration.calibrated = false;
    CalibrationTable::initialise(CalibrateGrid->grid());
}

void TCalibrateForm::FormShow() {
    cancelGrid.copyCellsFrom(CalibrateGrid->grid());
    cancelClickNo = form1_.state.calclickNo;
}

void TCalibrateForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show is the window system giving back a minimised
    // window; only a show by the program opens the dialog anew.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TCalibrateForm::showDialog() {
    if (isVisible()) {
        return;
    }
    show();
    // A stay-on-top tool window does not take the keyboard by itself.
    activateWindow();
}

void TCalibrateForm::CalibrateButtonClick() {
    // Text typed into a cell that is still being edited belongs to the table.
    CalibrateGrid->commitEdit();
    if (calibration.solve(CalibrateGrid->grid(), form1_.plotType()) ==
        CalibrationModel::SolveOutcome::Calibrated) {
        form1_.ThetaLabel->setCaption(calibration.thetaCaption());
        form1_.phiLabel->setCaption(calibration.phiCaption());
        hide();
    }
}
