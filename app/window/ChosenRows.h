#pragma once

#include <QString>

#include <QtGlobal>

#include <vector>

namespace dataset {
class Table;
}  // namespace dataset

namespace dbgrid {
class SelectedRows;
}  // namespace dbgrid

// A row a command for the chosen parts acts on: its identity in the table and
// the handle of its entity in the drawing (empty for a row typed in by hand).
struct ChosenRow {
    qint64 row = 0;
    QString handle;
};

// The selected rows in table order, or the current row when none is
// selected; read without moving the cursor. Throws "Cannot perform this
// operation on a closed dataset" before the first scan.
[[nodiscard]] std::vector<ChosenRow> chosenRows(const dataset::Table& spec,
                                                const dbgrid::SelectedRows& selection);
