// The calibration commands: the main window's handlers.
#include <QAction>
#include <QComboBox>
#include <QPushButton>

#include "app/form1.h"
#include "calibration/calibrate_form.h"
#include "calibration/plot_type.h"
#include "document/work_document.h"
#include "platform/error_report.h"

void TForm1::wireCalibrationCommands() {
    toolsCalibrate->setEnabled(true);
    connect(toolsCalibrate, &QAction::triggered, this,
            ErrorReport::guarded(this, &TForm1::toolsCalibrateExecute));

    // The dialog's buttons and its showing go to the calibration session.
    const std::pair<QPushButton*, void (CalibrationSession::*)()> buttons[] = {
        {CalibrateForm->CalibrateButton, &CalibrationSession::CalibrateButtonClick},
        {CalibrateForm->CancelButton, &CalibrationSession::CancelButtonClick},
        {CalibrateForm->resetButton, &CalibrationSession::resetButtonClick},
    };
    for (const auto& [button, handler] : buttons) {
        button->setEnabled(true);
        connect(button, &QPushButton::clicked, this,
                ErrorReport::guarded(&calibrationSession, handler));
    }
    connect(CalibrateForm, &TCalibrateForm::shownAnew, this, [this] {
        calibrationSession.FormShow();
        calibrationSession.dialogShown(true);
    });
    // Hidden by a button or by its close box: the picture's clicks go back
    // to capturing.
    connect(CalibrateForm, &TCalibrateForm::hiddenByProgram, this,
            [this] { calibrationSession.dialogShown(false); });

    // The four items are one exclusive radio group: a click on the ticked
    // item triggers it but does not toggle it, so reacting to the toggle
    // makes that click change nothing.
    const std::pair<QAction*, void (TForm1::*)()> plotTypes[] = {
        {Linear1, &TForm1::Linear1Click},
        {SemiLogXAxis, &TForm1::SemiLogXAxisClick},
        {SemiLogYAxis, &TForm1::SemiLogYAxisClick},
        {LogLog1, &TForm1::LogLog1Click},
    };
    // The dialog's choice of plot type ticks the same items, and follows them.
    connect(CalibrateForm->PlotTypeBox, &QComboBox::activated, this, [this](int index) {
        const std::pair<PlotType, QAction*> items[] = {
            {PlotType::Linear, Linear1},
            {PlotType::SemiLogX, SemiLogXAxis},
            {PlotType::SemiLogY, SemiLogYAxis},
            {PlotType::LogLog, LogLog1},
        };
        if (index >= 0 && index < 4 && items[index].first != document.plotType()) {
            items[index].second->trigger();
        }
    });
    const auto showPlotType = [this](PlotType type) {
        for (int i = 0; i < 4; ++i) {
            if (kPlotTypes[i] == type) {
                CalibrateForm->PlotTypeBox->setCurrentIndex(i);
            }
        }
    };
    connect(&document, &WorkDocument::plotTypeChanged, this, showPlotType);
    showPlotType(document.plotType());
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
    calibrationSession.toolsCalibrateExecute();
}

// The plot-type handlers run once the clicked item has become the ticked one.
void TForm1::Linear1Click() {
    calibrationSession.plotTypeChosen(PlotType::Linear);
}
void TForm1::SemiLogXAxisClick() {
    calibrationSession.plotTypeChosen(PlotType::SemiLogX);
}
void TForm1::SemiLogYAxisClick() {
    calibrationSession.plotTypeChosen(PlotType::SemiLogY);
}
void TForm1::LogLog1Click() {
    calibrationSession.plotTypeChosen(PlotType::LogLog);
}
