"""Prints the streams that olefile reads from a compound file, as JSON.

    python3 read_ole.py FILE

{"streams": {name: hex of its bytes}} for every stream below the root.
"""
import json
import sys

import olefile

ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
streams = {}
for path in ole.listdir(streams=True, storages=False):
    name = "/".join(path)
    streams[name] = ole.openstream(path).read().hex()
json.dump({"streams": streams}, sys.stdout)
