#include <QByteArray>

#include <cstdio>

#include "app/grafelto_application.h"
#include "platform/error_report.h"
#include "app/fonts.h"
#include "app/form1.h"
#include "app/startup.h"
#include "platform/qt_dialogs.h"

namespace {

// Without a display Qt would abort with a long message; say it in one line.
bool haveDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
    if (!haveDisplay()) {
        std::fputs(
            "grafelto: no display (DISPLAY and WAYLAND_DISPLAY are not set); start it from a "
            "desktop session\n",
            stderr);
        return 1;
    }
    GrafeltoApplication app(argc, argv);
    installFontSubstitutions();
    QtDialogs qtDialogs;
    setDialogs(&qtDialogs);

    int code = 1;
    {
        Windows windows = createWindows();
        showAtStart(windows);
        try {
            code = GrafeltoApplication::exec();
        } catch (...) {
            // An error that escaped the event loop: reported, then the end.
            ErrorReport::show(std::current_exception());
            code = 1;
        }
    }
    setDialogs(nullptr);
    return code;
}
