// View options: the main window's handlers.
#include <QAction>

#include "app/form1.h"
#include "document/work_document.h"
#include "platform/error_report.h"
#include "platform/user_dialogs.h"
#include "workspace/zoom_form.h"

namespace {

// Ticks the entry in both menus, whichever one was clicked. setChecked() does not emit triggered,
// so ticking the other action does not run its handler again.
void setCrossHairWidth(TForm1& form, int width, QAction* main, QAction* popup) {
    form.document.crossHairPenWidth = width;
    main->setChecked(true);
    popup->setChecked(true);
}

// The shared colour dialog: opens on the colour last accepted in it.
std::optional<TColor> pickColor(TForm1& form) {
    // The remembered colour is shared by the three colour commands: after red is accepted for the
    // cross hair, the point marker's dialog opens on red too. An empty result leaves the
    // remembered colour as it was.
    const auto chosen = dialogs().chooseColor(form.ColorDialog1Color);
    if (chosen) {
        form.ColorDialog1Color = *chosen;
    }
    return chosen;
}

}  // namespace

void TForm1::wireViewOptions() {
    // The main menu's action and its popup twin share one handler, so the two cannot drift apart.
    // A new magnification or width needs both rows here.
    const std::pair<QAction*, void (TForm1::*)()> commands[] = {
        {Mag2X, &TForm1::optionsMag2XExecute},
        {pop2X, &TForm1::optionsMag2XExecute},
        {Mag4X, &TForm1::optionsMag4XExecute},
        {pop4X, &TForm1::optionsMag4XExecute},
        {Mag8X, &TForm1::optionsMag8XExecute},
        {pop8X, &TForm1::optionsMag8XExecute},
        {Mag16X, &TForm1::optionsMag16XExecute},
        {pop16X, &TForm1::optionsMag16XExecute},
        {CHW1, &TForm1::optionsWidth1Execute},
        {popCHW1, &TForm1::optionsWidth1Execute},
        {CHW2, &TForm1::optionsWidth2Execute},
        {popCHW2, &TForm1::optionsWidth2Execute},
        {CHW3, &TForm1::optionsWidth3Execute},
        {popCHW3, &TForm1::optionsWidth3Execute},
        {CHW4, &TForm1::opionsWidth4Execute},
        {popCHW4, &TForm1::opionsWidth4Execute},
        {CrossHairColorAction, &TForm1::CrossHairColorActionExecute},
        {CalibrationPointColor1, &TForm1::CalibrationPointColor1Click},
        {pickPointColor, &TForm1::pickPointColorClick},
    };
    for (const auto& [action, handler] : commands) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, ErrorReport::guarded(this, handler));
    }

    // Both menus and the magnifier's title show the document's factor.
    connect(&document, &WorkDocument::magnificationChanged, this, [this](int factor) {
        // A factor of 8 ticks Mag8X and pop8X and titles the window "Zoom 8X". A factor outside
        // this table would change the title but leave the ticks alone, so a new factor needs a row
        // here as well as its commands.
        const struct {
            int factor;
            QAction* main;
            QAction* popup;
        } items[] = {{2, Mag2X, pop2X}, {4, Mag4X, pop4X}, {8, Mag8X, pop8X}, {16, Mag16X, pop16X}};
        for (const auto& item : items) {
            if (item.factor == factor) {
                item.main->setChecked(true);
                item.popup->setChecked(true);
            }
        }
        ZoomForm->setWindowTitle(QStringLiteral("Zoom %1X").arg(factor));
    });
}

// The magnification handlers only tell the document; ticks and title are set in the
// magnificationChanged handler, so a change of factor from elsewhere shows in the menus too.
void TForm1::optionsMag2XExecute() {
    document.setMagnification(2);
}
void TForm1::optionsMag4XExecute() {
    document.setMagnification(4);
}
void TForm1::optionsMag8XExecute() {
    document.setMagnification(8);
}
void TForm1::optionsMag16XExecute() {
    document.setMagnification(16);
}

// The width handlers, unlike the magnification ones, set their ticks directly through
// setCrossHairWidth; no signal is involved.
void TForm1::optionsWidth1Execute() {
    setCrossHairWidth(*this, 1, CHW1, popCHW1);
}
void TForm1::optionsWidth2Execute() {
    setCrossHairWidth(*this, 2, CHW2, popCHW2);
}
void TForm1::optionsWidth3Execute() {
    setCrossHairWidth(*this, 3, CHW3, popCHW3);
}
void TForm1::opionsWidth4Execute() {
    setCrossHairWidth(*this, 4, CHW4, popCHW4);
}

void TForm1::CrossHairColorActionExecute() {
    const auto chosen = pickColor(*this);
    if (!chosen) {
        return;
    }
    document.state.crossHairColor = *chosen;
    // Both copies of the colour are set before the refresh, so the magnifier is not redrawn with
    // only one of them changed.
    document.crossHairPenColor = *chosen;
    document.refreshZoom();
}

void TForm1::pickPointColorClick() {
    const auto chosen = pickColor(*this);
    if (!chosen) {
        return;
    }
    capture.setPointMarkerColor(*chosen);
}

void TForm1::CalibrationPointColor1Click() {
    const auto chosen = pickColor(*this);
    if (!chosen) {
        return;
    }
    capture.setCalMarkerColor(*chosen);
}
