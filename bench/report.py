#!/usr/bin/env python3
"""Prints the benchmark figures of one run against their targets.

Usage: report.py RESULTS_DIR
RESULTS_DIR holds one Google Benchmark JSON file per program (name.json).
Exits 1 when a figure misses its target.
"""

import json
import os
import sys


def load(folder):
    runs = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".json"):
            with open(os.path.join(folder, name)) as f:
                for b in json.load(f)["benchmarks"]:
                    runs[b["name"]] = b
    return runs


def time_in(b, unit):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return b["real_time"] * scale[b["time_unit"]] / scale[unit]


def rows(runs):
    """(figure, measured, reference, ratio, target text, ok) for each figure;
    ok is None for a figure shown for information, which has no target."""
    out = []

    def get(name):
        if name not in runs:
            raise KeyError(name)
        return runs[name]

    def ratio_row(figure, name, ours, ref, ref_label, limit):
        b = get(name)
        r = b[ours] / b[ref]
        out.append((figure, f"{b[ours]:.1f} ms", f"{ref_label} {b[ref]:.1f} ms", f"{r:.2f}",
                    f"≤ {limit} ×", r <= limit))

    def below_row(figure, value, unit, limit, reference="—"):
        out.append((figure, f"{value:.1f} {unit}", reference, f"{value / limit:.2f}",
                    f"< {limit:g} {unit}", value < limit))

    def attempt(f):
        try:
            f()
        except KeyError as e:
            out.append((f"(missing: {e.args[0]})", "—", "—", "—", "—", False))

    attempt(lambda: ratio_row("JPEG 6000 × 4000 decoded", "BM_JpegDecodeVsDjpeg/iterations:8/manual_time",
                              "ours_ms", "djpeg_ms", "djpeg", 1.2))
    attempt(lambda: ratio_row("BMP 6000 × 4000 24-bit loaded", "BM_BmpLoadVsPlainRead/iterations:8/manual_time",
                              "ours_ms", "plain_ms", "plain read", 2))
    # The save makes the file durable before it replaces the old one, so its
    # like is a plain write that is flushed to the disk too, as for projects.
    # Against a write left in the page cache the difference is the disk's
    # time, not ours; that figure is shown for information.
    attempt(lambda: ratio_row("BMP 6000 × 4000 24-bit saved", "BM_BmpSaveVsPlainWrite/iterations:8/manual_time",
                              "ours_ms", "plain_synced_ms", "plain write + flush", 2))

    def unsynced_save():
        b = get("BM_BmpSaveVsPlainWrite/iterations:8/manual_time")
        out.append(("BMP 6000 × 4000 24-bit saved, against a write not flushed", f"{b['ours_ms']:.1f} ms",
                    f"plain write {b['plain_ms']:.1f} ms", f"{b['ours_ms'] / b['plain_ms']:.2f}",
                    "(information)", None))

    attempt(unsynced_save)

    def memory(figure, name, value, limit):
        b = get(name)
        out.append((figure, f"{b[value]:.1f} MiB", "one 32-bit copy + 64 MiB",
                    f"{b[value] / b[limit]:.2f}", f"≤ {b[limit]:.1f} MiB", b[value] <= b[limit]))

    attempt(lambda: memory("Resident memory after that JPEG decode", "BM_JpegDecodeMemory/iterations:1",
                           "rss_after_MiB", "limit_MiB"))

    for mag in (2, 16):
        attempt(lambda mag=mag: below_row(f"Pointer move at {mag}X (median)",
                                          time_in(get(f"BM_PointerMove/{mag}/repeats:7_median"), "us"), "µs", 100))

    def open_row():
        b = get("BM_OpenJpegThroughTheOpenCommand/iterations:5/manual_time")
        out.append(("JPEG 6000 × 4000 opened with Open Image File", f"{b['ours_ms']:.1f} ms",
                    f"djpeg {b['djpeg_ms']:.1f} ms", f"{b['ours_ms'] / b['target_ms']:.2f}",
                    f"≤ 1.3 × djpeg + 50 ms = {b['target_ms']:.1f} ms", b["ours_ms"] <= b["target_ms"]))

    attempt(open_row)
    attempt(lambda: memory("Resident memory with that picture open",
                           "BM_OpenJpegThroughTheOpenCommand/iterations:5/manual_time", "rss_MiB",
                           "rss_limit_MiB"))

    def clicks():
        b = get("BM_CaptureAndUndoThroughClicks/manual_time")
        below_row("Capture (left click), 6000 × 4000", b["capture_us"], "µs", 50)
        below_row("Undo (right click), 6000 × 4000", b["undo_us"], "µs", 50)

    attempt(clicks)
    for routine in ("DrawPointMarker", "ErasePointMarker", "DrawCalMarker", "EraseCalMarker", "CaptureThenUndo"):
        attempt(lambda routine=routine: below_row(
            f"{routine} on 6000 × 4000", time_in(get(f"BM_{routine}/6000/4000"), "us"), "µs", 50,
            f"200 × 150: {time_in(get(f'BM_{routine}/200/150'), 'us'):.1f} µs"))

    def project(figure, name, ref, ref_label):
        b, r = get(name), get(ref)
        ours, theirs = time_in(b, "ms"), time_in(r, "ms")
        out.append((figure, f"{ours:.1f} ms", f"{ref_label} {theirs:.1f} ms", f"{ours / theirs:.2f}",
                    "≤ 2 ×", ours <= 2 * theirs))

    attempt(lambda: project("Project with a 6000 × 4000 picture saved", "BM_SaveProject",
                            "BM_WriteSameBytesPlain/1", "plain write + flush"))
    attempt(lambda: project("Project with a 6000 × 4000 picture opened", "BM_OpenProject",
                            "BM_ReadSameBytesPlain", "plain read"))
    for arg, what in ((0, "data table"), (1, "calibration table")):
        attempt(lambda arg=arg, what=what: below_row(
            f"Grid cell file of the {what} saved", time_in(get(f"BM_SaveGridFile/{arg}"), "ms"), "ms", 1))
        attempt(lambda arg=arg, what=what: below_row(
            f"Grid cell file of the {what} loaded", time_in(get(f"BM_LoadGridFile/{arg}"), "ms"), "ms", 1))
    zooms = ((-3, "1/8"), (0, "1"), (2, "4"), (5, "32"))
    for arg, zoom in zooms:
        attempt(lambda arg=arg, zoom=zoom: below_row(
            f"Zoom to {zoom} × and repaint, 6000 × 4000",
            get(f"BM_ZoomRepaint/{arg}/iterations:20/manual_time")["ours_ms"], "ms", 30,
            f"one drawImage {get(f'BM_ZoomRepaint/{arg}/iterations:20/manual_time')['reference_ms']:.1f} ms"))
    for arg, zoom in zooms:
        attempt(lambda arg=arg, zoom=zoom: below_row(
            f"Pointer move at {zoom} × (median)",
            time_in(get(f"BM_PointerMoveZoomed/{arg}/repeats:5_median"), "us"), "µs", 100))
    # Undo here refreshes a magnifier that shows a square of the picture, a
    # cost the undo above (with nothing magnified yet) does not have; zoomed,
    # it is held to the same undo at 1:1 in the same run.
    def zoomed_clicks(arg, zoom):
        b = get(f"BM_CaptureAndUndoZoomed/{arg}/iterations:2000/manual_time")
        at_one = get("BM_CaptureAndUndoZoomed/0/iterations:2000/manual_time")["undo_us"]
        below_row(f"Capture at {zoom} ×, 6000 × 4000", b["capture_us"], "µs", 50)
        r = b["undo_us"] / at_one
        out.append((f"Undo at {zoom} × with the magnifier refreshed", f"{b['undo_us']:.1f} µs",
                    f"at 1 ×: {at_one:.1f} µs", f"{r:.2f}", "≤ 1.25 ×", r <= 1.25))

    for arg, zoom in zooms:
        attempt(lambda arg=arg, zoom=zoom: zoomed_clicks(arg, zoom))
    for kind in ("Ascii", "Excel", "Word"):
        attempt(lambda kind=kind: below_row(f"{kind} export of a full table",
                                            time_in(get(f"BM_Export{kind}"), "ms"), "ms", 5))
    return out


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    table = rows(load(sys.argv[1]))
    print("| Figure | Measured | Reference | Ratio | Target | |")
    print("|---|---|---|---|---|---|")
    for figure, measured, reference, ratio, target, ok in table:
        status = "—" if ok is None else "met" if ok else "MISSED"
        print(f"| {figure} | {measured} | {reference} | {ratio} | {target} | {status} |")
    targets = [r for r in table if r[5] is not None]
    missed = [r for r in targets if not r[5]]
    print()
    print(f"{len(targets) - len(missed)} of {len(targets)} targets met")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
