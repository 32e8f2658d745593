#pragma once

// What both start-up probes do once their main window is up: on the window's
// first paint, wait for that paint to finish (a queued call runs after the
// backing store is flushed), write one byte to standard output for the
// benchmark that started the probe, and end at once. The benchmark times the
// start until that byte; how long the program takes to tear down is not part
// of what the user waits for.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

namespace startup_probe {

class ShownSignal final : public QObject {
public:
    explicit ShownSignal(QWidget* window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !sent_) {
            sent_ = true;
            QTimer::singleShot(0, [] {
                const char done = '1';
                (void)::write(STDOUT_FILENO, &done, 1);
                ::_exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool sent_ = false;
};

}  // namespace startup_probe
