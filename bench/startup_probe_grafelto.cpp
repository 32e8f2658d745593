// The program's start-up as its main() does it, up to the main window shown
// and painted.
#include "app/fonts.h"
#include "app/form1.h"
#include "app/grafelto_application.h"
#include "app/startup.h"
#include "platform/qt_dialogs.h"
#include "startup_signal.h"

int main(int argc, char** argv) {
    const StartingWork fontConfig(readFontConfiguration);
    GrafeltoApplication app(argc, argv);
    installFontSubstitutions();
    const StartingWork fontList(listFonts);
    QtDialogs qtDialogs;
    setDialogs(&qtDialogs);
    Windows windows = createWindows();
    startup_probe::ShownSignal shown(windows.Form1.get());
    showAtStart(windows);
    return GrafeltoApplication::exec();
}
