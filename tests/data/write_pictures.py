#!/usr/bin/env python3
"""Writes a GIF, a TIFF and a WebP with Pillow into the folder given.

Each is 6 x 4 pixels, transparent but for one red pixel at (1, 1). The GIF
has a second frame, all blue, that a reader of the first frame must not show.
"""
import os
import sys

from PIL import Image

folder = sys.argv[1]
first = Image.new("RGBA", (6, 4), (0, 0, 0, 0))
first.putpixel((1, 1), (255, 0, 0, 255))
second = Image.new("RGBA", (6, 4), (0, 0, 255, 255))
first.save(os.path.join(folder, "a.gif"), save_all=True, append_images=[second])
first.save(os.path.join(folder, "a.tiff"))
first.save(os.path.join(folder, "a.webp"), lossless=True)
