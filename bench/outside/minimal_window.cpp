// The least a Qt Widgets program does to show the main window of a desktop
// tool, built like the program: a maximised main window with a menu and a
// status bar text, so that it loads its fonts and draws text before its
// first paint is done. It stays open until it is ended: the reference for
// the start-up timed from outside.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.showMaximized();
    return QApplication::exec();
}
