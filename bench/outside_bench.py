#!/usr/bin/env python3
"""Times the program from outside, as a user meets it, on a real X server.

Usage: outside_bench.py BUILD_DIR RESULTS_FILE [REPETITIONS]

Starts Xvfb and a window manager, then, in fresh processes each time:
- start-up: from starting the program until the last change its windows
  make on the screen, against the minimal Qt program
  (bench/startup_probe_minimal --stay) started the same way, the two
  interleaved;
- cold open: Open Image File of the 6000 x 4000 JPEG, from the Return in the
  file dialog until the last change on the screen, in a program started for
  that repetition only, against djpeg -outfile /dev/null on the same file
  started right after it; and the memory the open adds to the program,
  read from /proc, against the picture's 24-bit size.
Each repetition starts after a pause of a second. The screen is watched by
bench/screen_timer through the X DAMAGE extension; a figure is the time of
the last damage event before a second of quiet. Writes RESULTS_FILE in
Google Benchmark's JSON layout, one entry per figure with its median and
spread over the repetitions, for report.py.
"""

import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "lib"))
import xserver  # noqa: E402  (found beside the scripts)

SCREEN = (1600, 1200)
WIDTH, HEIGHT = 6000, 4000
QUIET_MS = "1000"


class Failure(Exception):
    pass


class Display:
    def __init__(self, build):
        self.build = build
        try:
            self.xvfb, display = xserver.start_xvfb(SCREEN)
        except xserver.XServerError as e:
            raise Failure(str(e)) from e
        self.env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="grafelto-xdg-")
        self.folders = [self.env["XDG_RUNTIME_DIR"]]
        try:
            self.wm = xserver.start_window_manager(self.env)
        except xserver.XServerError as e:
            self.xvfb.kill()
            raise Failure(str(e)) from e
        self.timer("quiet", QUIET_MS)

    def close(self):
        for p in (self.wm, self.xvfb):
            if p.poll() is None:
                p.kill()
                p.wait()
        for folder in self.folders:
            shutil.rmtree(folder, ignore_errors=True)

    def timer(self, *args, env=None):
        # Nothing the benchmark waits for takes near a minute: a screen that
        # never changes (a key that went to no window) ends the run with a
        # message rather than holding it.
        try:
            r = subprocess.run([os.path.join(self.build, "bench", "screen_timer"), *args],
                               env=env or self.env, capture_output=True, text=True, timeout=60)
        except subprocess.TimeoutExpired as e:
            raise Failure(f"screen_timer {' '.join(args)}: no end after 60 s") from e
        if r.returncode != 0:
            raise Failure(f"screen_timer {' '.join(args)}: {r.stderr.strip()}")
        return r.stdout.split()

    def fresh_env(self):
        """The environment of a first start: settings, state and working
        folders of its own, so every repetition starts alike."""
        env = dict(self.env)
        for name in ("XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"):
            env[name] = tempfile.mkdtemp(prefix="grafelto-bench-")
            self.folders.append(env[name])
        return env

    def start(self, program, env, *args):
        pid, ms = self.timer("start", QUIET_MS, "--", program, *args, env=env)
        return int(pid), float(ms)

    def end(self, pid):
        try:
            os.killpg(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        # The windows going away redraws the screen; let it settle.
        self.timer("quiet", "500")

    def xdo(self, *args):
        try:
            r = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                               timeout=60)
        except subprocess.TimeoutExpired as e:
            raise Failure(f"xdotool {' '.join(args)}: no end after 60 s") from e
        if r.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {r.stderr.strip()}")
        return r.stdout.strip()


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    raise Failure("no VmRSS")


def entry(name, ours, reference, unit, reference_name):
    def spread(values):
        return {"median": statistics.median(values), "min": min(values), "max": max(values)}
    return {"name": name, "run_type": "iteration", "real_time": statistics.median(ours),
            "time_unit": unit, "repetitions": len(ours),
            "ours": spread(ours), "reference": spread(reference), "reference_name": reference_name,
            "ours_" + unit: statistics.median(ours), "reference_" + unit: statistics.median(reference)}


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    build, results = sys.argv[1], sys.argv[2]
    repetitions = int(sys.argv[3]) if len(sys.argv) == 4 else 5
    grafelto = os.path.join(build, "src", "grafelto")
    minimal = os.path.join(build, "bench", "startup_probe_minimal")
    work = tempfile.mkdtemp(prefix="grafelto-outside-")
    picture = os.path.join(work, "chart.jpg")
    subprocess.run([os.path.join(build, "bench", "chart_picture"), picture], check=True,
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), capture_output=True)
    display = Display(build)
    try:
        starts = {"ours": [], "minimal": []}
        for i in range(repetitions):
            order = (("ours", grafelto, ()), ("minimal", minimal, ("--stay",)))
            for name, program, args in order if i % 2 == 0 else reversed(order):
                time.sleep(1)
                pid, ms = display.start(program, display.fresh_env(), *args)
                starts[name].append(ms)
                display.end(pid)
            print(f"outside: start-up {starts['ours'][-1]:.0f} ms, minimal {starts['minimal'][-1]:.0f} ms",
                  file=sys.stderr)

        def open_once():
            time.sleep(1)
            env = display.fresh_env()
            pid, _ = display.start(grafelto, env)
            try:
                main_window = display.xdo("search", "--sync", "--onlyvisible", "--name",
                                          "^Grafelto$").split()[0]
                display.xdo("windowactivate", "--sync", main_window)
                display.xdo("key", "ctrl+o")
                dialog = display.xdo("search", "--sync", "--onlyvisible", "--name",
                                     "^Open Image File$").split()[0]
                # The name goes into the dialog's File name box: it has
                # the keyboard only once the dialog is active, and a dialog
                # that opens in the folder of the last open starts with its
                # list of files focused (typing there only searches the
                # list, and the Return changes nothing). Alt+N is the box's
                # own shortcut.
                display.xdo("windowactivate", "--sync", dialog)
                display.timer("quiet", "300")
                display.xdo("key", "alt+n")
                display.timer("quiet", "300")
                display.xdo("type", "--delay", "1", picture)
                display.timer("quiet", "500")
                before = rss_mib(pid)
                (ms,) = display.timer("key", "Return", QUIET_MS)
                after = rss_mib(pid)
            finally:
                display.end(pid)
            if after - before < WIDTH * HEIGHT * 3 / (1 << 20) / 2:
                raise Failure("the picture did not open: the program holds no more memory than before")
            return ms, after - before

        opens, djpegs, added = [], [], []
        for i in range(repetitions):
            # Now and then (one start in four or five on this machine) the
            # Return changes nothing on the screen: that repetition is
            # started again, up to three times in all.
            for attempt in range(3):
                try:
                    ms, grew = open_once()
                    break
                except Failure as e:
                    if attempt == 2:
                        raise
                    print(f"outside: open again ({e})", file=sys.stderr)
            (reference,) = display.timer("run", "--", "djpeg", "-outfile", "/dev/null", picture)
            opens.append(float(ms))
            djpegs.append(float(reference))
            added.append(grew)
            print(f"outside: open {opens[-1]:.0f} ms, djpeg {djpegs[-1]:.0f} ms, "
                  f"{added[-1]:.1f} MiB added", file=sys.stderr)
        picture_mib = WIDTH * HEIGHT * 3 / (1 << 20)
        benchmarks = [
            entry("Outside_StartUp", starts["ours"], starts["minimal"], "ms", "the minimal Qt program"),
            entry("Outside_ColdOpen", opens, djpegs, "ms", "djpeg -outfile /dev/null"),
            entry("Outside_OpenMemory", added, [picture_mib] * len(added), "MiB", "the picture at 24 bits"),
        ]
        with open(results, "w") as f:
            json.dump({"context": {"repetitions": repetitions}, "benchmarks": benchmarks}, f, indent=1)
    finally:
        display.close()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as e:
        print(f"outside: {e}", file=sys.stderr)
        sys.exit(1)
