"""A real X server and a window manager for the programs that drive
Grafelto as a user does (the end-to-end test, the benchmark from outside)."""

import os
import select
import subprocess
import time


class XServerError(Exception):
    pass


def start_xvfb(size):
    """Starts Xvfb on a display nobody holds, at `size` (width, height) and
    24 bits, and returns (process, display name) once it accepts connections:
    Xvfb picks the number and writes it to a pipe, so two runs never share a
    server."""
    read_end, write_end = os.pipe()
    try:
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size[0]}x{size[1]}x24",
             "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        end = time.time() + 20
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, end - time.time()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                xvfb.kill()
                raise XServerError("Xvfb did not say which display it serves")
            number += chunk
    finally:
        os.close(read_end)
    return xvfb, f":{int(number)}"


def start_window_manager(env, timeout=20):
    """Starts openbox on env's display, as on a desktop (it gives the
    keyboard to the window clicked or shown and keeps tool windows on top),
    and returns its process once it runs: a running window manager names its
    check window on the root."""
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    end = time.time() + timeout
    while time.time() < end:
        if "window id #" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                           capture_output=True, text=True).stdout:
            return wm
        time.sleep(0.05)
    wm.kill()
    raise XServerError("timed out waiting for the window manager to start")
