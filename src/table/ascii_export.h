#pragma once

class StringGrid;

// Staging the data table for the ASCII export: the rows that hold points,
// with or without the header row and the number column, go into a plain
// grid (no fixed cells, no cell properties, every cell left-aligned) that
// StringGrid::SaveToASCII then writes as aligned text.
namespace AsciiExport {

// Clears `staging` and fills it from `dataGrid`, whose first `pointCount`
// rows below the header hold points.
//   withHeaders: as many columns as the data table and pointCount + 1 rows;
//     every cell (c, r) for r from 0 to pointCount, header row and number
//     column included.
//   otherwise: one column fewer and pointCount rows, cell (c + 1, r + 1) of
//     the table at (c, r); with no points one empty row stays, since a grid
//     has at least one row.
void stage(const StringGrid& dataGrid, int pointCount, bool withHeaders, StringGrid& staging);

}  // namespace AsciiExport
