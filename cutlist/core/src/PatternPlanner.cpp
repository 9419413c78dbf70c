#include "PatternPlanner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace cutlist {

namespace {

constexpr double kEps = 1e-9;
// A pattern is worth adding when it saves at least this share of a sheet.
constexpr double kGain = 1e-6;
// Patterns found together gaining less than kStallGain sheets end the search.
constexpr std::size_t kStall = 30;
constexpr double kStallGain = 0.01;
// How near a whole number of sheets counts as that number.
constexpr double kWhole = 1e-6;
// Patterns tried in all, so that the time stays bounded on any list.
constexpr int kBudget = 1500;
// The rows' work (SheetFiller::work) and the pricers' cells the patterns may
// take together, so that lists of many sizes stay quick.
constexpr std::uint64_t kWork = 20'000'000;
// The rounds of fixing sheets and solving again.
constexpr int kSteps = 200;
// With fewer sheets than this left, each step is a point to hand the parts
// left over to the sheet-by-sheet packing.
constexpr double kHandOver = 12;
// With fewer than this left, the fixing stops.
constexpr double kLeaveTo = 3.5;

bool none(const std::vector<int>& counts) {
    return std::all_of(counts.begin(), counts.end(), [](int c) { return c == 0; });
}

}  // namespace

std::vector<int> copiesOf(const SheetLayout& layout, std::size_t kinds) {
    std::vector<int> copies(kinds, 0);
    for (const LayoutStrip& strip : layout.strips) {
        for (const LayoutRow& row : strip.rows) {
            for (const LayoutItem& item : row.items) {
                ++copies[static_cast<std::size_t>(item.kind)];
            }
        }
    }
    return copies;
}

SheetLayout keepOnly(const SheetLayout& layout, std::vector<int>& counts, double kerf) {
    SheetLayout kept;
    kept.aAlongLength = layout.aAlongLength;
    for (const LayoutStrip& strip : layout.strips) {
        LayoutStrip newStrip;
        for (const LayoutRow& row : strip.rows) {
            LayoutRow newRow;
            double used = -kerf;
            for (const LayoutItem& item : row.items) {
                int& left = counts[static_cast<std::size_t>(item.kind)];
                if (left == 0) {
                    continue;
                }
                --left;
                newRow.items.push_back(item);
                newRow.height = std::max(newRow.height, item.b);
                used += item.a + kerf;
            }
            if (newRow.items.empty()) {
                continue;
            }
            newStrip.width = std::max(newStrip.width, used);
            newStrip.rows.push_back(std::move(newRow));
        }
        if (!newStrip.rows.empty()) {
            kept.strips.push_back(std::move(newStrip));
        }
    }
    return kept;
}

PatternPlanner::PatternPlanner(const std::vector<PartKind>& kinds,
                               std::vector<const SheetFiller*> frames, int stages)
    : mFrames(std::move(frames)), mStartWork(SheetFiller::work()) {
    if (stages >= 3) {
        for (const SheetFiller* frame : mFrames) {
            mPricers.emplace_back(kinds, frame->sizeA(), frame->sizeB(), frame->kerf(),
                                  frame->aAlongLength());
        }
    }
}

void PatternPlanner::addColumn(CoverLp& lp, std::vector<Column>& pool, SheetLayout layout,
                               std::vector<int> copies) const {
    for (const Column& column : pool) {
        if (column.copies == copies) {
            return;
        }
    }
    lp.addColumn(copies);
    pool.push_back({std::move(layout), std::move(copies)});
}

void PatternPlanner::offer(CoverLp& lp, std::vector<Column>& pool, const SheetLayout& layout,
                           const std::vector<int>& demand, const std::vector<double>& price) const {
    std::vector<int> left = demand;
    SheetLayout kept = keepOnly(layout, left, mFrames.front()->kerf());
    std::vector<int> copies(demand.size());
    double worth = 0;
    for (std::size_t i = 0; i < demand.size(); ++i) {
        copies[i] = demand[i] - left[i];
        worth += copies[i] * price[i];
    }
    if (worth > 1 + kGain) {
        addColumn(lp, pool, std::move(kept), std::move(copies));
    }
}

bool PatternPlanner::generate(CoverLp& lp, std::vector<Column>& pool,
                              const std::vector<int>& demand, int& budget,
                              const std::atomic<bool>& cancel) const {
    std::vector<double> seen;
    for (;;) {
        if (!lp.solve()) {
            return false;
        }
        if (budget <= 0 || SheetFiller::work() - mStartWork + mPricerWork > kWork || cancel) {
            return true;
        }
        // Near the end each pattern gains little: stop when a run of them
        // together gained next to nothing.
        seen.push_back(lp.objective());
        if (seen.size() > kStall && seen[seen.size() - 1 - kStall] - seen.back() < kStallGain) {
            return true;
        }
        std::vector<double> price = lp.duals();
        for (double& p : price) {
            p = std::max(p, 0.0);
        }
        // The filler's layouts hold only what is asked; where it finds none
        // worth adding, the layouts of the dynamic programme.
        const std::size_t before = pool.size();
        for (const SheetFiller* filler : mFrames) {
            --budget;
            std::vector<int> left = demand;
            offer(lp, pool, filler->fill(left, price, SheetFiller::Mode::Fill), demand, price);
        }
        if (pool.size() == before) {
            for (const PatternPricer& pricer : mPricers) {
                --budget;
                mPricerWork += pricer.work();
                offer(lp, pool, pricer.best(price), demand, price);
            }
        }
        if (pool.size() == before) {
            return true;
        }
    }
}

std::vector<PatternStart> PatternPlanner::plan(const std::vector<int>& demand,
                                               const std::vector<SheetLayout>& seeds,
                                               const std::atomic<bool>& cancel) const {
    const std::size_t kinds = demand.size();
    const double kerf = mFrames.front()->kerf();
    CoverLp lp(kinds);
    std::vector<Column> pool;
    for (const SheetLayout& seed : seeds) {
        addColumn(lp, pool, seed, copiesOf(seed, kinds));
    }

    std::vector<PatternStart> starts;
    PatternStart current{{}, demand};
    int budget = kBudget;
    for (int step = 0; step < kSteps && !none(current.rest) && !cancel; ++step) {
        lp.setDemand(current.rest);
        if (!generate(lp, pool, current.rest, budget, cancel)) {
            break;
        }
        const double sheets = lp.objective();
        // The program promises no sheet fewer than the seeds: nothing to gain.
        if (step == 0 && std::ceil(sheets - kWhole) >= static_cast<double>(seeds.size())) {
            break;
        }
        if (sheets < kHandOver) {
            starts.push_back(current);
        }
        // With few sheets left the sheet-by-sheet packing does better than
        // fixing more patterns.
        if (sheets < kLeaveTo && starts.size() >= 2) {
            break;
        }
        // Every pattern the program cuts whole, as often as it does; when
        // there is none, the one it cuts most of.
        std::vector<std::pair<std::size_t, int>> take;
        std::size_t most = pool.size();
        double mostValue = 0;
        for (std::size_t c = 0; c < pool.size(); ++c) {
            const double x = lp.value(c);
            if (x >= 1 - 1e-6) {
                take.push_back({c, static_cast<int>(std::floor(x + 1e-6))});
            }
            if (x > mostValue + kEps) {
                mostValue = x;
                most = c;
            }
        }
        if (take.empty() && most < pool.size()) {
            take.push_back({most, 1});
        }
        if (take.empty()) {
            break;
        }
        bool progress = false;
        for (const auto& [c, times] : take) {
            for (int t = 0; t < times; ++t) {
                SheetLayout sheet = keepOnly(pool[c].layout, current.rest, kerf);
                if (sheet.strips.empty()) {
                    break;
                }
                current.sheets.push_back(std::move(sheet));
                progress = true;
            }
        }
        if (!progress) {
            break;
        }
    }
    // Patterns that hold every part: nothing left to pack.
    if (none(current.rest)) {
        starts.push_back(std::move(current));
    }
    return starts;
}

}  // namespace cutlist
