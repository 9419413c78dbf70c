#pragma once

#include "CutInput.h"
#include "SheetFiller.h"
#include "SheetLayout.h"

#include <vector>

namespace cutlist {

// A lower bound on the sheets that the parts of one board need, all of which
// fit the trimmed sheet: the linear program over every three-stage cutting
// pattern of one sheet, each part asked for as often as counted, solved by
// adding patterns one by one. Each pattern comes from an exact search for
// the most valuable sheet at the program's prices (ExactPricer), so that the
// prices prove the bound even when the work stops early: the program's value
// divided by the best pattern's worth (Farley). Patterns of the first cut's
// frames only. seeds are layouts that may start the program; the work stops
// once the bound reaches target sheets. Returns 0 where there is nothing to
// bound.
[[nodiscard]] double lpBound(const std::vector<PartKind>& kinds, const SheetGeometry& geometry,
                             FirstCut firstCut, const std::vector<SheetLayout>& seeds, int target);

}  // namespace cutlist
