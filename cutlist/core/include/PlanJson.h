#pragma once

#include "CutPlan.h"

#include <string>

namespace cutlist {

// The plan as JSON for other programs:
// {"sheets": [{"material", "thickness", "length", "width",
//              "parts": [{"label", "x", "y", "length", "width", "turned"}],
//              "cuts": [{"x1", "y1", "x2", "y2"}]}],
//  "unplaced": [{"label", "length", "width"}]}
// Whole millimetres are written as integers.
[[nodiscard]] std::string planToJson(const Plan& plan);

}  // namespace cutlist
