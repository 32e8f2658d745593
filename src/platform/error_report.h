#pragma once

#include <QString>

#include <exception>
#include <functional>

// The application's error report. A handler that fails throws; the error
// ends that action and is shown here in a message box with the error's text,
// the application title as caption, an OK button and the error icon (a
// UserNotice brings its own caption and icon). What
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
// unwound. `Args` are the signal arguments the handler takes.
template <typename... Args, typename Handler> auto guarded(Handler handler) {
    return [handler](Args... args) { guard([&] { handler(args...); }); };
}

// The same for a member function of `receiver`, with its own parameters.
template <typename Receiver, typename Class, typename... Args>
auto guarded(Receiver* receiver, void (Class::*method)(Args...)) {
    return [receiver, method](Args... args) { guard([&] { (receiver->*method)(args...); }); };
}

}  // namespace ErrorReport
