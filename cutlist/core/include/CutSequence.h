#pragma once

#include "CutPlan.h"

#include <vector>

namespace cutlist {

// One cut as the sawyer makes it.
struct SawCut {
    // Its number on the sheet, from 1.
    int n = 0;
    // 0 for the trim, then the guillotine stage.
    int stage = 0;
    Cut cut;
    // The piece of board it splits, and whether it goes right across that
    // piece. A cut that crosses no piece (a fault of the plan) has an empty
    // piece.
    Rect piece;
    bool crossesPiece = false;
    // Whether the cut runs along y, at a fixed x.
    bool acrossLength = false;
    // The size the cut takes off the piece's start: from the piece's lower
    // edge to the near side of the kerf, as the fence is set.
    double position = 0;
    // The index in the sequence of the cut that made the piece, or -1 for
    // the whole sheet.
    int parent = -1;
};

// The sheet's cuts in the order the saw makes them: the trim first, then the
// first-stage cuts across the whole sheet, then strip by strip its
// second-stage cuts, its third-stage cuts and the cuts freeing single parts.
[[nodiscard]] std::vector<SawCut> sawOrder(const Sheet& sheet, double kerf);

}  // namespace cutlist
