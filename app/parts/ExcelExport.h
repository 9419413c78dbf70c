#pragma once

#include <QString>

#include <functional>

namespace dataset {
class Query;
class Table;
}  // namespace dataset

namespace spreadsheet {
class Factory;
}  // namespace spreadsheet

// The two spreadsheet exports of the parts list. Both start a new spreadsheet
// application, make it visible, add a workbook of one worksheet and write the
// header "X", "Y", "Amount", "Name" in row 1 and the parts from row 2: X and Y
// as whole numbers, the amount as a 32-bit number, the caption as text (a
// caption such as "007" stays as typed). Nothing is caught: a failure ends the export and reaches
// the caller, and the workbook keeps what was written up to then.

// "Export all records": one row per group of the grouping query (equal X, Y
// and Name, amounts summed), which is closed and reopened first so that it
// sees the table as it is now, and closed at the end. The cursor of `spec`
// does not move.
void exportAllRecords(dataset::Table& spec, dataset::Query& specGroup,
                      spreadsheet::Factory& spreadsheets);

// "Export current records": walks the real cursor of `spec` over every record
// (the scroll notifications fire for each) and writes the record at position
// i to row i + 2 when isCurrentSelected() says the current record is selected
// in the grid, so that unselected records leave empty rows.
void exportSelectedRecords(dataset::Table& spec, const std::function<bool()>& isCurrentSelected,
                           spreadsheet::Factory& spreadsheets);

// A length as the export writes it: rounded to the nearest whole number, a
// half to the even neighbour (600.5 gives 600, 601.5 gives 602).
[[nodiscard]] double wholeLength(double value);
