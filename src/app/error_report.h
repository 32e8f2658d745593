#pragma once

#include <QApplication>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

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

// A slot that runs `handler` inside guard(). Commands are connected through
// it, so an error ends at the report right where it was thrown and never
// unwinds through Qt's own event-delivery frames, which are not built to be
// unwound. It takes the signal's arguments when the handler wants them.
template <typename Handler>
auto guarded(Handler handler) {
    return [handler](auto&&... args) {
        guard([&] {
            if constexpr (std::is_invocable_v<Handler&, decltype(args)...>) {
                handler(std::forward<decltype(args)>(args)...);
            } else {
                handler();
            }
        });
    };
}

// The same for a member function of `receiver`.
template <typename Receiver, typename Method>
auto guarded(Receiver* receiver, Method method) {
    return guarded([receiver, method](auto&&... args) {
        if constexpr (std::is_invocable_v<Method, Receiver*, decltype(args)...>) {
            std::invoke(method, receiver, std::forward<decltype(args)>(args)...);
        } else {
            std::invoke(method, receiver);
        }
    });
}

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
