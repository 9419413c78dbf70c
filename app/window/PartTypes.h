#pragma once

#include <QString>

#include <vector>

#include "ChosenRows.h"

namespace dataset {
class Table;
}  // namespace dataset

// Gives the rows this part type through the table, row by row as the user
// would: the cursor goes to the row, Tip is assigned and the row posted, so
// that the type's change handler writes it into the drawing.
void assignPartType(dataset::Table& spec, const std::vector<ChosenRow>& rows, const QString& type);
