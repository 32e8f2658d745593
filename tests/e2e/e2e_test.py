#!/usr/bin/env python3
"""End-to-end test of the installed program in a real X server.

Starts Xvfb and the installed grafelto on Qt's normal xcb platform, and
drives it only as a user would, with X input from xdotool: it opens a chart
through the open dialog, calibrates it by three clicks and typed values,
captures points along the curve, takes one back, copies the table and reads
the X clipboard, exports the table as text, saves the project, quits, starts
again, opens the project, zooms in, moves the pointer with the arrow keys
and captures a point between pixel centres with Return, then quits,
answering No when asked whether to save that change. Then, on a second
chart with an antialiased curve, it extracts the curve with Tools > Extract
Curve and exports the table. On a chart with three curves it makes three
named curves (by extraction and by clicks), exports them all, saves,
reopens and exports them again. On a chart with labelled axes it runs
Detect Axes, Calibrate, Find Curves and Extract, exports all curves, and
then digitizes two charts with `grafelto --digitize` and no display. A PDF
chart it writes is calibrated by clicks that snap to its ticks and its
curve extracted from its path. Every file and value is compared with what
the chart's known data says.

Usage: e2e_test.py PREFIX ARTEFACT_DIR
PREFIX is where `cmake --install` put the program. Screenshots of every step
are kept in ARTEFACT_DIR when the test fails.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))
import xserver  # noqa: E402  (found beside the scripts)

SCREEN = (1600, 1200)

# The chart: data (0, 0) at pixel (80, 400), data X 10 at pixel x 560, data
# Y 100 at pixel y 80, so 48 pixels per X unit and 3.2 per Y unit.
CHART_SIZE = (640, 480)
REFERENCES = [((80, 400), ("0", "0")), ((560, 400), ("10", "0")), ((80, 80), ("0", "100"))]
CURVE = [((128, 368), ("1", "10")), ((176, 336), ("2", "20")),
         ((272, 272), ("4", "40")), ((320, 240), ("5", "50"))]
# A square of a colour found nowhere else, to find the chart on the screen.
LOCATOR = ((10, 10), 5, (255, 0, 255))
# Another near the middle, which the view zoomed in about the middle shows.
MID_LOCATOR = ((300, 220), 5, (0, 255, 128))
# Zoomed in 4 times, the pointer goes onto the screen pixel whose centre is
# a quarter pixel before the curve point (320, 240) in each direction, then
# three pixels right and two down with the keys: the picture position
# (320.625, 240.375), which the calibration makes X (320.625 - 80) / 48 and
# Y (400 - 240.375) / 3.2.
ZOOMED_POINT = (320, 240)
ZOOMED_VALUES = ("5.01302", "49.8828")


# The curve of the extraction chart, in data values, under the same
# calibration as the first chart.
def extraction_curve(x):
    return 10 + 8 * x - 0.3 * x * x


def axes_and_locator():
    """A white picture of CHART_SIZE with the axes and the locator."""
    w, h = CHART_SIZE
    px = [[(255, 255, 255)] * w for _ in range(h)]
    for x in range(60, 600):
        px[400][x] = (0, 0, 0)
    for y in range(40, 421):
        px[y][80] = (0, 0, 0)
    (lx, ly), size, colour = LOCATOR
    for y in range(ly, ly + size):
        for x in range(lx, lx + size):
            px[y][x] = colour
    return px


def draw_band(px, f, ink):
    """The curve of data values f over the chart's columns 70 to 570, a
    3-pixel band antialiased across it."""
    for col in range(70, 571):
        centre = 400 - 3.2 * f((col - 80) / 48)
        for row in range(int(centre) - 3, int(centre) + 4):
            # The share of the pixel (centred on its index) that the band
            # from centre - 1.5 to centre + 1.5 covers.
            cover = max(0.0, min(row + 0.5, centre + 1.5) - max(row - 0.5, centre - 1.5))
            if cover > 0:
                px[row][col] = tuple(round(255 + (c - 255) * cover) for c in ink)


def write_bmp(path, px):
    """Rows of (r, g, b) as a 24-bit BMP, written here, independently of the
    program's own code."""
    h, w = len(px), len(px[0])
    pad = (4 - (w * 3) % 4) % 4
    data = bytearray()
    for y in range(h - 1, -1, -1):
        for (r, g, b) in px[y]:
            data += bytes((b, g, r))
        data += b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_extraction_chart(path):
    """A white 24-bit BMP with a 3-pixel blue curve, antialiased across it,
    the axes and the locator."""
    px = axes_and_locator()
    draw_band(px, extraction_curve, (0, 0, 200))
    write_bmp(path, px)


# The JPEG chart's locator: a 32 x 32 square of one colour on the JPEG's
# 16-pixel blocks, which the JPEG leaves uniform inside (its colour is read
# back from the file, and the first 5 x 5 block of it found there is what
# the screen is searched for).
JPEG_SQUARE = ((16, 0), 32, (255, 0, 255))


def write_jpeg_extraction_chart(path, work):
    """The extraction chart under a dotted grey grid, as a quality-75 JPEG
    made by cjpeg; returns the locator's colour as the JPEG gives it back
    and where its first 5 x 5 block lies."""
    px = axes_and_locator()
    grey = (160, 160, 160)
    for k in range(1, 10):
        for y in range(40, 400, 2):
            px[y][80 + 48 * k] = grey
    for value in (20, 40, 60, 80):
        for x in range(81, 601, 2):
            px[round(400 - 3.2 * value)][x] = grey
    (sx, sy), size, colour = JPEG_SQUARE
    for y in range(sy, sy + size):
        for x in range(sx, sx + size):
            px[y][x] = colour
    draw_band(px, extraction_curve, (0, 0, 200))
    bmp = os.path.join(work, "curve-source.bmp")
    write_bmp(bmp, px)
    subprocess.run(["cjpeg", "-quality", "75", "-outfile", path, bmp], check=True)
    ppm = subprocess.run(["djpeg", "-pnm", path], check=True, capture_output=True).stdout
    # A binary PPM: "P6", width, height, 255, then the pixels.
    fields = ppm.split(maxsplit=4)
    w, h, pixels = int(fields[1]), int(fields[2]), fields[4]

    def at(x, y):
        return tuple(pixels[(y * w + x) * 3:(y * w + x) * 3 + 3])

    colour = at(sx + size // 2, sy + size // 2)
    for y in range(h - 4):
        for x in range(w - 4):
            if all(at(x + i, y + j) == colour for j in range(5) for i in range(5)):
                return colour, (x, y)
    raise RuntimeError("the JPEG chart has no locator")


class Failure(Exception):
    pass


def write_chart(path):
    """A 24-bit BMP written here, independently of the program's own code."""
    w, h = CHART_SIZE
    px = [[(255, 255, 255)] * w for _ in range(h)]

    def put(x, y, c):
        if 0 <= x < w and 0 <= y < h:
            px[y][x] = c

    for x in range(60, 600):
        put(x, 400, (0, 0, 0))
    for y in range(40, 421):
        put(80, y, (0, 0, 0))
    for (cx, cy), _ in CURVE:
        for dx in range(-1, 2):
            for dy in range(-1, 2):
                put(cx + dx, cy + dy, (0, 0, 200))
    for (lx, ly), size, colour in (LOCATOR, MID_LOCATOR):
        for y in range(ly, ly + size):
            for x in range(lx, lx + size):
                put(x, y, colour)
    write_bmp(path, px)


class Session:
    def __init__(self, prefix, artefacts, work):
        self.prefix = prefix
        self.artefacts = artefacts
        self.work = work
        self.step = 0
        self.display = None
        self.xvfb = None
        self.app = None

    # --- X server and program ---------------------------------------------
    def start_x(self):
        try:
            self.xvfb, self.display = xserver.start_xvfb(SCREEN)
        except xserver.XServerError as e:
            raise Failure(str(e)) from e
        print(f"e2e: Xvfb serves display {self.display}", file=sys.stderr)
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="grafelto-xdg-")
        # Recovery copies of unsaved work go to a folder of this run's own.
        self.env["XDG_STATE_HOME"] = tempfile.mkdtemp(prefix="grafelto-state-")
        self.env["XDG_CONFIG_HOME"] = tempfile.mkdtemp(prefix="grafelto-config-")
        self.wait_for(lambda: subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env,
                                             capture_output=True).returncode == 0,
                      "the X server to start")
        try:
            self.wm = xserver.start_window_manager(self.env)
        except xserver.XServerError as e:
            raise Failure(str(e)) from e

    def start_program(self):
        log = open(os.path.join(self.artefacts, "grafelto.log"), "a")
        self.app = subprocess.Popen([os.path.join(self.prefix, "bin", "grafelto")], cwd=self.work,
                                    env=self.env, stdout=log, stderr=log)
        self.main = self.window("^Grafelto$")

    def stop(self):
        for p in (self.app, getattr(self, "wm", None), self.xvfb):
            if p is not None and p.poll() is None:
                p.kill()
                p.wait()

    # --- Input and output, as a user -----------------------------------------
    def xdo(self, *args):
        r = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if r.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {r.stderr.strip()}")
        return r.stdout

    # The X server hands keys and clicks to the program in the order they
    # are sent, so a step waits only where the program must first do
    # something: show a window, take the keyboard, draw, write a file.
    def key(self, *keys):
        self.xdo("key", "--delay", "60", *keys)

    def type(self, text):
        self.xdo("type", "--delay", "30", text)

    def click(self, x, y, button=1, shift=False):
        self.xdo("mousemove", "--sync", str(x), str(y))
        if shift:
            self.xdo("keydown", "shift")
        self.xdo("click", str(button))
        if shift:
            self.xdo("keyup", "shift")

    def click_and_see(self, x, y, button=1):
        """A click on the picture, once what it draws there is on the screen."""
        before = self.region(x - 12, y - 12, 25, 25)
        self.click(x, y, button)
        self.wait_for(lambda: self.region(x - 12, y - 12, 25, 25) != before,
                      f"the picture to change at ({x}, {y})")

    def save_project(self, project):
        """Ctrl+S, the project's name typed into Save Project As, Return."""
        self.focused(self.main)
        self.key("ctrl+s")
        self.focused(self.window("^Save Project As...$"))
        self.type(project)
        self.key("Return")
        self.wait_for(lambda: os.path.exists(project), "the project file")
        self.window_gone("^Save Project As...$")

    def open_project(self, project):
        """Ctrl+P, the project's name typed into Open Project File, Return."""
        self.focused(self.main)
        self.key("ctrl+p")
        self.focused(self.window("^Open Project File$"))
        self.type(project)
        self.key("Return")
        self.window_gone("^Open Project File$")

    def quit(self):
        """File > Exit, with nothing left to ask about."""
        self.focused(self.main)
        self.menu_key("alt+f")
        self.key("x")
        self.wait_for(lambda: self.app.poll() is not None, "the program to end")

    def menu_key(self, key):
        """A key in the menus, once the menu or window it opens or closes has done so."""
        before = self.visible_windows()
        self.key(key)
        self.wait_for(lambda: self.visible_windows() != before, f"the menus to answer {key!r}")

    def visible_windows(self):
        """The program's shown windows, menus included."""
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "grafelto"],
                           env=self.env, capture_output=True, text=True)
        return set(r.stdout.split())

    def focused(self, win, timeout=20):
        """Waits until `win` is the active window, which takes the keys."""
        self.wait_for(lambda: subprocess.run(["xdotool", "getactivewindow"], env=self.env,
                                             capture_output=True, text=True).stdout.strip() == win,
                      f"the window {win} to take the keyboard", timeout)
        return win

    def window(self, name, timeout=20):
        """The id of the visible window whose title matches `name`, once it exists."""
        found = []

        def look():
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                               env=self.env, capture_output=True, text=True)
            found[:] = r.stdout.split()
            return bool(found)

        self.wait_for(look, f"a window named {name!r}", timeout)
        return found[-1]

    def window_gone(self, name, timeout=20):
        self.wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                                             env=self.env, capture_output=True).returncode != 0,
                      f"the window {name!r} to close", timeout)

    def geometry(self, win):
        """The window's client area on the screen, as xwininfo reports it."""
        r = subprocess.run(["xwininfo", "-id", win], env=self.env, capture_output=True, text=True,
                           check=True)
        values = {}
        for line in r.stdout.splitlines():
            if ":" in line:
                k, v = line.split(":", 1)
                values[k.strip()] = v.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def clipboard(self):
        r = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                           capture_output=True, timeout=10)
        return r.stdout.decode("utf-8") if r.returncode == 0 else None

    def screenshot(self, label):
        self.step += 1
        path = os.path.join(self.artefacts, f"{self.step:02d}-{label}.png")
        subprocess.run(["import", "-window", "root", path], env=self.env, capture_output=True)
        return path

    def screen_pixels(self):
        """The screen as rows of RGB triples, through a PPM from ImageMagick."""
        r = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                           capture_output=True, check=True)
        data = r.stdout
        parts = data.split(maxsplit=4)
        w, h = int(parts[1]), int(parts[2])
        pixels = parts[4]
        return w, h, pixels

    def region(self, x, y, w, h):
        """The pixels of a part of the screen, as bytes."""
        r = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8",
                            "ppm:-"], env=self.env, capture_output=True, check=True)
        return r.stdout

    def on_screen(self, colour, size, what):
        """Waits until a size x size block of `colour` is on the screen; its top-left pixel."""
        found = []

        def look():
            found[:] = [self.find_colour_block(colour, size)]
            return found[0] is not None

        self.wait_for(look, what)
        return found[0]

    def find_colour_block(self, colour, size):
        """The screen position of the top-left pixel of a size x size block of one colour."""
        w, h, pixels = self.screen_pixels()
        target = bytes(colour)
        stride = w * 3
        start = 0
        while True:
            i = pixels.find(target * size, start)
            if i < 0:
                return None
            if i % 3 == 0:
                x, y = (i // 3) % w, (i // 3) // w
                if all(pixels[(y + k) * stride + x * 3:(y + k) * stride + (x + size) * 3] == target * size
                       for k in range(size) if y + k < h):
                    return x, y
            start = i + 1

    @staticmethod
    def wait_for(condition, what, timeout=20):
        end = time.time() + timeout
        while time.time() < end:
            if condition():
                return
            time.sleep(0.2)
        raise Failure(f"timed out waiting for {what}")


def expect(value, wanted, what):
    if value != wanted:
        raise Failure(f"{what}: got {value!r}, wanted {wanted!r}")


def table_text(rows):
    return "".join(f"{x}\t{y}\r\n" for x, y in rows)


def run(prefix, artefacts):
    work = tempfile.mkdtemp(prefix="grafelto-e2e-")
    chart = os.path.join(work, "chart.bmp")
    write_chart(chart)
    s = Session(prefix, artefacts, work)
    try:
        s.start_x()
        s.start_program()
        # The magnifier stays on top of the picture: put it aside first, as a
        # user drags it out of the way.
        zoom = s.window("^Zoom 2X$")
        s.xdo("windowmove", "--sync", zoom, str(SCREEN[0] - 260), "80")
        s.screenshot("started")

        # Open the chart through the "Open Image File" dialog.
        s.focused(s.main)
        s.key("ctrl+o")
        s.focused(s.window("^Open Image File$"))
        s.type(chart)
        s.key("Return")
        s.window_gone("^Open Image File$")
        found = s.on_screen(LOCATOR[2], LOCATOR[1], "the chart on the screen")
        s.screenshot("opened")
        ox, oy = found[0] - LOCATOR[0][0], found[1] - LOCATOR[0][1]

        # Calibrate: Ctrl+K, three clicks, their values typed, "Calibrate".
        s.focused(s.main)
        s.key("ctrl+k")
        dialog = s.window("^Calibrate Plot$")
        # Moved out of the chart's way, as a user drags it.
        s.xdo("windowmove", "--sync", dialog, str(SCREEN[0] - 420), str(SCREEN[1] - 260))
        for (px, py), (dx, dy) in REFERENCES:
            # The click marks the point, then gives the keyboard to the
            # dialog's table for the values.
            s.click_and_see(ox + px, oy + py)
            s.focused(dialog)
            s.type(dx)
            s.key("Tab")
            s.type(dy)
            s.key("Tab")
        s.screenshot("calibration-typed")
        dxw, dyw, _, _ = s.geometry(dialog)
        s.click(dxw + 48 + 37, dyw + 120 + 12)  # the Calibrate button
        s.window_gone("^Calibrate Plot$")
        s.screenshot("calibrated")

        # Capture the curve's points, then take the last one back.
        for (px, py), _ in CURVE:
            s.click_and_see(ox + px, oy + py)
        s.screenshot("captured")
        last = CURVE[-1][0]
        s.click_and_see(ox + last[0], oy + last[1], button=3)
        s.screenshot("undone")
        kept = [values for _, values in CURVE[:-1]]

        # Copy the table: the focused cell is row 1's X; select down to the
        # last row's Y and copy.
        found = s.on_screen((48, 140, 198), 8, "the data table's selected cell")
        cx, cy = found[0] + 10, found[1] + 5
        s.click(cx, cy)
        s.click(cx + 70, cy + 21 * (len(kept) - 1), shift=True)
        s.key("ctrl+c")
        s.wait_for(lambda: s.clipboard() == table_text(kept), "the copied table on the clipboard", 10)

        # Export the table as ASCII, with headers.
        ascii_path = os.path.join(work, "points.txt")
        s.focused(s.main)
        s.menu_key("alt+f")
        s.menu_key("e")
        s.key("a")
        s.focused(s.window("^Include Headers\\?$"))
        s.key("Return")
        s.focused(s.window("^Save As$"))
        s.type(ascii_path)
        s.key("Return")
        s.wait_for(lambda: os.path.exists(ascii_path), "the exported text file")
        s.window_gone("^Save As$")
        s.screenshot("exported")

        # Save the project.
        project = os.path.join(work, "run.ppr")
        s.save_project(project)

        # Quit, start again, open the project.
        s.quit()
        s.start_program()
        zoom = s.window("^Zoom 2X$")
        s.xdo("windowmove", "--sync", zoom, str(SCREEN[0] - 260), "80")
        s.open_project(project)
        found = s.on_screen(LOCATOR[2], LOCATOR[1], "the reopened chart on the screen")
        s.screenshot("reopened")

        # The work goes on: one more point, and the whole table copied again.
        ox, oy = found[0] - LOCATOR[0][0], found[1] - LOCATOR[0][1]
        s.click_and_see(ox + last[0], oy + last[1])
        found = s.on_screen((48, 140, 198), 8, "the reopened data table's selected cell")
        cx, cy = found[0] + 10, found[1] + 5
        s.click(cx, cy)
        s.click(cx + 70, cy + 21 * len(kept), shift=True)
        s.key("ctrl+c")
        everything = kept + [CURVE[-1][1]]
        s.wait_for(lambda: s.clipboard() == table_text(everything),
                   "the reopened table on the clipboard", 10)
        s.screenshot("continued")

        # Stopped by a signal (a logout, a kill) with that point unsaved: the
        # next start offers the work back, and Yes puts it back whole.
        time.sleep(0.3)
        s.app.terminate()
        s.wait_for(lambda: s.app.poll() is not None, "the program to end on SIGTERM", 10)
        s.start_program()
        zoom = s.window("^Zoom 2X$")
        s.xdo("windowmove", "--sync", zoom, str(SCREEN[0] - 260), "80")
        s.focused(s.window("^Recover Unsaved Work$"))
        s.screenshot("recover-asked")
        s.key("y")
        s.window_gone("^Recover Unsaved Work$")
        found = s.on_screen(LOCATOR[2], LOCATOR[1], "the recovered chart on the screen")
        ox, oy = found[0] - LOCATOR[0][0], found[1] - LOCATOR[0][1]
        found = s.on_screen((48, 140, 198), 8, "the recovered data table's selected cell")
        cx, cy = found[0] + 10, found[1] + 5
        s.click(cx, cy)
        s.click(cx + 70, cy + 21 * len(kept), shift=True)
        s.key("ctrl+c")
        s.wait_for(lambda: s.clipboard() == table_text(everything),
                   "the recovered table on the clipboard", 10)
        s.screenshot("recovered")

        # Zoom in twice to 4 times, about the middle of the picture area.
        s.key("ctrl+equal")
        s.key("ctrl+equal")
        time.sleep(0.5)
        s.screenshot("zoomed")
        found = s.find_colour_block(MID_LOCATOR[2], 4 * MID_LOCATOR[1])
        if found is None:
            raise Failure("the zoomed chart is not on the screen")
        zx, zy = found[0] - 4 * MID_LOCATOR[0][0], found[1] - 4 * MID_LOCATOR[0][1]
        # A middle click gives the picture the keyboard and captures nothing.
        s.click(zx + 4 * ZOOMED_POINT[0] + 1, zy + 4 * ZOOMED_POINT[1] + 1, button=2)
        s.key("Right", "Right", "Right", "Down", "Down")
        s.key("Return")
        s.screenshot("captured-zoomed")
        found = s.find_colour_block((48, 140, 198), 8)
        if found is None:
            raise Failure("the data table's selected cell is not on the screen after zooming")
        cx, cy = found[0] + 10, found[1] + 5
        s.click(cx, cy)
        everything.append(ZOOMED_VALUES)
        s.click(cx + 70, cy + 21 * (len(everything) - 1), shift=True)
        s.key("ctrl+c")
        s.wait_for(lambda: s.clipboard() == table_text(everything),
                   "the table with the point placed between pixels on the clipboard", 10)
        # The point added since the project was opened is not saved, so Exit
        # asks first; No lets it go.
        s.focused(s.main)
        s.menu_key("alt+f")
        s.key("x")
        s.window("^Save Changes\\?$")
        s.screenshot("asked")
        s.key("n")
        s.wait_for(lambda: s.app.poll() is not None, "the program to end")

        # The files say what the chart says.
        with open(ascii_path, "rb") as f:
            text = f.read()
        lines = [b"  X Y  \r\n"] + [
            f"{i + 1} {x:<1} {y:<2} ".encode() + b"\r\n" for i, (x, y) in enumerate(kept)]
        expect(text, b"".join(lines), "the exported text")
        with open(project, "rb") as f:
            ppr = f.read()
        xs = "".join(f"{p[0]} " for p, _ in CURVE[:-1])
        ys = "".join(f"{p[1]} " for p, _ in CURVE[:-1])
        expect(ppr, (f"run_image.bmp\trun_data.dat\trun_cal.dat\t{len(kept)}\r\n"
                     f"run_copy.bmp\t{25 * len(kept)}\r\nrun_cal.bmp\t3\r\n{xs}\r\n{ys}").encode(),
               "the project file")
        for name in ("run_image.bmp", "run_data.dat", "run_cal.dat", "run_copy.bmp", "run_cal.bmp"):
            if not os.path.isfile(os.path.join(work, name)):
                raise Failure(f"the project's {name} is missing")
        with open(os.path.join(work, "run_image.bmp"), "rb") as f:
            expect(f.read(2), b"BM", "the project's picture")
    except Exception:
        s.screenshot("failed")
        raise
    finally:
        s.stop()
        shutil.rmtree(work, ignore_errors=True)


def calibrate(s, ox, oy):
    """Ctrl+K, three clicks, their values typed, "Calibrate"."""
    s.key("ctrl+k")
    dialog = s.window("^Calibrate Plot$")
    s.xdo("windowmove", "--sync", dialog, str(SCREEN[0] - 420), str(SCREEN[1] - 260))
    time.sleep(1)
    for (px, py), (dx, dy) in REFERENCES:
        s.click(ox + px, oy + py)
        s.type(dx)
        s.key("Tab")
        s.type(dy)
        s.key("Tab")
    dxw, dyw, _, _ = s.geometry(dialog)
    s.click(dxw + 48 + 37, dyw + 120 + 12)  # the Calibrate button
    s.window_gone("^Calibrate Plot$")


def run_extraction(prefix, artefacts, jpeg=False):
    """Extract Curve from a clean BMP, or (jpeg) from a quality-75 JPEG of the
    same chart under a dotted grey grid."""
    work = tempfile.mkdtemp(prefix="grafelto-e2e-")
    if jpeg:
        chart = os.path.join(work, "curve.jpg")
        locator_colour, locator_at = write_jpeg_extraction_chart(chart, work)
        locator_size = 5
    else:
        chart = os.path.join(work, "curve.bmp")
        write_extraction_chart(chart)
        (locator_at, locator_size, locator_colour) = LOCATOR
    s = Session(prefix, artefacts, work)
    try:
        s.start_x()
        s.start_program()
        zoom = s.window("^Zoom 2X$")
        s.xdo("windowmove", "--sync", zoom, str(SCREEN[0] - 260), "80")
        time.sleep(0.5)
        s.key("ctrl+o")
        s.window("^Open Image File$")
        s.type(chart)
        s.key("Return")
        s.window_gone("^Open Image File$")
        time.sleep(0.5)
        found = s.find_colour_block(locator_colour, locator_size)
        if found is None:
            raise Failure("the extraction chart is not on the screen")
        ox, oy = found[0] - locator_at[0], found[1] - locator_at[1]
        calibrate(s, ox, oy)
        s.screenshot("extraction-calibrated")

        # Ctrl+E, a click on the curve at X 5, then Enter for "Extract": 100
        # points from X 0 to X 10, the defaults.
        s.key("ctrl+e")
        dialog = s.window("^Extract Curve$")
        s.xdo("windowmove", "--sync", dialog, str(SCREEN[0] - 420), str(SCREEN[1] - 420))
        time.sleep(1)
        s.click(ox + 80 + 48 * 5, oy + round(400 - 3.2 * extraction_curve(5)))
        s.screenshot("curve-picked")
        s.xdo("windowactivate", "--sync", dialog)
        time.sleep(0.5)
        s.key("Return")
        time.sleep(1)
        s.screenshot("curve-extracted")
        s.key("Escape")

        # Export the table as ASCII, with headers, and read it.
        ascii_path = os.path.join(work, "curve.txt")
        s.xdo("windowactivate", "--sync", s.window("^Grafelto$"))
        time.sleep(0.5)
        s.key("alt+f")
        s.key("e")
        s.key("a")
        s.window("^Include Headers\\?$")
        s.key("Return")
        s.window("^Save As$")
        s.type(ascii_path)
        s.key("Return")
        s.wait_for(lambda: os.path.exists(ascii_path), "the exported curve")
        time.sleep(0.5)
        with open(ascii_path, "rb") as f:
            rows = [line.split() for line in f.read().decode().splitlines()[1:] if line.strip()]
        # X 0 lies on the Y axis, whose black is near the curve's blue: that
        # X may be skipped as ambiguous, and through the JPEG one more.
        wanted = 98 if jpeg else 99
        if len(rows) < wanted:
            raise Failure(f"{len(rows)} points extracted, wanted at least {wanted}")
        last = -1
        errors = []
        for i, row in enumerate(rows):
            n, x, y = int(row[0]), float(row[1]), float(row[2])
            expect(n, i + 1, "a row number")
            k = round(x * 9.9)
            if k <= last or abs(x - 10 * k / 99) > 1e-4:
                raise Failure(f"row {n}: X {x} is not the next of the 100 X values")
            last = k
            errors.append(abs(y - extraction_curve(x)))
            # A pixel is 0.3125 Y units on this chart; on the clean chart
            # each point lies within a quarter of one, through the JPEG and
            # the grid within a pixel (and within a quarter in the median).
            bound = 0.3125 if jpeg else 0.078
            if errors[-1] > bound:
                raise Failure(f"row {n}: Y {y}, wanted {extraction_curve(x):.6g}")
        errors.sort()
        if errors[len(errors) // 2] > 0.078:
            raise Failure(f"the median error is {errors[len(errors) // 2]:.3g} Y units")
        # The extracted points were never saved, so Exit asks first; No lets
        # them go.
        s.key("alt+f")
        s.key("x")
        s.window("^Save Changes\\?$")
        s.key("n")
        s.wait_for(lambda: s.app.poll() is not None, "the program to end")
    except Exception:
        s.screenshot("extraction-failed")
        raise
    finally:
        s.stop()
        shutil.rmtree(work, ignore_errors=True)


# The three curves of the three-curve chart, in data values under the same
# calibration: they stay apart over X 0 to 10.
THREE_CURVES = [
    ("Rising", (0, 0, 200), extraction_curve),
    ("Upper", (200, 0, 0), lambda x: 70 + 2 * x),
    ("Lower", (0, 150, 0), lambda x: 3 + 0.4 * x),
]


def write_three_curves_chart(path):
    """The extraction chart's axes and locator with three curves, each a
    3-pixel band antialiased across it, in three colours."""
    px = axes_and_locator()
    for _, ink, f in THREE_CURVES:
        draw_band(px, f, ink)
    write_bmp(path, px)


def run_three_curves(prefix, artefacts):
    """Three curves digitized into three named curves, by extraction and by
    clicks, exported with CSV (All Curves) and Resampled CSV's All curves,
    saved, reopened and exported again, byte for byte the same."""
    work = tempfile.mkdtemp(prefix="grafelto-e2e-")
    chart = os.path.join(work, "three.bmp")
    write_three_curves_chart(chart)
    s = Session(prefix, artefacts, work)

    def extract_at(x, f):
        s.focused(s.main)
        s.key("ctrl+e")
        dialog = s.window("^Extract Curve$")
        s.xdo("windowmove", "--sync", dialog, str(SCREEN[0] - 420), str(SCREEN[1] - 420))
        time.sleep(1)
        s.click(ox + 80 + round(48 * x), oy + round(400 - 3.2 * f(x)))
        s.xdo("windowactivate", "--sync", dialog)
        time.sleep(0.5)
        s.key("Return")
        time.sleep(1)
        s.key("Escape")
        s.window_gone("^Extract Curve$")

    def new_curve(name):
        s.focused(s.main)
        s.menu_key("alt+c")
        s.key("n")
        s.focused(s.window("^New Curve$"))
        s.key("ctrl+a")
        s.type(name)
        s.key("Return")
        s.window_gone("^New Curve$")

    def export_all(path, resampled):
        s.focused(s.main)
        s.menu_key("alt+f")
        s.key("e")
        if resampled:
            s.key("r")
            s.focused(s.window("^Resampled CSV$"))
            s.type("1")
            s.key("Tab")
            s.type("9")
            s.key("Tab")
            s.type("1")
            s.key("Tab")
            s.key("Tab")
            s.key("space")  # All curves
            s.key("Return")
        else:
            s.key("u")
        s.focused(s.window("^Save As$"))
        s.type(path)
        s.key("Return")
        s.wait_for(lambda: os.path.exists(path), f"the export {os.path.basename(path)}")
        s.window_gone("^Save As$")
        with open(path, "rb") as f:
            return f.read()

    try:
        s.start_x()
        s.start_program()
        zoom = s.window("^Zoom 2X$")
        s.xdo("windowmove", "--sync", zoom, str(SCREEN[0] - 260), "80")
        s.focused(s.main)
        s.key("ctrl+o")
        s.focused(s.window("^Open Image File$"))
        s.type(chart)
        s.key("Return")
        s.window_gone("^Open Image File$")
        found = s.on_screen(LOCATOR[2], LOCATOR[1], "the three-curve chart on the screen")
        ox, oy = found[0] - LOCATOR[0][0], found[1] - LOCATOR[0][1]
        calibrate(s, ox, oy)

        # The first curve, renamed, by extraction; the second by clicks; the
        # third by extraction.
        s.focused(s.main)
        s.menu_key("alt+c")
        s.key("r")
        s.focused(s.window("^Rename Curve$"))
        s.key("ctrl+a")
        s.type(THREE_CURVES[0][0])
        s.key("Return")
        s.window_gone("^Rename Curve$")
        extract_at(5, THREE_CURVES[0][2])
        new_curve(THREE_CURVES[1][0])
        s.focused(s.main)
        for x in (2, 5, 8):
            s.click(ox + 80 + 48 * x, oy + round(400 - 3.2 * THREE_CURVES[1][2](x)))
        new_curve(THREE_CURVES[2][0])
        extract_at(5, THREE_CURVES[2][2])
        s.screenshot("three-curves")

        long_form = export_all(os.path.join(work, "all.csv"), False)
        rows = [line.split(",") for line in long_form.decode().splitlines()]
        expect(rows[0], ["Curve", "X", "Y"], "the header of CSV (All Curves)")
        for name, _, f in THREE_CURVES:
            mine = [(float(r[1]), float(r[2])) for r in rows[1:] if r[0] == name]
            # X 0 lies on the Y axis, which may make it ambiguous.
            wanted = 3 if name == "Upper" else 95
            if len(mine) < wanted:
                raise Failure(f"{len(mine)} points of {name}, wanted at least {wanted}")
            for x, y in mine:
                if abs(y - f(x)) > 0.2:
                    raise Failure(f"{name}: Y {y} at X {x}, wanted {f(x):.6g}")
        side = export_all(os.path.join(work, "side.csv"), True)
        lines = side.decode().splitlines()
        expect(lines[0], "X,Rising,Upper,Lower", "the header of the resampled curves")
        expect(len(lines), 10, "the resampled rows with their header")

        project = os.path.join(work, "three.ppr")
        s.save_project(project)
        s.quit()

        s.start_program()
        s.open_project(project)
        s.on_screen(LOCATOR[2], LOCATOR[1], "the reopened three-curve chart on the screen")
        expect(export_all(os.path.join(work, "all2.csv"), False), long_form,
               "CSV (All Curves) after reopening")
        expect(export_all(os.path.join(work, "side2.csv"), True), side,
               "the resampled curves after reopening")
        s.quit()
    except Exception:
        s.screenshot("three-curves-failed")
        raise
    finally:
        s.stop()
        shutil.rmtree(work, ignore_errors=True)


def write_labelled_chart(path, work, curves=THREE_CURVES):
    """The three-curve chart with tick marks and their labels, the labels
    set in DejaVu Sans by ImageMagick, as a PNG: a chart whose axes can be
    read."""
    px = axes_and_locator()
    for _, ink, f in curves:
        draw_band(px, f, ink)
    for k in range(0, 11, 2):
        for row in range(401, 407):
            px[row][80 + 48 * k] = (0, 0, 0)
    for v in range(0, 101, 20):
        for col in range(74, 80):
            px[round(400 - 3.2 * v)][col] = (0, 0, 0)
    plain = os.path.join(work, "unlabelled.bmp")
    write_bmp(plain, px)
    args = ["convert", plain, "-font", "DejaVu-Sans", "-pointsize", "13", "-fill", "black"]
    for k in range(0, 11, 2):
        text = str(k)
        args += ["-annotate", f"+{80 + 48 * k - 4 * len(text)}+{424}", text]
    for v in range(0, 101, 20):
        text = str(v)
        args += ["-annotate", f"+{70 - 8 * len(text)}+{round(400 - 3.2 * v) + 5}", text]
    subprocess.run(args + [path], check=True)


def check_curves(rows, what):
    """Each of the three curves among the CSV (All Curves) rows, under some
    name: its Y within a pixel of its function at every X and within a
    quarter of a pixel in the median (a pixel is 0.3125 Y units)."""
    names = sorted({r[0] for r in rows})
    if len(names) != 3:
        raise Failure(f"{what}: {len(names)} curves, wanted 3")
    matched = set()
    for name in names:
        mine = [(float(r[1]), float(r[2])) for r in rows if r[0] == name]
        best = None
        for i, (_, _, f) in enumerate(THREE_CURVES):
            errors = sorted(abs(y - f(x)) for x, y in mine)
            if best is None or errors[len(errors) // 2] < best[1]:
                best = (i, errors[len(errors) // 2], errors[-1])
        i, median, largest = best
        if len(mine) < 90 or median > 0.078 or largest > 0.3125 or i in matched:
            raise Failure(f"{what}: curve {name} ({len(mine)} points) follows curve {i} with "
                          f"median error {median:.3g} and largest {largest:.3g} Y units")
        matched.add(i)


def run_detect_and_find(prefix, artefacts):
    """Detect Axes on a labelled chart, Calibrate, Find Curves and Extract,
    then CSV (All Curves) checked against the chart's functions; then two
    charts digitized by `grafelto --digitize` with no display at all."""
    work = tempfile.mkdtemp(prefix="grafelto-e2e-")
    chart = os.path.join(work, "labelled.png")
    write_labelled_chart(chart, work)
    s = Session(prefix, artefacts, work)
    try:
        s.start_x()
        s.start_program()
        zoom = s.window("^Zoom 2X$")
        s.xdo("windowmove", "--sync", zoom, str(SCREEN[0] - 260), "80")
        s.focused(s.main)
        s.key("ctrl+o")
        s.focused(s.window("^Open Image File$"))
        s.type(chart)
        s.key("Return")
        s.window_gone("^Open Image File$")
        s.on_screen(LOCATOR[2], LOCATOR[1], "the labelled chart on the screen")

        s.focused(s.main)
        s.key("ctrl+shift+k")
        dialog = s.window("^Calibrate Plot$")
        s.xdo("windowmove", "--sync", dialog, str(SCREEN[0] - 420), str(SCREEN[1] - 260))
        time.sleep(1)
        s.screenshot("axes-detected")
        dxw, dyw, _, _ = s.geometry(dialog)
        s.click(dxw + 48 + 37, dyw + 120 + 12)  # the Calibrate button
        s.window_gone("^Calibrate Plot$")

        s.focused(s.main)
        s.menu_key("alt+t")
        s.key("f")
        s.focused(s.window("^Find Curves$"))
        s.screenshot("curves-found")
        s.key("Return")  # Extract, every colour ticked
        s.window_gone("^Find Curves$")
        time.sleep(1)
        s.screenshot("curves-extracted")

        path = os.path.join(work, "found.csv")
        s.focused(s.main)
        s.menu_key("alt+f")
        s.key("e")
        s.key("u")
        s.focused(s.window("^Save As$"))
        s.type(path)
        s.key("Return")
        s.wait_for(lambda: os.path.exists(path), "the export of the found curves")
        time.sleep(0.5)
        with open(path, "rb") as f:
            rows = [line.split(",") for line in f.read().decode().splitlines()]
        expect(rows[0], ["Curve", "X", "Y"], "the header of CSV (All Curves)")
        check_curves(rows[1:], "Find Curves")
        s.key("alt+f")
        s.key("x")
        s.window("^Save Changes\\?$")
        s.key("n")
        s.wait_for(lambda: s.app.poll() is not None, "the program to end")
    except Exception:
        s.screenshot("detect-and-find-failed")
        raise
    finally:
        s.stop()

    # The command line, with no display: this chart and a copy of it.
    try:
        second = os.path.join(work, "again.png")
        shutil.copyfile(chart, second)
        out = os.path.join(work, "out")
        os.makedirs(out)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        done = subprocess.run([os.path.join(prefix, "bin", "grafelto"), "--digitize", chart, second,
                               "--output", out], env=env, capture_output=True, timeout=120)
        lines = done.stdout.decode().splitlines()
        if done.returncode != 0 or len(lines) != 2:
            raise Failure(f"--digitize ended with {done.returncode}: {done.stdout!r} {done.stderr!r}")
        for name, line in (("labelled", lines[0]), ("again", lines[1])):
            if not line.startswith(f"{name}.png: 3 curves, "):
                raise Failure(f"--digitize said {line!r}")
            with open(os.path.join(out, f"{name}.csv"), "rb") as f:
                rows = [r.split(",") for r in f.read().decode().splitlines()]
            check_curves(rows[1:], f"--digitize of {name}.png")
    finally:
        shutil.rmtree(work, ignore_errors=True)


# The PDF chart, in page points from its bottom left corner: the plot from
# (50, 50) to (350, 250), data X 0 to 10 and Y 0 to 100 across it, ticks at
# its three reference corners, a locator square and the curve as a path.
PDF_PAGE = (400, 300)
PDF_LOCATOR = ((10, 280), 10, (255, 0, 255))
PDF_CURVE = [(0.0, 12.5), (1.25, 30.0), (3.1, 47.25), (5.5, 61.0), (7.75, 58.5), (10.0, 81.125)]


def pdf_point(x, y):
    """Data (x, y) in page points."""
    return 50 + 30 * x, 50 + 2 * y


def write_pdf_chart(path):
    """A one-page PDF written here by hand: the axes, a tick at each
    reference corner, the locator and the curve as one stroked path."""
    ops = ["0 0 0 RG 1 w 50 50 m 350 50 l S 50 50 m 50 250 l S",
           "50 50 m 50 44 l S 350 50 m 350 44 l S 50 250 m 44 250 l S"]
    (lx, ly), size, _ = PDF_LOCATOR
    ops.append(f"1 0 1 rg {lx} {ly} {size} {size} re f")
    points = [pdf_point(x, y) for x, y in PDF_CURVE]
    ops.append("0 0 0.8 RG 1.5 w " + " ".join(
        f"{px:.4f} {py:.4f} {'m' if i == 0 else 'l'}" for i, (px, py) in enumerate(points)) + " S")
    content = "\n".join(ops).encode()
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {PDF_PAGE[0]} {PDF_PAGE[1]}] "
        f"/Contents 4 0 R >>".encode(),
        b"<< /Length " + str(len(content)).encode() + b" >>\nstream\n" + content + b"\nendstream",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += f"{i} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for o in offsets:
        out += f"{o:010d} 00000 n \n".encode()
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    with open(path, "wb") as f:
        f.write(out)


def run_pdf_chart(prefix, artefacts):
    """A PDF chart opened at 144 pixels per inch, calibrated by clicks that
    snap to the ticks' ends, its curve extracted from the path's own
    vertices, and the CSV's values checked against the drawn ones, to 1e-9
    of the axes."""
    work = tempfile.mkdtemp(prefix="grafelto-e2e-")
    chart = os.path.join(work, "paper.pdf")
    write_pdf_chart(chart)
    scale = 144 / 72
    # Page points to picture pixels, as the page is drawn: the page's top
    # left is the picture's, pixel centres at whole numbers.
    def pixel(px, py):
        return px * scale - 0.5, (PDF_PAGE[1] - py) * scale - 0.5
    s = Session(prefix, artefacts, work)
    try:
        s.start_x()
        s.start_program()
        zoom = s.window("^Zoom 2X$")
        s.xdo("windowmove", "--sync", zoom, str(SCREEN[0] - 260), "80")
        s.focused(s.main)
        s.key("ctrl+o")
        s.focused(s.window("^Open Image File$"))
        s.type(chart)
        s.key("Return")
        s.window_gone("^Open Image File$")
        s.focused(s.window("^Open PDF Page$"))
        s.key("ctrl+a")
        s.type("144")
        s.key("Return")
        s.window_gone("^Open PDF Page$")
        (lx, ly), size, colour = PDF_LOCATOR
        found = s.on_screen(colour, 5, "the PDF chart on the screen")
        # The locator's top left corner in picture pixels.
        corner = pixel(lx, ly + size)
        ox, oy = found[0] - round(corner[0] + 0.5), found[1] - round(corner[1] + 0.5)

        # Three clicks two pixels off the ticks' ends: each snaps to the end.
        s.key("ctrl+k")
        dialog = s.window("^Calibrate Plot$")
        s.xdo("windowmove", "--sync", dialog, str(SCREEN[0] - 420), str(SCREEN[1] - 260))
        time.sleep(1)
        for (x, y), (dx, dy) in (((0, 0), ("0", "0")), ((10, 0), ("10", "0")), ((0, 100), ("0", "100"))):
            px, py = pixel(*pdf_point(x, y))
            s.click(ox + round(px) + 2, oy + round(py) + 1)
            s.type(dx)
            s.key("Tab")
            s.type(dy)
            s.key("Tab")
        dxw, dyw, _, _ = s.geometry(dialog)
        s.click(dxw + 48 + 37, dyw + 120 + 12)  # the Calibrate button
        s.window_gone("^Calibrate Plot$")

        # Extract Curve: a click on the path, its vertices from X 0 to X 10.
        s.key("ctrl+e")
        dialog = s.window("^Extract Curve$")
        s.xdo("windowmove", "--sync", dialog, str(SCREEN[0] - 420), str(SCREEN[1] - 420))
        time.sleep(1)
        mid = pdf_point(*PDF_CURVE[3])
        px, py = pixel(*mid)
        s.click(ox + round(px), oy + round(py))
        s.xdo("windowactivate", "--sync", dialog)
        time.sleep(0.5)
        s.key("Return")
        time.sleep(1)
        s.screenshot("pdf-extracted")
        s.key("Escape")

        path = os.path.join(work, "paper.csv")
        s.focused(s.main)
        s.menu_key("alt+f")
        s.key("e")
        s.key("c")
        s.focused(s.window("^Save As$"))
        s.type(path)
        s.key("Return")
        s.wait_for(lambda: os.path.exists(path), "the CSV of the PDF's curve")
        time.sleep(0.5)
        with open(path, "rb") as f:
            rows = [line.split(",") for line in f.read().decode().splitlines()[1:] if line.strip()]
        # A click on the path chooses its own vertices: every one of the
        # curve's corners, where the page drew them.
        if len(rows) != len(PDF_CURVE):
            raise Failure(f"{len(rows)} points from the path, wanted its {len(PDF_CURVE)} vertices")
        for (x_text, y_text), (x, y) in zip(rows, PDF_CURVE):
            if abs(float(x_text) - x) > 1e-9 * 10 or abs(float(y_text) - y) > 1e-9 * 100:
                raise Failure(f"vertex ({x_text}, {y_text}) from the path, wanted ({x!r}, {y!r})")
        s.key("alt+f")
        s.key("x")
        s.window("^Save Changes\\?$")
        s.key("n")
        s.wait_for(lambda: s.app.poll() is not None, "the program to end")
    except Exception:
        s.screenshot("pdf-chart-failed")
        raise
    finally:
        s.stop()
        shutil.rmtree(work, ignore_errors=True)


BIG_SIZE = (6000, 4000)
# Squares in two opposite corners of the big chart, large enough to stay
# blocks of a few screen pixels when the chart is fitted to the window.
BIG_CORNERS = [((0, 0), 80, (255, 0, 255)), ((BIG_SIZE[0] - 80, BIG_SIZE[1] - 80), 80, (0, 200, 90))]


def write_big_chart(path):
    """A white 24-bit BMP of BIG_SIZE with a coloured square in two corners."""
    w, h = BIG_SIZE
    pad = (4 - (w * 3) % 4) % 4
    white = bytes((255, 255, 255)) * w
    with open(path, "wb") as f:
        data_size = (w * 3 + pad) * h
        f.write(struct.pack("<2sIHHI", b"BM", 54 + data_size, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, data_size, 2835, 2835, 0, 0))
        for y in range(h - 1, -1, -1):
            row = bytearray(white)
            for (cx, cy), size, (r, g, b) in BIG_CORNERS:
                if cy <= y < cy + size:
                    row[3 * cx:3 * (cx + size)] = bytes((b, g, r)) * size
            f.write(bytes(row) + b"\0" * pad)


def run_big_chart(prefix, artefacts):
    """A chart far larger than the window opens fitted: all of it in view."""
    work = tempfile.mkdtemp(prefix="grafelto-e2e-")
    chart = os.path.join(work, "big.bmp")
    write_big_chart(chart)
    s = Session(prefix, artefacts, work)
    try:
        s.start_x()
        s.start_program()
        zoom = s.window("^Zoom 2X$")
        s.xdo("windowmove", "--sync", zoom, str(SCREEN[0] - 260), "80")
        s.focused(s.main)
        s.key("ctrl+o")
        s.focused(s.window("^Open Image File$"))
        s.type(chart)
        s.key("Return")
        s.window_gone("^Open Image File$")
        for _, _, colour in BIG_CORNERS:
            s.on_screen(colour, 6, f"the big chart's corner {colour} on the screen")
        s.screenshot("big-fitted")
        s.quit()
    except Exception:
        s.screenshot("failed")
        raise
    finally:
        s.stop()
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    prefix, artefacts = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shutil.rmtree(artefacts, ignore_errors=True)
    os.makedirs(artefacts)
    try:
        run(prefix, artefacts)
        run_extraction(prefix, artefacts)
        run_extraction(prefix, artefacts, jpeg=True)
        run_big_chart(prefix, artefacts)
        run_three_curves(prefix, artefacts)
        run_detect_and_find(prefix, artefacts)
        run_pdf_chart(prefix, artefacts)
    except Failure as e:
        print(f"e2e: FAILED: {e}; screenshots in {artefacts}", file=sys.stderr)
        print("0 passed, 1 failed")
        return 1
    shutil.rmtree(artefacts, ignore_errors=True)
    print("e2e: the installed program passed the whole piece of work, the extraction from a "
          "clean chart and from a JPEG under a grid, the big chart, the three curves, and "
          "Detect Axes, Find Curves and --digitize, and the PDF chart read from its paths")
    print("7 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
