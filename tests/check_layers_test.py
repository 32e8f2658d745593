#!/usr/bin/env python3
"""Shows that check_layers.py finds each kind of layering fault, on small
source trees built for the purpose, and passes a tree that keeps the rules."""

import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_layers  # noqa: E402

# Each case: the files of a tree (path -> the folders it includes) and the
# start of every fault line the check must print (none for a sound tree).
CASES = [
    ("sound layering",
     {"platform/a.h": [], "workspace/m.cpp": ["platform", "workspace"],
      "calibration/c.cpp": ["platform", "workspace"], "app/f.cpp": ["calibration", "platform"]},
     []),
    ("two subsystems in a cycle",
     {"platform/a.h": [], "workspace/m.cpp": ["calibration"], "calibration/c.cpp": ["workspace"]},
     ["folder cycle among calibration, workspace"]),
    ("a cycle through three folders",
     {"table/t.cpp": ["project"], "project/p.cpp": ["document"], "document/d.cpp": ["table"]},
     ["folder cycle among document, project, table"]),
    ("a subsystem includes the windows",
     {"table/t.cpp": ["app"], "app/f.cpp": []},
     ["table/ includes app/"]),
    ("the bottom reaches up",
     {"platform/a.cpp": ["workspace"], "workspace/m.h": []},
     ["platform/ includes workspace/"]),
    ("an include of a name that is no folder is not an edge",
     {"table/t.cpp": ["gtest", "support"], "app/f.cpp": ["table"]},
     []),
]


def build(root: Path, files):
    for name, targets in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        lines = [f'#include "{t}/x.h"' for t in targets]
        path.write_text("\n".join(lines) + "\n", encoding="utf-8")


def main():
    failures = 0
    for title, files, expected in CASES:
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            build(root, files)
            found = check_layers.faults(root)
        ok = len(found) == len(expected) and all(
            any(line.startswith(start) for line in found) for start in expected)
        if not ok:
            failures += 1
            print(f"FAIL {title}: expected {expected}, found {found}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
