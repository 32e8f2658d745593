#pragma once

#include <QApplication>

// The program's QApplication: every event is delivered inside the error
// report, so an error thrown from any handler (menu, button, mouse) ends
// there and never takes the program down.
class GrafeltoApplication final : public QApplication {
    Q_OBJECT
public:
    GrafeltoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
