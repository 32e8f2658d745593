#include "calibration/calibrate_form.h"

#include <QPushButton>

#include "app/form1.h"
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
}

TCalibrateForm::~TCalibrateForm() = default;

void TCalibrateForm::FormCreate() { CalibrationTable::initialise(CalibrateGrid->grid()); }
