#pragma once

#include <QApplication>

#include <exception>
#include <functional>

// The application's error report. A handler that fails throws; the error
// ends that action and is shown here in a message box with the error's text,
// the application title as caption, an OK button and the error icon. What
// the action did before it failed stays done, and the program goes on.
namespace ErrorReport {

// Shows the box for an error caught at the event-loop boundary.
void show(const std::exception_ptr& error);

// The text shown for an error ("" when it carries none).
QString textOf(const std::exception_ptr& error);

// Runs `action` and reports anything it throws. Returns false when it threw.
bool guard(const std::function<void()>& action);

}  // namespace ErrorReport

// The program's QApplication: every event is delivered inside the error
// report, so an error thrown from any handler (menu, button, mouse) ends
// there and never takes the program down.
class GrafeltoApplication final : public QApplication {
    Q_OBJECT
public:
    GrafeltoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
