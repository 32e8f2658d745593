#!/usr/bin/env python3
"""Checks the folder layering of src/.

Every folder under src/ is a layer or a subsystem. A file's project includes
("folder/name.h") are edges from its folder to the included file's folder.
The check fails when
  - the folders include one another in a cycle,
  - a folder other than app/ includes something from app/ (the windows of
    the main program sit on top and nothing below may reach up to them), or
  - platform/ includes anything from another folder (it is the bottom).

Usage: check_layers.py SRC_DIR
Prints every fault found and exits 1 when there is one.
"""

import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/[^"]+"', re.MULTILINE)
TOP = "app"
BOTTOM = "platform"


def folder_edges(src: Path):
    """Maps (from, to) folder pairs to the files that make the edge."""
    folders = {p.name for p in src.iterdir() if p.is_dir()}
    edges = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".h", ".cpp"} or path.parent == src:
            continue
        here = path.relative_to(src).parts[0]
        for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if target in folders and target != here:
                files = edges.setdefault((here, target), [])
                name = str(path.relative_to(src))
                if name not in files:
                    files.append(name)
    return folders, edges


def cycles(folders, edges):
    """The strongly connected components with more than one folder."""
    graph = {f: sorted({t for (s, t) in edges if s == f}) for f in folders}
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in graph[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for f in sorted(folders):
        if f not in index:
            visit(f)
    return found


def faults(src: Path):
    folders, edges = folder_edges(src)
    out = []
    for component in cycles(folders, edges):
        inside = [(s, t) for (s, t) in edges if s in component and t in component]
        detail = "; ".join(f"{s} -> {t} ({edges[(s, t)][0]})" for (s, t) in sorted(inside))
        out.append(f"folder cycle among {', '.join(component)}: {detail}")
    for (s, t), files in sorted(edges.items()):
        if t == TOP:
            out.append(f"{s}/ includes {TOP}/: {', '.join(files)}")
        if s == BOTTOM:
            out.append(f"{BOTTOM}/ includes {t}/: {', '.join(files)}")
    return out


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    found = faults(Path(argv[1]))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
