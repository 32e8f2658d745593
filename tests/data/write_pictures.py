#!/usr/bin/env python3
"""Writes a GIF, a TIFF and a WebP with Pillow into the folder given.

Each is 6 x 4 pixels, transparent but for one red pixel at (1, 1). The GIF
has a second frame, all blue, that a reader of the first frame must not show.

With "large" after the folder it writes big.tiff and big.webp instead:
6000 x 5800 pixels (more than 128 MiB once decoded in 32 bits), grey with
a red pixel at (1, 1), compressed to a few kilobytes.
"""
import os
import sys

from PIL import Image

folder = sys.argv[1]
if len(sys.argv) > 2 and sys.argv[2] == "large":
    big = Image.new("RGB", (6000, 5800), (200, 200, 200))
    big.putpixel((1, 1), (255, 0, 0))
    big.save(os.path.join(folder, "big.tiff"), compression="tiff_lzw")
    big.save(os.path.join(folder, "big.webp"), lossless=True)
    sys.exit(0)
first = Image.new("RGBA", (6, 4), (0, 0, 0, 0))
first.putpixel((1, 1), (255, 0, 0, 255))
second = Image.new("RGBA", (6, 4), (0, 0, 255, 255))
first.save(os.path.join(folder, "a.gif"), save_all=True, append_images=[second])
first.save(os.path.join(folder, "a.tiff"))
first.save(os.path.join(folder, "a.webp"), lossless=True)
