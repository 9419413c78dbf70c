#pragma once

#include "CutJob.h"
#include "CutPlan.h"

#include <string>

namespace cutlist {

// The plan as JSON for other programs:
// {"sheets": [{"material", "thickness", "length", "width",
//              "parts": [{"label", "x", "y", "length", "width", "turned"}],
//              "cuts": [{"n", "stage", "x1", "y1", "x2", "y2", "length"}]}],
//  "boards": [{"material", "thickness", "sheets", "parts_percent", "use_percent"}],
//  "unplaced": [{"label", "length", "width"}]}
// Whole millimetres are written as integers. parts_percent is the parts' share
// of the board's sheets; use_percent their share once the offcut kept on the
// last sheet is set aside (both 0 to 100, to a hundredth).
// The cuts are in the saw's order, numbered per sheet. With parts that name
// bands, each placed part adds "finish_length", "finish_width" and "edges",
// and the top level "bands": [{"name", "thickness", "length"}]; with prices,
// the top level adds "estimate"; sheets of a rack say their "stock" row, and
// kept pieces are listed under "offcuts".
[[nodiscard]] std::string planToJson(const CutJob& job);
// A plan without its parts: no bands and no prices.
[[nodiscard]] std::string planToJson(const Plan& plan);

}  // namespace cutlist
