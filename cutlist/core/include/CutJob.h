#pragma once

#include "CutInput.h"
#include "CutPlan.h"

#include <cstddef>
#include <vector>

namespace cutlist {

// A plan together with what it was made from: the writers need the parts'
// finished sizes, edges and the settings' bands and prices beside the sheets.
struct CutJob {
    // As given to pack(); a placement's part indexes them.
    std::vector<Part> parts;
    Settings settings;
    Plan plan;
    // Per metre of saw cut, for the estimate; 0 when not priced.
    double cutPrice = 0;

    // The row of a placement, or null for a plan given without its parts.
    [[nodiscard]] const Part* part(std::size_t index) const {
        return index < parts.size() ? &parts[index] : nullptr;
    }
    // Whether any part names a band on an edge.
    [[nodiscard]] bool banded() const;
};

}  // namespace cutlist
