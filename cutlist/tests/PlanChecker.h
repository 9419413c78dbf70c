#pragma once

#include "CutInput.h"
#include "CutPlan.h"

#include <string>
#include <vector>

namespace cutlist::test {

// Everything wrong with a plan for these parts and settings, one sentence
// each: a copy placed twice or lost, a part outside the trimmed sheet, parts
// overlapping or closer than a kerf, a layout that needs more guillotine
// stages than allowed, a grain part turned, a part reported unplaced that
// fits a sheet left in the stock, cuts through parts, figures that do not add
// up, a sheet not the size of its stock row, a stock row used more often than
// it holds, an offcut smaller than the keep size or over a part, a saw order
// not numbered 1..n, a cut that splits a piece at a lower stage than the cut
// that made it or misses the piece it should go across. Parts are placed at
// their cut size.
[[nodiscard]] std::vector<std::string> planFaults(const std::vector<Part>& parts,
                                                  const Settings& settings, const Plan& plan);

}  // namespace cutlist::test
