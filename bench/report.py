#!/usr/bin/env python3
"""Prints the benchmark figures of one run against their targets.

Usage: report.py RESULTS_DIR
RESULTS_DIR holds one Google Benchmark JSON file per program (name.json).
Every figure is a median over its samples unless it says otherwise, and its
reference was timed in the same run, each sample of it right after a sample
of ours. The ratio is measured / reference. Exits 1 when a figure misses its
target.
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


class Missing(Exception):
    pass


def rows(runs):
    """(figure, measured, reference, ratio, target text, ok) for each figure;
    ok is None for a figure shown for information, which has no target."""
    out = []

    def get(prefix):
        """The one benchmark named `prefix`, or `prefix/` followed by the
        iteration count and timing the program gave it."""
        found = [b for n, b in runs.items() if n == prefix or n.startswith(prefix + "/")]
        found = [b for b in found if b.get("run_type", "iteration") == "iteration"]
        if len(found) != 1:
            raise Missing(prefix)
        if b_error(found[0]):
            raise Missing(f"{prefix}: {found[0].get('error_message', 'failed')}")
        return found[0]

    def b_error(b):
        return b.get("error_occurred", False)

    def ratio_row(figure, name, ref_label, limit, unit="ms", ours="ours_ms", ref="reference_ms"):
        b = get(name)
        r = b[ours] / b[ref]
        out.append((figure, f"{b[ours]:.1f} {unit}", f"{ref_label} {b[ref]:.1f} {unit}",
                    f"{r:.2f}", f"≤ {limit} ×", r <= limit))

    def attempt(f):
        try:
            f()
        except Missing as e:
            out.append((f"(missing: {e.args[0]})", "—", "—", "—", "—", False))

    # Timed from outside on a real X server, in fresh processes: medians of
    # the repetitions, with their range.
    def outside_row(figure, name, limit, unit):
        b = get(name)
        ours, ref = b["ours"], b["reference"]
        r = ours["median"] / ref["median"]
        out.append((figure, f"{ours['median']:.1f} {unit} ({ours['min']:.1f} to {ours['max']:.1f})",
                    f"{b['reference_name']} {ref['median']:.1f} {unit} ({ref['min']:.1f} to {ref['max']:.1f})",
                    f"{r:.2f}", f"≤ {limit} ×", r <= limit))

    attempt(lambda: outside_row("Start-up until its windows are on the screen, from outside",
                                "Outside_StartUp", 1.15, "ms"))
    attempt(lambda: outside_row("Open Image File, JPEG 6000 × 4000, from Return until on the screen, "
                                "from outside", "Outside_ColdOpen", 1.3, "ms"))
    attempt(lambda: outside_row("Memory the open 6000 × 4000 JPEG adds, from outside",
                                "Outside_OpenMemory", 1.1, "MiB"))

    ref_decode = "libjpeg decode in-process"
    attempt(lambda: ratio_row("JPEG 6000 × 4000 decoded", "BM_JpegDecode", ref_decode, 1.1))
    attempt(lambda: ratio_row("PNG 6000 × 4000 RGB opened", "BM_PngOpenVsLibpng/0", "libpng", 1.2,
                              ref="libpng_ms"))
    attempt(lambda: ratio_row("PNG 6000 × 4000 RGBA opened over white", "BM_PngOpenVsLibpng/1", "libpng",
                              1.2, ref="libpng_ms"))

    def open_jpeg():
        b = get("BM_OpenJpeg")
        ours, ref = b["ours_ms"], b["reference_ms"]
        limit = 1.15 * ref + 10
        out.append(("Open Image File, JPEG 6000 × 4000, until painted", f"{ours:.1f} ms",
                    f"{ref_decode} {ref:.1f} ms", f"{ours / ref:.2f}",
                    f"≤ 1.15 × + 10 ms = {limit:.1f} ms", ours <= limit))

    attempt(open_jpeg)
    attempt(lambda: ratio_row("Open Image File, BMP 6000 × 4000 24-bit, until painted", "BM_OpenBmp",
                              "plain read", 1.3))
    attempt(lambda: ratio_row("Open Project, 6000 × 4000 picture, until painted", "BM_OpenProject",
                              "plain read of its files", 1.3))
    attempt(lambda: ratio_row("Save picture as BMP 6000 × 4000", "BM_SaveBmp",
                              "durable replace, same write-back", 1.25))
    attempt(lambda: ratio_row("Save picture as BMP 6000 × 4000 with 100 markers",
                              "BM_SaveBmpWithMarkers", "durable replace, same write-back", 1.25))
    attempt(lambda: ratio_row("Save Project, 6000 × 4000 picture", "BM_SaveProject",
                              "durable replace of its files", 1.25))
    attempt(lambda: ratio_row("Save picture as JPEG (quality 90) 6000 × 4000", "BM_SaveJpeg",
                              "cjpeg + flush", 1.2))
    attempt(lambda: ratio_row("Start-up until the main window is painted", "BM_StartupUntilShown",
                              "minimal Qt Widgets program", 1.2, ref="minimal_ms"))

    for mag in (2, 16):
        def pointer(mag=mag):
            b = get(f"BM_PointerMove/{mag}")
            for what, key, limit in (("median", "move_us", 200), ("99th percentile", "move_us_p99", 1000)):
                out.append((f"Pointer move at {mag}X until painted, {what}", f"{b[key]:.0f} µs", "—",
                            "—", f"< {limit} µs", b[key] < limit))

        attempt(pointer)

    def clicks():
        small = get("BM_CaptureAndUndo/200/150")
        large = get("BM_CaptureAndUndo/6000/4000")
        for what, key in (("Capture (left click)", "capture_us"), ("Undo (right click)", "undo_us")):
            r = large[key] / small[key]
            ok = large[key] < 300 and r <= 1.5
            out.append((f"{what} on 6000 × 4000 until painted", f"{large[key]:.0f} µs",
                        f"200 × 150: {small[key]:.0f} µs", f"{r:.2f}", "< 300 µs and ≤ 1.5 ×", ok))
            out.append((f"{what}, 99th percentile", f"{large[key + '_p99']:.0f} µs",
                        f"200 × 150: {small[key + '_p99']:.0f} µs",
                        f"{large[key + '_p99'] / small[key + '_p99']:.2f}", "(information)", None))

    attempt(clicks)

    def cpu_row(figure, name, ref_label, limit):
        b = get(name)
        r = b["ours_ms"] / b["reference_ms"]
        ratio_ok = limit is None or r <= limit
        target = "CPU < 1 ms" if limit is None else f"≤ {limit} ×, CPU < 1 ms"
        out.append((figure, f"{b['ours_ms']:.2f} ms (CPU {b['cpu_ms']:.2f} ms)",
                    f"{ref_label} {b['reference_ms']:.2f} ms", f"{r:.2f}", target,
                    ratio_ok and b["cpu_ms"] < 1))

    for kind, label in (("Ascii", "ASCII"), ("Excel", "Excel"), ("Word", "Word")):
        attempt(lambda kind=kind, label=label: cpu_row(
            f"{label} export of a full table", f"BM_Export{kind}", "durable replace", 1.5))
    for arg, what in ((0, "data table"), (1, "calibration table")):
        attempt(lambda arg=arg, what=what: cpu_row(
            f"Grid cell file of the {what} saved", f"BM_SaveGridFile/{arg}", "durable replace", 1.5))
        # A plain read of a small file takes microseconds and is no measure of
        # reading a grid; the ratio is shown, the target is the CPU time.
        attempt(lambda arg=arg, what=what: cpu_row(
            f"Grid cell file of the {what} loaded", f"BM_LoadGridFile/{arg}", "plain read", None))

    def memory():
        b = get("BM_OpenJpegMemory")
        pic = b["picture24_MiB"]
        for figure, key, limit in (("Memory added by the open 6000 × 4000 JPEG", "added_MiB", 1.1),
                                   ("Peak while opening it over the open one", "peak_MiB", 2.1)):
            r = b[key] / pic
            out.append((figure, f"{b[key]:.1f} MiB", f"24-bit copy {pic:.1f} MiB", f"{r:.2f}",
                        f"≤ {limit} ×", r <= limit))

    attempt(memory)

    for routine in ("DrawPointMarker", "ErasePointMarker", "DrawCalMarker", "EraseCalMarker",
                    "CaptureThenUndo"):
        def marker(routine=routine):
            small = time_in(get(f"BM_{routine}/200/150"), "us")
            large = time_in(get(f"BM_{routine}/6000/4000"), "us")
            out.append((f"{routine} on 6000 × 4000", f"{large:.2f} µs", f"200 × 150: {small:.2f} µs",
                        f"{large / small:.2f}", "≤ 1.5 ×", large / small <= 1.5))

        attempt(marker)

    def below_row(figure, value, unit, limit, reference="—"):
        out.append((figure, f"{value:.1f} {unit}", reference, f"{value / limit:.2f}",
                    f"< {limit:g} {unit}", value < limit))

    attempt(lambda: below_row("Curve extraction, 100 samples on 6000 × 4000",
                              time_in(get("BM_ExtractHundredSamples"), "ms"), "ms", 50))
    attempt(lambda: below_row("Match highlight for a tolerance, 6000 × 4000",
                              time_in(get("BM_MatchHighlight"), "ms"), "ms", 50,
                              f"plain pass {time_in(get('BM_PlainPassOverThePixels'), 'ms'):.1f} ms"))
    attempt(lambda: below_row("Scatter markers, 500 found on 6000 × 4000",
                              time_in(get("BM_FindFiveHundredMarkers"), "ms"), "ms", 200,
                              f"plain pass {time_in(get('BM_PlainPassOverThePixels'), 'ms'):.1f} ms"))

    def chart_reading():
        first = get("BM_DetectAxesFirstUse")
        below_row("Detect Axes, first use, 2000 × 1500 (median)", first["ours_ms"], "ms", 300,
                  f"engine load {first['load_ms']:.1f} ms")
        run = get("BM_DigitizeFreshProcess")
        below_row("--digitize, 3 curves on 1000 × 750, new process (median)", run["ours_ms"], "ms", 1000,
                  f"--version {run['start_ms']:.1f} ms")

    attempt(chart_reading)

    def pdf_page():
        b = get("BM_OpenPdfPage")
        r = b["ours_ms"] / b["poppler_ms"]
        out.append(("Open an A4 PDF chart at 300 ppi, paths kept (median)", f"{b['ours_ms']:.1f} ms",
                    f"Poppler render {b['poppler_ms']:.1f} ms", f"{r:.2f}", "≤ 1.5 ×", r <= 1.5))
        per = b["bytes_per_vertex"]
        out.append(("Memory of its paths with their index, per vertex", f"{per:.1f} B", "—",
                    f"{per / 64:.2f}", "≤ 64 B", per <= 64))

    attempt(pdf_page)

    def edits():
        b = get("BM_CaptureUndoRedoWithPaint/manual_time")
        for key, what in (("capture", "Capture"), ("undo", "Undo"), ("redo", "Redo")):
            below_row(f"{what} with its paint, 6000 × 4000 (median)", b[f"{key}_median_us"], "µs", 300)
        few = get("BM_DeletePointWithPaint/10/manual_time")
        below_row("Delete Point among 10 with its paint, 6000 × 4000 (median)", few["delete_median_us"],
                  "µs", 300)
        many = get("BM_DeletePointWithPaint/100/manual_time")
        below_row("Delete Point 1 of 100 with its paint, 6000 × 4000 (median)",
                  many["delete_median_us"] / 1000, "ms", 5)

    attempt(edits)

    def exact(name):
        if name not in runs:
            raise Missing(name)
        return runs[name]

    zooms = ((-3, "1/8"), (0, "1"), (2, "4"), (5, "32"))
    for arg, zoom in zooms:
        attempt(lambda arg=arg, zoom=zoom: below_row(
            f"Zoom to {zoom} × and repaint, 6000 × 4000",
            exact(f"BM_ZoomRepaint/{arg}/iterations:20/manual_time")["ours_ms"], "ms", 30,
            f"one drawImage {exact(f'BM_ZoomRepaint/{arg}/iterations:20/manual_time')['reference_ms']:.1f} ms"))
    # Every zoomed row is timed with the paint it causes and a full settle
    # after each event, on picture pixels that do not repeat.
    for arg, zoom in zooms:
        attempt(lambda arg=arg, zoom=zoom: below_row(
            f"Pointer move at {zoom} × with its paint (median)",
            exact(f"BM_PointerMoveZoomed/{arg}/iterations:1000/manual_time")["move_us"], "µs", 200))

    def zoomed_clicks(arg, zoom):
        b = exact(f"BM_CaptureUndoRedoZoomed/{arg}/iterations:500/manual_time")
        for key, what in (("capture", "Capture"), ("undo", "Undo"), ("redo", "Redo")):
            below_row(f"{what} at {zoom} × with its paint, 6000 × 4000 (median)", b[f"{key}_us"], "µs", 300)

    for arg, zoom in zooms:
        attempt(lambda arg=arg, zoom=zoom: zoomed_clicks(arg, zoom))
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
    if missed:
        print()
        print("Missed:")
        for figure, measured, reference, ratio, target, _ in missed:
            if measured == "—":
                print(f"- {figure}: no figure (the benchmark failed or was not run)")
            elif reference == "—":
                print(f"- {figure}: {measured}, target {target}")
            else:
                print(f"- {figure}: {measured} against {reference}, {ratio}, target {target}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
