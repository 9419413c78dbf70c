/*
 * Collects the rows a command acts on, each paired with its entity handle read from the table's
 * handle column. The rows come from the grid's selection or, when nothing is selected, from the
 * current row.
 */
#include "ChosenRows.h"

#include <stdexcept>

#include "PartStore.h"
#include "SelectedRows.h"
#include "Table.h"

std::vector<ChosenRow> chosenRows(const dataset::Table& spec,
                                  const dbgrid::SelectedRows& selection) {
    if (!spec.isActive()) {
        throw std::runtime_error("Cannot perform this operation on a closed dataset");
    }
    int handleField = -1;
    for (std::size_t i = 0; i < spec.fieldDefs().size(); ++i) {
        if (spec.fieldDefs()[i].name == specfield::kHandle) {
            handleField = static_cast<int>(i);
        }
    }
    std::vector<ChosenRow> rows;
    // A row without a bookmark or table position is skipped, so with nothing selected and no
    // current row the list comes back empty.
    const auto take = [&](dataset::Bookmark row, int at) {
        if (row != dataset::kNoBookmark && at >= 0) {
            rows.push_back({row, spec.displayValue(at, handleField).toString()});
        }
    };
    if (selection.count() == 0) {
        take(spec.bookmark(), spec.currentRow());
    }
    for (int i = 0; i < selection.count(); ++i) {
        take(selection.at(i), spec.indexOfBookmark(selection.at(i)));
    }
    return rows;
}
