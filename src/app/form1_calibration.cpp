// The calibration commands: the main window's handlers.
#include <QAction>

#include "platform/error_report.h"
#include "app/form1.h"
#include "calibration/calibrate_form.h"
#include "platform/user_dialogs.h"

namespace {

// What every change of plot type does once the newly clicked item is ticked.
// A calibration solved under the old plot type means nothing under the new
// one; the table still holds the points, so the dialog is offered at once.
void plotTypeChanged(TForm1& form) {
    TCalibrateForm& dialog = *form.CalibrateForm;
    if (dialog.getBool(QStringLiteral("calibrated"))) {
        showMessage(
            QStringLiteral("You have switched plot types. You must now recalibrate your plot."),
            QStringLiteral("Infomation"), MsgIcon::Information);
        dialog.showDialog();
    }
    dialog.setBool(QStringLiteral("calibrated"), false);
}

}  // namespace

void TForm1::wireCalibrationCommands() {
    toolsCalibrate->setEnabled(true);
    connect(toolsCalibrate, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::toolsCalibrateExecute));

    // The four items are one exclusive radio group: a click on the ticked
    // item triggers it but does not toggle it, so reacting to the toggle
    // makes that click change nothing.
    const std::pair<QAction*, void (TForm1::*)()> plotTypes[] = {
        {Linear1, &TForm1::Linear1Click},
        {SemiLogXAxis, &TForm1::SemiLogXAxisClick},
        {SemiLogYAxis, &TForm1::SemiLogYAxisClick},
        {LogLog1, &TForm1::LogLog1Click},
    };
    for (const auto& [item, handler] : plotTypes) {
        item->setEnabled(true);
        connect(item, &QAction::toggled, this,
                ErrorReport::guarded<bool>([this, handler = handler](bool ticked) {
                    if (ticked) {
                        (this->*handler)();
                    }
                }));
    }
}

void TForm1::toolsCalibrateExecute() {
    CalibrateForm->showDialog();
}

// The plot-type handlers run once the clicked item has become the ticked one.
void TForm1::Linear1Click() {
    plotTypeChanged(*this);
}
void TForm1::SemiLogXAxisClick() {
    plotTypeChanged(*this);
}
void TForm1::SemiLogYAxisClick() {
    plotTypeChanged(*this);
}
void TForm1::LogLog1Click() {
    plotTypeChanged(*this);
}
