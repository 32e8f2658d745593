#!/usr/bin/env python3
"""Writes a PNG of one colour, by the format's own rules, to test decoders.

Usage: write_png.py OUT WIDTH HEIGHT COLOUR_TYPE BIT_DEPTH INTERLACE

COLOUR_TYPE is 2 (RGB) or 6 (RGBA), BIT_DEPTH 8 or 16, INTERLACE 0 or 1
(Adam7). Every pixel is the same light orange, half opaque where there is
alpha, so that the file stays small however large the picture is.
"""
import struct
import sys
import zlib

out, width, height, colour_type, depth, interlace = sys.argv[1], *map(int, sys.argv[2:7])
channels = 4 if colour_type == 6 else 3
sample = [250, 180, 90, 128][:channels]
if depth == 16:
    pixel = b"".join(struct.pack(">H", v * 257) for v in sample)
else:
    pixel = bytes(sample)

# Adam7: start column and row, column and row steps of each pass.
passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
          (0, 1, 1, 2)] if interlace else [(0, 0, 1, 1)]
compressor = zlib.compressobj(6)
data = bytearray()
for x0, y0, dx, dy in passes:
    cols = (width - x0 + dx - 1) // dx if width > x0 else 0
    rows = (height - y0 + dy - 1) // dy if height > y0 else 0
    if cols == 0 or rows == 0:
        continue
    row = b"\0" + pixel * cols
    for _ in range(rows):
        data += compressor.compress(row)
data += compressor.flush()


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(
        ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
with open(out, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", bytes(data)) +
            chunk(b"IEND", b""))
