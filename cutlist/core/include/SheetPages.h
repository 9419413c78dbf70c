#pragma once

#include "CutPlan.h"

#include <cstddef>
#include <vector>

namespace cutlist {

// One page of a drawn plan: a sheet and how many sheets of its board are cut
// exactly like it.
struct SheetPage {
    std::size_t board = 0;  // index into Plan::boards
    std::size_t sheet = 0;  // index of the first such sheet
    int count = 1;
};

// The pages of a plan, board by board, each group of identical sheets shown
// once, in the order of its first sheet.
[[nodiscard]] std::vector<SheetPage> sheetPages(const Plan& plan);

// Whether two sheets are cut alike: the same parts in the same places.
[[nodiscard]] bool sameLayout(const Sheet& a, const Sheet& b);

}  // namespace cutlist
