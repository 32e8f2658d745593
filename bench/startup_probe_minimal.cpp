// The least a Qt Widgets program does to show a main window of a desktop
// tool, built like the program: a maximised main window with a menu and a
// status bar text, so that, like the program, it loads its fonts and draws
// text before its first paint is done. The reference for the start-up: it
// signals its first paint and ends, or with --stay stays open until it is
// ended, for the start-up timed from outside.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

#include <optional>

#include "startup_signal.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    std::optional<startup_probe::ShownSignal> shown;
    if (!QCoreApplication::arguments().contains(QStringLiteral("--stay"))) {
        shown.emplace(&window);
    }
    window.showMaximized();
    return QApplication::exec();
}
