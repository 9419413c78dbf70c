#pragma once

#include <QString>

struct CutList;
struct CuttingSettings;

// Writes the cut list as a workbook for the saw: one sheet per board (named
// after its material and thickness), each with the header Length, Width, Qty,
// Name, Type, Grain, L1, L2, W1, W2, Cut length, Cut width frozen above the
// parts. Lengths and widths are numbers (the finished size, and the size the
// saw cuts with the bands and their allowance off), Grain is 1 or 0, an edge
// holds its band's name. A sheet "Bands" follows with the metres of each band
// the parts use, and the cost where the band has a price. Parts that have no
// board yet follow on a sheet "Without thickness" of their own, so that the
// workbook holds every part; a table without parts gives that sheet with its
// header only. Throws spreadsheet::Error.
void writeCutListWorkbook(const CutList& list, const CuttingSettings& settings,
                          const QString& path);

// The sheet's name of a board, e.g. "ЛДСП 18 mm".
[[nodiscard]] QString boardCaption(const QString& material, double thickness);
