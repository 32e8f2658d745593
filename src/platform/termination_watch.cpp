/*
 * Carries a signal from its handler to the event loop through a pipe: the handler writes the
 * signal's number as one byte, and a notifier on the read end hands it to the callback. A signal
 * handler receives no object, so the pipe is file-scope state, opened by the constructor and
 * closed by the destructor.
 */
#include "platform/termination_watch.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

extern "C" void onTerminationSignal(int signal) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Only async-signal-safe calls here; a full pipe loses nothing that
    // matters, since one byte is enough to act.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

}  // namespace

TerminationWatch::TerminationWatch(std::function<void(int)> onSignal)
    : onSignal_(std::move(onSignal)) {
    // Without a pipe no handler is installed, and the signals keep the handling they had.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        if (::read(g_pipe[0], &byte, 1) == 1 && onSignal_) {
            onSignal_(byte);
        }
    });
    // Installed last, so that the pipe and its reader exist before a signal can be written.
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : kSignals) {
        ::sigaction(s, &action, nullptr);
    }
}

TerminationWatch::~TerminationWatch() {
    // Default handling comes back first, so that a later signal does not reach a handler whose
    // pipe is closed.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int s : kSignals) {
        ::sigaction(s, &action, nullptr);
    }
    notifier_.reset();
    for (int& fd : g_pipe) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}
