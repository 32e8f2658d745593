#!/usr/bin/env python3
"""Reads a CSV file with Python's csv module and prints what it holds as JSON.

The file is decoded as strict UTF-8 and a byte-order mark is reported, so that
a test sees exactly what a script reading the export would see.
"""
import csv
import io
import json
import sys

with open(sys.argv[1], "rb") as f:
    raw = f.read()
text = raw.decode("utf-8")
rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
print(json.dumps({
    "bom": text.startswith("\ufeff"),
    "rows": rows,
    "crlf_only": raw.count(b"\n") == raw.count(b"\r\n"),
}))
