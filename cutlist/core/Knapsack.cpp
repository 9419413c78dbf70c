#include "Knapsack.h"

#include <algorithm>

namespace cutlist {

std::vector<int> bestCombination(const std::vector<KnapsackOption>& options, int capacity) {
    std::vector<int> times(options.size(), 0);
    if (capacity <= 0)
        return times;
    // Each option split into lots of 1, 2, 4, ... copies, so that every count
    // up to maxTimes is a sum of lots: a plain 0/1 knapsack over the lots.
    struct Lot {
        std::size_t option;
        int copies;
        int size;
        double value;
    };
    std::vector<Lot> lots;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const KnapsackOption& o = options[i];
        int left = std::min(o.maxTimes, capacity / std::max(o.size, 1));
        for (int lot = 1; left > 0; lot *= 2) {
            const int copies = std::min(lot, left);
            lots.push_back({i, copies, copies * o.size, copies * o.value});
            left -= copies;
        }
    }
    const auto width = static_cast<std::size_t>(capacity) + 1;
    std::vector<double> best(width, 0);
    std::vector<char> taken(lots.size() * width, 0);
    for (std::size_t l = 0; l < lots.size(); ++l) {
        const Lot& lot = lots[l];
        for (int c = capacity; c >= lot.size; --c) {
            const double with = best[static_cast<std::size_t>(c - lot.size)] + lot.value;
            if (with > best[static_cast<std::size_t>(c)] + 1e-9) {
                best[static_cast<std::size_t>(c)] = with;
                taken[l * width + static_cast<std::size_t>(c)] = 1;
            }
        }
    }
    int c = capacity;
    for (std::size_t l = lots.size(); l-- > 0;) {
        if (taken[l * width + static_cast<std::size_t>(c)]) {
            times[lots[l].option] += lots[l].copies;
            c -= lots[l].size;
        }
    }
    return times;
}

}  // namespace cutlist
