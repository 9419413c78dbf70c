#pragma once

#include "CoverLp.h"
#include "PatternPricer.h"
#include "SheetFiller.h"
#include "SheetLayout.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace cutlist {

// Where the pattern sheets end and the sheet-by-sheet packing takes over.
struct PatternStart {
    std::vector<SheetLayout> sheets;
    // The copies of each kind not on the sheets.
    std::vector<int> rest;
};

// Chooses whole sheets for lists with few sizes in large numbers: a linear
// program over cutting patterns says how many sheets of each pattern to cut,
// the patterns found one by one by filling a sheet with the parts valued at
// what the program would pay for them. The sheets it says to cut whole are
// fixed, the program solved again for the parts left, and so on until few
// sheets are left to the sheet-by-sheet packing. Deterministic: the work
// done depends on the input only.
class PatternPlanner {
public:
    // frames: the sheet's frames the first cut allows.
    PatternPlanner(const std::vector<PartKind>& kinds, std::vector<const SheetFiller*> frames,
                   int stages);

    // The points at which to hand over, fewest pattern sheets first. seeds
    // are layouts that together hold every part, to start from. Gives up,
    // with the points found so far, soon after cancel is set.
    [[nodiscard]] std::vector<PatternStart> plan(const std::vector<int>& demand,
                                                 const std::vector<SheetLayout>& seeds,
                                                 const std::atomic<bool>& cancel) const;

private:
    struct Column {
        SheetLayout layout;
        std::vector<int> copies;
    };

    void addColumn(CoverLp& lp, std::vector<Column>& pool, SheetLayout layout,
                   std::vector<int> copies) const;
    // Adds patterns worth more than a sheet at the program's prices until
    // there are none or the budget is spent; false when the program failed.
    bool generate(CoverLp& lp, std::vector<Column>& pool, const std::vector<int>& demand,
                  int& budget, const std::atomic<bool>& cancel) const;

    // Whether to offer a column: the copies it cuts of what is asked, what
    // they are worth.
    void offer(CoverLp& lp, std::vector<Column>& pool, const SheetLayout& layout,
               const std::vector<int>& demand, const std::vector<double>& price) const;

    std::vector<const SheetFiller*> mFrames;
    // For three stages or more: the best layouts by dynamic programming.
    std::vector<PatternPricer> mPricers;
    std::uint64_t mStartWork = 0;
    mutable std::uint64_t mPricerWork = 0;
};

// The layout with only the parts counts still holds, taken from counts; rows
// and strips left empty are dropped, the rest closed up.
[[nodiscard]] SheetLayout keepOnly(const SheetLayout& layout, std::vector<int>& counts,
                                   double kerf);

// How many copies of each kind a layout holds.
[[nodiscard]] std::vector<int> copiesOf(const SheetLayout& layout, std::size_t kinds);

}  // namespace cutlist
