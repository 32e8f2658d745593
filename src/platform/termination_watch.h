#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT (a logout, a kill, Ctrl+C in the
// terminal) into a call on the event loop's thread: the signal handler only
// writes a byte to a pipe, and the call runs once the loop reads it, where
// anything may be done safely. One watch at a time.
class TerminationWatch final : public QObject {
    Q_OBJECT
public:
    explicit TerminationWatch(std::function<void(int signal)> onSignal);
    ~TerminationWatch() override;

private:
    std::function<void(int)> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
