#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QStringList>

#include <cstdio>

#include "app/command_line.h"
#include "app/grafelto_application.h"
#include "platform/error_report.h"
#include "app/fonts.h"
#include "app/form1.h"
#include "app/startup.h"
#include "document/batch_digitize.h"
#include "document/work_recovery.h"
#include "platform/batch_dialogs.h"
#include "platform/termination_watch.h"
#include "platform/qt_dialogs.h"

namespace {

// Without a display Qt would abort with a long message; say it in one line.
bool haveDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// grafelto --digitize: each picture in turn, one line each on stdout, with
// no window and no display needed.
int digitize(int argc, char** argv, const CommandLine& commandLine) {
    if (!haveDisplay()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QGuiApplication app(argc, argv);
    installFontSubstitutions();
    BatchDialogs batch;
    setDialogs(&batch);
    int code = 0;
    for (const QString& file : commandLine.files) {
        const DigitizeOutcome outcome = digitizeFile(file, commandLine.outputDir, batch);
        std::fputs((outcome.line + u'\n').toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
        if (!outcome.ok) {
            code = 1;
        }
    }
    setDialogs(nullptr);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // Read before the application exists: --help, --version and a refused
    // command line need no display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const CommandLine commandLine = CommandLine::parse(arguments);
    switch (commandLine.action) {
    case CommandLine::Action::Help:
        std::fputs(CommandLine::usage().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(CommandLine::versionLine().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Refuse:
        std::fputs(commandLine.error.toLocal8Bit().constData(), stderr);
        return CommandLine::kUsageError;
    case CommandLine::Action::Digitize:
        return digitize(argc, argv, commandLine);
    case CommandLine::Action::Run:
        break;
    }
    if (!haveDisplay()) {
        std::fputs(
            "grafelto: no display (DISPLAY and WAYLAND_DISPLAY are not set); start it from a "
            "desktop session\n",
            stderr);
        return 1;
    }
    const StartingWork fontConfig(readFontConfiguration);
    GrafeltoApplication app(argc, argv);
    installFontSubstitutions();
    const StartingWork fontList(listFonts);
    QtDialogs qtDialogs;
    setDialogs(&qtDialogs);

    int code = 1;
    {
        Windows windows = createWindows();
        showAtStart(windows);
        // Unsaved work is kept in a recovery copy as it changes; a stop by
        // a signal writes it at once and ends the program, so the next start
        // can offer it back.
        WorkRecovery recovery(*windows.session, WorkRecovery::defaultFolder());
        recovery.start();
        bool stoppedBySignal = false;
        const TerminationWatch watch([&](int) {
            stoppedBySignal = true;
            ErrorReport::guard([&] { recovery.writeNow(); });
            QCoreApplication::exit(0);
        });
        offerRecoveryAtStart(windows, recovery);
        // A file name that is not valid text is reached through a link in a
        // folder of this run's own.
        QTemporaryDir links;
        if (!commandLine.file.isEmpty()) {
            QByteArray raw;
            for (int i = 1; i < argc; ++i) {
                if (QString::fromLocal8Bit(argv[i]) == commandLine.file) {
                    raw = QByteArray(argv[i]);
                }
            }
            QString file;
            if (ErrorReport::guard([&] {
                    file = reachableFileName(
                        raw.isEmpty() ? QFile::encodeName(commandLine.file) : raw, links.path());
                })) {
                openAtStart(windows, file);
            }
        }
        try {
            code = GrafeltoApplication::exec();
        } catch (...) {
            // An error that escaped the event loop: reported, then the end.
            ErrorReport::show(std::current_exception());
            code = 1;
        }
        if (!stoppedBySignal && code == 0) {
            recovery.discard();
        }
    }
    setDialogs(nullptr);
    return code;
}
