#pragma once

#include <QString>

struct CutList;

// Writes the cut list as a workbook for the saw: one sheet per board (named
// after its material and thickness), each with the header Length, Width, Qty,
// Name, Type, Grain frozen above the parts. Lengths and widths are numbers,
// Grain is 1 or 0. Parts that have no board yet follow on a sheet "Without
// thickness" of their own, so that the workbook holds every part; a table
// without parts gives that sheet with its header only. Throws
// spreadsheet::Error.
void writeCutListWorkbook(const CutList& list, const QString& path);

// The sheet's name of a board, e.g. "ЛДСП 18 mm".
[[nodiscard]] QString boardCaption(const QString& material, double thickness);
