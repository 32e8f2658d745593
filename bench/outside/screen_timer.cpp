// Times what a user waits for as the X server sees it: from the moment a
// program is started, or a key is pressed, until the last change on the
// screen that it causes. Every drawing on the screen is watched through the
// X DAMAGE extension on the root window; the figure is the time of the last
// damage event before the screen has stayed unchanged for a given quiet time.
//
//   screen_timer start QUIET_MS -- PROGRAM ARGS...
//       starts PROGRAM in a session of its own, prints "PID MS" and leaves it
//       running (the caller ends it);
//   screen_timer key KEYSYM QUIET_MS
//       presses and releases KEYSYM (an X keysym name such as Return),
//       prints MS from the press;
//   screen_timer quiet QUIET_MS
//       waits until the screen has been quiet that long, prints nothing;
//   screen_timer run -- PROGRAM ARGS...
//       runs PROGRAM to its end and prints MS from the start to its exit
//       (for references that draw nothing, such as djpeg).
//
// Exits 1 with a message when the display cannot be used or a program
// cannot be started, and 2 when nothing changed on the screen within ten
// seconds.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <fcntl.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "screen_timer: %s\n", why.c_str());
    std::exit(1);
}

class ScreenWatch {
public:
    ScreenWatch() {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) {
            fail("cannot open the display");
        }
        int error = 0;
        if (!XDamageQueryExtension(display_, &damageEvent_, &error)) {
            fail("the X server has no DAMAGE extension");
        }
        int major = 0;
        int minor = 0;
        int xtestEvent = 0;
        if (!XTestQueryExtension(display_, &xtestEvent, &error, &major, &minor)) {
            fail("the X server has no XTEST extension");
        }
        damage_ = XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportRawRectangles);
        XSync(display_, False);
        drain();
    }
    ~ScreenWatch() {
        XDamageDestroy(display_, damage_);
        XCloseDisplay(display_);
    }
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    // Waits until nothing has changed on the screen for `quietMs`; returns
    // the time of the last change seen after `since`, or nothing when none
    // came within ten seconds. With `quietFromSince`, the quiet time counts
    // from `since` until a change comes.
    std::optional<Clock::time_point> lastChange(Clock::time_point since, double quietMs,
                                                bool quietFromSince = false) {
        std::optional<Clock::time_point> last;
        if (quietFromSince) {
            last = since;
        }
        const Clock::time_point giveUp = since + std::chrono::seconds(10);
        for (;;) {
            const Clock::time_point now = Clock::now();
            const Clock::time_point quietUntil =
                (last ? *last : now) + std::chrono::microseconds(long(quietMs * 1000));
            if (last && now >= quietUntil) {
                return last;
            }
            if (!last && now >= giveUp) {
                return std::nullopt;
            }
            const Clock::time_point until = last ? quietUntil : giveUp;
            if (XPending(display_) == 0) {
                const int fd = ConnectionNumber(display_);
                fd_set set;
                FD_ZERO(&set);
                FD_SET(fd, &set);
                const double wait = std::max(0.0, msBetween(now, until));
                timeval timeout{long(wait / 1000), long(std::fmod(wait, 1000.0) * 1000)};
                if (select(fd + 1, &set, nullptr, nullptr, &timeout) <= 0) {
                    continue;
                }
            }
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == damageEvent_ + XDamageNotify) {
                    last = Clock::now();
                }
            }
        }
    }

    void key(const char* name) {
        const KeySym sym = XStringToKeysym(name);
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
        if (code == 0) {
            fail(std::string("no key for ") + name);
        }
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XFlush(display_);
    }

private:
    void drain() {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

    Display* display_ = nullptr;
    int damageEvent_ = 0;
    Damage damage_ = 0;
};

pid_t launch(char** argv) {
    const pid_t pid = fork();
    if (pid < 0) {
        fail("cannot fork");
    }
    if (pid == 0) {
        setsid();
        // The program's output goes nowhere: the timer's own output is its
        // figures, and whoever reads them must not wait for the program.
        const int nowhere = open("/dev/null", O_RDWR);
        if (nowhere >= 0) {
            dup2(nowhere, STDIN_FILENO);
            dup2(nowhere, STDOUT_FILENO);
            dup2(nowhere, STDERR_FILENO);
        }
        execvp(argv[0], argv);
        std::fprintf(stderr, "screen_timer: cannot start %s\n", argv[0]);
        _exit(127);
    }
    return pid;
}

double toMs(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || value <= 0) {
        fail(std::string("not a time in milliseconds: ") + text);
    }
    return value;
}

int usage() {
    std::fprintf(stderr,
                 "usage: screen_timer start QUIET_MS -- PROGRAM ARGS... | key KEYSYM QUIET_MS | "
                 "quiet QUIET_MS | run -- PROGRAM ARGS...\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage();
    }
    const std::string mode = argv[1];
    if (mode == "run" && std::strcmp(argv[2], "--") == 0 && argc > 3) {
        const Clock::time_point start = Clock::now();
        const pid_t pid = launch(argv + 3);
        int status = 0;
        waitpid(pid, &status, 0);
        const double ms = msBetween(start, Clock::now());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            fail(std::string(argv[3]) + " failed");
        }
        std::printf("%.3f\n", ms);
        return 0;
    }
    ScreenWatch screen;
    if (mode == "start" && argc > 4 && std::strcmp(argv[3], "--") == 0) {
        const double quiet = toMs(argv[2]);
        const Clock::time_point start = Clock::now();
        const pid_t pid = launch(argv + 4);
        const std::optional<Clock::time_point> last = screen.lastChange(start, quiet);
        if (!last) {
            std::fprintf(stderr, "screen_timer: %s drew nothing\n", argv[4]);
            return 2;
        }
        std::printf("%d %.3f\n", int(pid), msBetween(start, *last));
        return 0;
    }
    if (mode == "key" && argc == 4) {
        const double quiet = toMs(argv[3]);
        const Clock::time_point start = Clock::now();
        screen.key(argv[2]);
        const std::optional<Clock::time_point> last = screen.lastChange(start, quiet);
        if (!last) {
            std::fprintf(stderr, "screen_timer: the key %s changed nothing\n", argv[2]);
            return 2;
        }
        std::printf("%.3f\n", msBetween(start, *last));
        return 0;
    }
    if (mode == "quiet" && argc == 3) {
        (void)screen.lastChange(Clock::now(), toMs(argv[2]), true);
        return 0;
    }
    return usage();
}
