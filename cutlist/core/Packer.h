#pragma once

#include "CutInput.h"
#include "CutPlan.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace cutlist {

// Called now and then while a plan is made, with the work done so far out of
// the whole. Returning false stops the work.
using Progress = std::function<bool(int done, int total)>;

// Bad settings or a bad part; the text says which value.
class PackError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Lays the parts out on stock sheets, board by board, by guillotine cuts
// with at most settings.stages stages, the kerf between neighbours and the
// trim on every edge. A part with grain is never turned; a part that fits
// its sheet in neither orientation is listed in unplaced, once per copy. The
// same input always gives the same plan. Returns nothing when progress asked
// to stop. Throws PackError for bad settings or parts.
[[nodiscard]] std::optional<Plan> pack(const std::vector<Part>& parts, const Settings& settings,
                                       const Progress& progress = {});

// The least number of sheets the parts of one board could fill: their area
// over the trimmed sheet's area.
[[nodiscard]] double areaBound(const std::vector<Part>& parts, const Board& board,
                               const Settings& settings);

}  // namespace cutlist
