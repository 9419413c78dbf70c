#include "LpBound.h"

#include "CoverLp.h"
#include "ExactPricer.h"
#include "PatternPlanner.h"
#include "PatternPricer.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace cutlist {

namespace {

// A pattern is worth adding when it is worth more than a sheet by this.
constexpr double kGain = 1e-9;
// The rounds of pricing, so that the time stays bounded on any list.
constexpr int kRounds = 400;
// The pricing's cells (ExactPricer::work) in all, likewise.
constexpr double kWork = 5e8;

struct Frame {
    ExactPricer exact;
    PatternPricer rounded;  // layouts that always fit, where the exact one is in coarse units
};

}  // namespace

double lpBound(const std::vector<PartKind>& kinds, const SheetGeometry& geometry, FirstCut firstCut,
               const std::vector<SheetLayout>& seeds, int target) {
    const std::size_t n = kinds.size();
    if (n == 0) {
        return 0;
    }
    std::vector<int> demand;
    for (const PartKind& kind : kinds) {
        demand.push_back(kind.count);
    }
    const double length = geometry.length - 2 * geometry.trim;
    const double width = geometry.width - 2 * geometry.trim;
    std::vector<Frame> frames;
    // Strips side by side along the length are split off by cuts along the
    // width.
    if (firstCut != FirstCut::Length) {
        frames.push_back({ExactPricer(kinds, demand, length, width, geometry.kerf, true),
                          PatternPricer(kinds, length, width, geometry.kerf, true)});
    }
    if (firstCut != FirstCut::Width) {
        frames.push_back({ExactPricer(kinds, demand, width, length, geometry.kerf, false),
                          PatternPricer(kinds, width, length, geometry.kerf, false)});
    }

    CoverLp lp(n);
    lp.setDemand(demand);
    std::set<std::vector<int>> known;
    // A pattern may cut more copies of a kind than asked: the program's
    // value is the same as over patterns that do not, and the exact pricing
    // finds the best of all.
    auto add = [&](std::vector<int> copies) {
        const bool any = std::any_of(copies.begin(), copies.end(), [](int c) { return c > 0; });
        if (any && known.insert(copies).second) {
            lp.addColumn(copies);
            return true;
        }
        return false;
    };
    // One part per sheet always covers the demand; the seeds start nearer.
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<int> single(n, 0);
        single[i] = 1;
        (void)add(single);
    }
    for (const SheetLayout& seed : seeds) {
        (void)add(copiesOf(seed, n));
    }

    double best = 0;
    double work = 0;
    for (int round = 0; round < kRounds && work < kWork; ++round) {
        if (!lp.solve()) {
            break;
        }
        std::vector<double> price = lp.duals();
        double dual = 0;
        for (std::size_t i = 0; i < n; ++i) {
            price[i] = std::max(price[i], 0.0);
            dual += price[i] * demand[i];
        }
        double worth = 0;
        std::vector<ExactPricer::Result> found;
        for (const Frame& frame : frames) {
            found.push_back(frame.exact.best(price));
            work += frame.exact.work();
            worth = std::max(worth, found.back().upper);
        }
        // No sheet is worth more than worth at these prices, so the prices
        // divided by it are those of the whole program: their sum bounds it.
        best = std::max(best, dual / std::max(worth, 1.0));
        if (worth <= 1 + kGain || std::ceil(best - 1e-6) >= target ||
            std::ceil(best - 1e-6) >= std::ceil(lp.objective() - 1e-6)) {
            break;
        }
        bool added = false;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            SheetLayout layout = found[f].layout;
            if (!found[f].fits) {
                layout = frames[f].rounded.best(price);
            }
            std::vector<int> copies = copiesOf(layout, n);
            double value = 0;
            for (std::size_t i = 0; i < n; ++i) {
                value += copies[i] * price[i];
            }
            if (value > 1 + kGain) {
                added = add(std::move(copies)) || added;
            }
        }
        if (!added) {
            break;
        }
    }
    return best;
}

}  // namespace cutlist
