"""Prints what xlrd reads from an .xls file, as JSON on standard output.

    python3 read_xls.py FILE

{"log": text xlrd logged (warnings), "sheets": [{"name", "nrows", "ncols",
"cells": [[[type, value], ...] per row], "bold": [[weight >= 700, ...] per row]}]}
with type one of "empty", "text", "number", "other".
"""
import io
import json
import sys

import xlrd

TYPES = {
    xlrd.XL_CELL_EMPTY: "empty",
    xlrd.XL_CELL_BLANK: "empty",
    xlrd.XL_CELL_TEXT: "text",
    xlrd.XL_CELL_NUMBER: "number",
}

log = io.StringIO()
book = xlrd.open_workbook(sys.argv[1], logfile=log, formatting_info=True)
sheets = []
for sheet in book.sheets():
    cells, bold = [], []
    for r in range(sheet.nrows):
        row, row_bold = [], []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            row.append([TYPES.get(cell.ctype, "other"), cell.value])
            font = book.font_list[book.xf_list[cell.xf_index].font_index]
            row_bold.append(font.weight >= 700)
        cells.append(row)
        bold.append(row_bold)
    sheets.append({"name": sheet.name, "nrows": sheet.nrows, "ncols": sheet.ncols,
                   "cells": cells, "bold": bold})
json.dump({"log": log.getvalue(), "sheets": sheets}, sys.stdout)
