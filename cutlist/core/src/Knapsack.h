#pragma once

#include <vector>

namespace cutlist {

// Something that can go into a length of stock some number of times.
struct KnapsackOption {
    int size = 1;  // whole units, at least 1
    double value = 0;
    int maxTimes = 1;
};

// How often to take each option so that the sizes fit capacity and the value
// is greatest. Exact, by dynamic programming over the capacity in whole
// units.
[[nodiscard]] std::vector<int> bestCombination(const std::vector<KnapsackOption>& options,
                                               int capacity);

}  // namespace cutlist
