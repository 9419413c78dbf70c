#pragma once

#include "CutJob.h"

#include <string>
#include <vector>

namespace cutlist {

// What the materials of a plan cost: an estimate, not a quote. Whole sheets
// are counted, whatever part of them the plan uses; a piece of stock without
// a price (an offcut, say) costs nothing.
struct Estimate {
    struct BoardCost {
        Board board;
        int sheets = 0;
        double cost = 0;
    };
    struct BandCost {
        std::string name;
        double metres = 0;
        double cost = 0;
    };
    std::vector<BoardCost> boards;
    std::vector<BandCost> bands;
    double cutMetres = 0;
    double cutCost = 0;
    double total = 0;
};

// Whether the job sets any price: of a stock item, a band or the cut.
[[nodiscard]] bool hasPrices(const CutJob& job);

[[nodiscard]] Estimate estimate(const CutJob& job);

}  // namespace cutlist
