#pragma once

#include "CutInput.h"

#include <string>
#include <vector>

// Cut lists as a furniture maker would bring them: the 18 mm carcase, shelf
// and door parts of a fitted kitchen and of a set of wardrobes.
struct CutListCase {
    std::string name;
    std::vector<cutlist::Part> parts;
};

[[nodiscard]] CutListCase kitchenList();
[[nodiscard]] CutListCase wardrobeList();
// The same list with every quantity times n.
[[nodiscard]] CutListCase timesOver(const CutListCase& list, int n);
