#!/usr/bin/env python3
"""Decodes pictures with Pillow and writes their pixels to stdout as 8-bit RGBA.

For each file named, in turn: its width and height as text on one line, then
its pixels row by row, four bytes each. Pillow has PNG and GIF decoders of its
own, so the pixels come from a decoder other than the program's. Sixteen-bit
grey, which Pillow keeps as 16-bit integers, is scaled to 8 bits here.
"""
import sys

from PIL import Image

for path in sys.argv[1:]:
    im = Image.open(path)
    im.load()
    if im.mode in ("I;16", "I;16B", "I;16L", "I"):
        grey = [min(255, (v * 255 + 32767) // 65535) for v in im.getdata()]
        data = bytes(b for g in grey for b in (g, g, g, 255))
    else:
        data = im.convert("RGBA").tobytes()
    sys.stdout.buffer.write(b"%d %d\n" % im.size)
    sys.stdout.buffer.write(data)
