/*
 * Writes a part type into each chosen row still in the table, moving the cursor to it, editing and
 * posting one row at a time.
 */
#include "PartTypes.h"

#include "PartStore.h"
#include "Table.h"

void assignPartType(dataset::Table& spec, const std::vector<ChosenRow>& rows, const QString& type) {
    for (const ChosenRow& row : rows) {
        if (!spec.bookmarkValid(row.row)) {
            continue;
        }
        spec.gotoBookmark(row.row);
        spec.edit();
        spec.fieldByName(specfield::kTip).setValue(type);
        spec.post();
    }
}
