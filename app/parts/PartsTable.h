#pragma once

#include <vector>

#include "Field.h"

// The parts table "spec" of the program: its eight fields in order.
[[nodiscard]] std::vector<dataset::FieldDef> specFieldDefs();
