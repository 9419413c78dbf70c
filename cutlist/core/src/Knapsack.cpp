#include "Knapsack.h"

#include <algorithm>

namespace cutlist {

std::vector<int> bestCombination(const std::vector<KnapsackOption>& options, int capacity) {
    std::vector<int> times(options.size(), 0);
    if (capacity <= 0) {
        return times;
    }
    // Each option split into lots of 1, 2, 4, ... copies, so that every count
    // up to maxTimes is a sum of lots: a plain 0/1 knapsack over the lots.
    struct Lot {
        std::size_t option;
        int copies;
        int size;
        double value;
    };
    // Kept from call to call: the packer makes a great many small ones.
    thread_local std::vector<Lot> lots;
    lots.clear();
    for (std::size_t i = 0; i < options.size(); ++i) {
        const KnapsackOption& o = options[i];
        int left = std::min(o.maxTimes, capacity / std::max(o.size, 1));
        for (int lot = 1; left > 0; lot *= 2) {
            const int copies = std::min(lot, left);
            lots.push_back({i, copies, copies * o.size, copies * o.value});
            left -= copies;
        }
    }
    // The states worth keeping: sorted by size, each worth more than every
    // smaller one. With the large sizes of parts there are few of them.
    struct State {
        int size;
        double value;
        int parent;  // index into states, -1 for the empty one
        int lot;
    };
    thread_local std::vector<State> states;
    thread_local std::vector<int> frontier;
    thread_local std::vector<int> next;
    states.assign(1, State{0, 0, -1, -1});
    frontier.assign(1, 0);
    for (std::size_t l = 0; l < lots.size(); ++l) {
        const Lot& lot = lots[l];
        next.clear();
        double best = -1;
        std::size_t i = 0;  // the frontier without the lot
        std::size_t j = 0;  // the frontier with it
        auto keep = [&](int index) {
            if (states[static_cast<std::size_t>(index)].value > best + 1e-9) {
                best = states[static_cast<std::size_t>(index)].value;
                next.push_back(index);
            }
        };
        while (i < frontier.size() || j < frontier.size()) {
            const State* with = nullptr;
            if (j < frontier.size()) {
                with = &states[static_cast<std::size_t>(frontier[j])];
                if (with->size + lot.size > capacity) {
                    j = frontier.size();
                    with = nullptr;
                }
            }
            const State* without =
                i < frontier.size() ? &states[static_cast<std::size_t>(frontier[i])] : nullptr;
            if (!with && !without) {
                break;
            }
            if (with && (!without || with->size + lot.size < without->size)) {
                const State added{with->size + lot.size, with->value + lot.value, frontier[j],
                                  static_cast<int>(l)};
                ++j;
                if (added.value > best + 1e-9) {
                    states.push_back(added);
                    keep(static_cast<int>(states.size() - 1));
                }
            } else {
                keep(frontier[i]);
                ++i;
            }
        }
        frontier.swap(next);
    }
    for (int s = frontier.back(); states[static_cast<std::size_t>(s)].parent >= 0;
         s = states[static_cast<std::size_t>(s)].parent) {
        const Lot& lot = lots[static_cast<std::size_t>(states[static_cast<std::size_t>(s)].lot)];
        times[lot.option] += lot.copies;
    }
    return times;
}

}  // namespace cutlist
