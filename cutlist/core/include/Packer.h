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

// How hard pack() works. The defaults give the same plan for the same input
// every time, on any number of threads.
struct PackOptions {
    // Search for up to so many seconds and give the best plan found; 0 stops
    // on fixed effort limits instead, which bound the time on every input.
    double timeLimit = 0;
    // The threads to work on; 0 for one per core.
    int threads = 0;
    // Prove a lower bound on each board's sheets by the linear program over
    // all cutting patterns of one sheet (BoardPlan::lpBound). Without it the
    // bound is the area's.
    bool bound = false;
    // Called from the calling thread when a board's plan is done, with the
    // sheets of the boards done so far and their bound.
    std::function<void(int sheets, int bound)> boardDone;
};

// Bad settings or a bad part; the text says which value.
class PackError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Lays the parts out on stock sheets, board by board, by guillotine cuts
// with at most settings.stages stages, the kerf between neighbours and the
// trim on every edge. With settings.stock, each board is cut from its rows
// of the stock: the pieces of limited quantity first, each filled in turn,
// never more of them than there are, then the unlimited sizes; without it,
// from unlimited sheets of settings.sheetFor. A part with grain is never
// turned; a part that fits no sheet of its board in either orientation, or
// has no stock left, is listed in unplaced, once per copy. The same input
// always gives the same plan. Returns nothing when progress asked to stop.
// Throws PackError for bad settings or parts.
[[nodiscard]] std::optional<Plan> pack(const std::vector<Part>& parts, const Settings& settings,
                                       const Progress& progress = {});
[[nodiscard]] std::optional<Plan> pack(const std::vector<Part>& parts, const Settings& settings,
                                       const PackOptions& options, const Progress& progress = {});

// The least number of sheets the parts of one board could fill: their area
// over the trimmed sheet's area.
[[nodiscard]] double areaBound(const std::vector<Part>& parts, const Board& board,
                               const Settings& settings);

}  // namespace cutlist
