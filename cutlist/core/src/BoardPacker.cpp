#include "BoardPacker.h"

#include "PatternPlanner.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

namespace cutlist {

namespace {

constexpr double kEps = 1e-6;

double partsArea(const SheetLayout& layout) {
    double sum = 0;
    for (const LayoutStrip& strip : layout.strips) {
        for (const LayoutRow& row : strip.rows) {
            for (const LayoutItem& item : row.items) {
                sum += item.a * item.b;
            }
        }
    }
    return sum;
}

bool empty(const std::vector<int>& counts) {
    return std::all_of(counts.begin(), counts.end(), [](int c) { return c == 0; });
}

}  // namespace

BoardPacker::BoardPacker(std::vector<PartKind> kinds, const SheetGeometry& geometry, int stages,
                         FirstCut firstCut)
    : mKinds(std::move(kinds)),
      mGeometry(geometry),
      mStages(stages),
      mAlongLength(mKinds, geometry.length - 2 * geometry.trim, geometry.width - 2 * geometry.trim,
                   geometry.kerf, stages, true),
      mAlongWidth(mKinds, geometry.width - 2 * geometry.trim, geometry.length - 2 * geometry.trim,
                  geometry.kerf, stages, false) {
    // Strips side by side along the length are split off by cuts along the
    // width, and the other way round.
    mUseAlongLength = firstCut != FirstCut::Length;
    mUseAlongWidth = firstCut != FirstCut::Width;
    double area = 0;
    for (const PartKind& kind : mKinds) {
        mTotal += kind.count;
        area += kind.count * kind.length * kind.width;
    }
    const double sheetArea = mAlongLength.sizeA() * mAlongLength.sizeB();
    mLowerBound = static_cast<int>(std::ceil(area / sheetArea - 1e-6));
    // About the same work for every plan: many rounds for few parts, fewer
    // for many, never less than a handful.
    mRounds = std::clamp(12000 / std::max(mTotal, 1), 8, 40);
}

std::vector<const SheetFiller*> BoardPacker::frames() const {
    std::vector<const SheetFiller*> frames;
    if (mUseAlongLength) {
        frames.push_back(&mAlongLength);
    }
    if (mUseAlongWidth) {
        frames.push_back(&mAlongWidth);
    }
    return frames;
}

double BoardPacker::rest(const SheetLayout& layout) const {
    const SheetFiller& filler = layout.aAlongLength ? mAlongLength : mAlongWidth;
    return (filler.sizeA() - layout.usedA(mGeometry.kerf)) * filler.sizeB();
}

BoardPacker::Round BoardPacker::packRound(const std::vector<double>& value,
                                          std::vector<int> counts) const {
    Round round;
    struct Candidate {
        SheetLayout layout;
        std::vector<int> left;
        double value = 0;
    };
    auto make = [&](const SheetFiller& filler, SheetFiller::Mode mode) {
        Candidate c{{}, counts, 0};
        c.layout = filler.fill(c.left, value, mode);
        for (std::size_t i = 0; i < counts.size(); ++i) {
            c.value += (counts[i] - c.left[i]) * value[i];
        }
        return c;
    };
    while (!empty(counts)) {
        std::vector<Candidate> candidates;
        for (const SheetFiller* frame : frames()) {
            candidates.push_back(make(*frame, SheetFiller::Mode::Fill));
        }
        const bool last = std::any_of(candidates.begin(), candidates.end(),
                                      [](const Candidate& c) { return empty(c.left); });
        if (last) {
            // The last sheet: of the layouts that take every part left, the one
            // that keeps the largest rest.
            for (const SheetFiller* frame : frames()) {
                candidates.push_back(make(*frame, SheetFiller::Mode::Compact));
            }
        }
        const Candidate* best = nullptr;
        for (const Candidate& c : candidates) {
            if (last && !empty(c.left)) {
                continue;
            }
            if (!best || (last ? rest(c.layout) > rest(best->layout) + kEps
                               : c.value > best->value * (1 + 1e-12))) {
                best = &c;
            }
        }
        if (best->layout.strips.empty()) {
            break;  // cannot happen for parts that fit; never loop for ever
        }
        counts = best->left;
        round.used.push_back(partsArea(best->layout));
        round.sheets.push_back(best->layout);
    }
    return round;
}

bool BoardPacker::better(const Round& a, const Round& b) const {
    if (a.sheets.empty() || b.sheets.empty()) {
        return b.sheets.empty() && !a.sheets.empty();
    }
    if (a.sheets.size() != b.sheets.size()) {
        return a.sheets.size() < b.sheets.size();
    }
    // Same number of sheets: the one that leaves more of the last sheet.
    return rest(a.sheets.back()) > rest(b.sheets.back()) + kEps;
}

void BoardPacker::correct(const Round& round, std::vector<double>& value, int roundIndex) const {
    const double sheetArea = mAlongLength.sizeA() * mAlongLength.sizeB();
    std::vector<double> sum(mKinds.size(), 0);
    std::vector<int> copies(mKinds.size(), 0);
    for (std::size_t s = 0; s < round.sheets.size(); ++s) {
        const SheetLayout& layout = round.sheets[s];
        // The last sheet is judged by the part it uses, the rest being kept.
        double whole = sheetArea;
        if (s + 1 == round.sheets.size()) {
            const SheetFiller& f = layout.aAlongLength ? mAlongLength : mAlongWidth;
            whole = std::max(layout.usedA(mGeometry.kerf), 1.0) * f.sizeB();
        }
        const double fill = std::max(round.used[s] / whole, 0.05);
        for (const LayoutStrip& strip : layout.strips) {
            for (const LayoutRow& row : strip.rows) {
                for (const LayoutItem& item : row.items) {
                    const auto k = static_cast<std::size_t>(item.kind);
                    sum[k] += item.a * item.b / fill;
                    ++copies[k];
                }
            }
        }
    }
    const double keep = roundIndex % 2 == 0 ? 0.5 : 0.7;
    for (std::size_t k = 0; k < mKinds.size(); ++k) {
        if (copies[k] > 0) {
            value[k] = keep * value[k] + (1 - keep) * sum[k] / copies[k];
        }
    }
}

std::optional<std::vector<SheetLayout>> BoardPacker::pack(
    const std::function<bool()>& afterRound) const {
    std::vector<double> value;
    for (const PartKind& kind : mKinds) {
        value.push_back(kind.length * kind.width);
    }
    std::vector<int> counts;
    for (const PartKind& kind : mKinds) {
        counts.push_back(kind.count);
    }
    const bool timed = mDeadline != Clock::time_point{};
    // With a time limit the rounds go on until half of it is spent, the rest
    // left to the patterns and the tails.
    const Clock::time_point roundsEnd =
        timed ? Clock::now() + (mDeadline - Clock::now()) / 2 : Clock::time_point{};
    auto atBound = [&](const Round& round) {
        return !round.sheets.empty() && static_cast<int>(round.sheets.size()) <= mLowerBound;
    };

    // The first round, which seeds the patterns.
    const std::uint64_t start = SheetFiller::work();
    Round best = packRound(value, counts);
    correct(best, value, 0);
    // As many rounds as the work of the first allows: the same on every
    // machine.
    const std::uint64_t first = std::max<std::uint64_t>(SheetFiller::work() - start, 1);
    const int rounds = timed ? std::numeric_limits<int>::max()
                             : std::clamp(static_cast<int>(kRoundsWork / first), 2, mRounds);
    if (afterRound && !afterRound()) {
        return std::nullopt;
    }
    if (atBound(best)) {
        return std::move(best.sheets);
    }

    // The further rounds and the pattern plan are two searches apart, on
    // two threads where there are. The rounds win where they meet the bound:
    // then the patterns stop, as their plan would not be taken. Where the
    // patterns meet the bound, they stop, but the rounds run to their end,
    // so that the plan does not depend on which finished first.
    std::atomic<bool> stopped{false};
    std::atomic<bool> roundsAtBound{false};
    Round rounded = best;
    auto moreRounds = [&](bool report) {
        for (int r = 1; r < rounds && !stopped; ++r) {
            Round round = packRound(value, counts);
            correct(round, value, r);
            if (better(round, rounded)) {
                rounded = std::move(round);
            }
            if (report && afterRound && !afterRound()) {
                stopped = true;
            }
            if (atBound(rounded) || (timed && Clock::now() >= roundsEnd)) {
                break;
            }
        }
        roundsAtBound = atBound(rounded);
    };
    std::optional<Round> patterns;
    auto patternPlan = [&](bool report) {
        // Patterns pay on lists of few sizes in large numbers; on lists of
        // many kinds their program is large and gains nothing.
        if (mKinds.size() <= kPatternKinds && !roundsAtBound) {
            patterns = best;
            if (!tryPatterns(*patterns, roundsAtBound)) {
                patterns.reset();
            }
        }
        if (report && afterRound && !afterRound()) {
            stopped = true;
        }
    };
    if (mThreads > 1) {
        std::thread worker([&] { patternPlan(false); });
        moreRounds(true);
        worker.join();
    } else {
        moreRounds(true);
        patternPlan(true);
    }
    if (stopped) {
        return std::nullopt;
    }
    if (roundsAtBound) {
        return std::move(rounded.sheets);
    }
    if (patterns && atBound(*patterns)) {
        return std::move(patterns->sheets);
    }

    // The last sheets of both plans repacked; the better plan is kept, the
    // rounds' where they tie, so that the patterns never make a plan worse.
    auto repackTails = [&](Round& plan, bool report) {
        for (int tail = 2; tail < 2 + kTails && !stopped && !atBound(plan); ++tail) {
            if (tail < static_cast<int>(plan.sheets.size())) {
                repackTail(plan, static_cast<std::size_t>(tail));
            }
            if (report && afterRound && !afterRound()) {
                stopped = true;
            }
        }
    };
    if (mThreads > 1 && patterns) {
        std::thread worker([&] { repackTails(*patterns, false); });
        repackTails(rounded, true);
        worker.join();
    } else {
        repackTails(rounded, true);
        if (patterns) {
            repackTails(*patterns, true);
        }
    }
    if (stopped) {
        return std::nullopt;
    }
    if (patterns && better(*patterns, rounded)) {
        return std::move(patterns->sheets);
    }
    return std::move(rounded.sheets);
}

bool BoardPacker::packAfter(const Round& kept, const std::vector<int>& counts, Round& best,
                            int rounds) const {
    bool replaced = false;
    std::vector<double> value;
    for (const PartKind& kind : mKinds) {
        value.push_back(kind.length * kind.width);
    }
    for (int r = 0; r < rounds; ++r) {
        Round round = packRound(value, counts);
        correct(round, value, r);
        Round whole = kept;
        whole.sheets.insert(whole.sheets.end(), round.sheets.begin(), round.sheets.end());
        whole.used.insert(whole.used.end(), round.used.begin(), round.used.end());
        if (better(whole, best)) {
            best = std::move(whole);
            replaced = true;
        }
        if (empty(counts)) {
            break;
        }
    }
    return replaced;
}

void BoardPacker::repackTail(Round& best, std::size_t tail) const {
    // The parts of the last sheets, packed again on their own: the rounds
    // that led to them spent the good parts early, but on their own they
    // may fit fewer sheets, or leave a larger rest.
    const std::size_t from = best.sheets.size() - tail;
    std::vector<int> counts(mKinds.size(), 0);
    Round kept;
    for (std::size_t s = 0; s < best.sheets.size(); ++s) {
        if (s < from) {
            kept.sheets.push_back(best.sheets[s]);
            kept.used.push_back(best.used[s]);
            continue;
        }
        const std::vector<int> copies = copiesOf(best.sheets[s], mKinds.size());
        for (std::size_t k = 0; k < counts.size(); ++k) {
            counts[k] += copies[k];
        }
    }
    (void)packAfter(kept, counts, best, kTailRounds);
}

bool BoardPacker::tryPatterns(Round& best, const std::atomic<bool>& cancel) const {
    bool replaced = false;
    std::vector<int> demand;
    for (const PartKind& kind : mKinds) {
        demand.push_back(kind.count);
    }
    const PatternPlanner planner(mKinds, frames(), mStages);
    for (const PatternStart& start : planner.plan(demand, best.sheets, cancel)) {
        if (cancel) {
            break;
        }
        Round kept;
        kept.sheets = start.sheets;
        for (const SheetLayout& sheet : kept.sheets) {
            kept.used.push_back(partsArea(sheet));
        }
        replaced = packAfter(kept, start.rest, best, kStartRounds) || replaced;
        // Fewer sheets than the area allows cannot be.
        if (static_cast<int>(best.sheets.size()) <= mLowerBound) {
            break;
        }
    }
    return replaced;
}

}  // namespace cutlist
