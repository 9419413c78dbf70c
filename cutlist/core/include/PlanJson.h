#pragma once

#include "CutPlan.h"

#include <string>

namespace cutlist {

// The plan as JSON for other programs:
// {"sheets": [{"material", "thickness", "length", "width",
//              "parts": [{"label", "x", "y", "length", "width", "turned"}],
//              "cuts": [{"x1", "y1", "x2", "y2"}]}],
//  "boards": [{"material", "thickness", "sheets", "parts_percent", "use_percent"}],
//  "unplaced": [{"label", "length", "width"}]}
// Whole millimetres are written as integers. parts_percent is the parts' share
// of the board's sheets; use_percent their share once the offcut kept on the
// last sheet is set aside (both 0 to 100, to a hundredth).
[[nodiscard]] std::string planToJson(const Plan& plan);

}  // namespace cutlist
