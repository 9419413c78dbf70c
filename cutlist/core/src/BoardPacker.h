#pragma once

#include "SheetFiller.h"
#include "SheetLayout.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace cutlist {

// Packs the parts of one board, all of which fit the trimmed sheet. Builds
// the sheets one by one, each in the frame that holds more, and repeats
// with the parts' values corrected after each round: a part that ended up on
// a poorly used sheet is worth more in the next round, so that it is placed
// earlier. Keeps the round with the fewest sheets, then the largest
// leftover. Then tries whole sheets cut from patterns for the bulk of the
// parts (see PatternPlanner), and keeps that where it is better. Deterministic: the number of
// rounds depends on the input only.
class BoardPacker {
public:
    BoardPacker(std::vector<PartKind> kinds, const SheetGeometry& geometry, int stages,
                FirstCut firstCut);

    // The steps pack() reports after: its rounds, the pattern sheets, its
    // repacked tails, then the tails of the pattern plan. Where there is no
    // better pattern plan, it reports fewer.
    [[nodiscard]] int rounds() const { return mRounds + kTails + 1 + kTails; }

    // Stop as soon as a plan has no more sheets than this, which no plan can
    // beat. The area's bound unless set.
    void setTarget(int sheets) { mLowerBound = std::max(mLowerBound, sheets); }
    // Work on two threads where threads is more than 1; the plan is the same.
    void setThreads(int threads) { mThreads = threads; }
    // Search until then rather than on fixed effort limits.
    void setDeadline(std::chrono::steady_clock::time_point deadline) { mDeadline = deadline; }

    // The layouts, the last sheet holding its leftover at the far end, or
    // nothing when afterRound returns false.
    [[nodiscard]] std::optional<std::vector<SheetLayout>> pack(
        const std::function<bool()>& afterRound) const;

private:
    struct Round {
        std::vector<SheetLayout> sheets;
        std::vector<double> used;  // parts' area per sheet
    };

    // Packs the parts counted, sheet by sheet, each taking the most value.
    Round packRound(const std::vector<double>& value, std::vector<int> counts) const;
    // The parts counted packed after the sheets kept, in so many rounds;
    // best becomes the whole where that is better, and then it returns true.
    bool packAfter(const Round& kept, const std::vector<int>& counts, Round& best,
                   int rounds) const;
    void repackTail(Round& best, std::size_t tail) const;
    // Sheets cut from patterns, the rest packed sheet by sheet; true where
    // that replaced best. Gives up soon after cancel is set.
    bool tryPatterns(Round& best, const std::atomic<bool>& cancel) const;
    // The area beyond a layout's last strip.
    [[nodiscard]] double rest(const SheetLayout& layout) const;
    // The frames the first cut allows.
    [[nodiscard]] std::vector<const SheetFiller*> frames() const;
    [[nodiscard]] bool better(const Round& a, const Round& b) const;
    void correct(const Round& round, std::vector<double>& value, int roundIndex) const;

    // Tails of 2, 3, ... sheets repacked after the rounds, each in a few rounds.
    static constexpr int kTails = 5;
    static constexpr int kTailRounds = 8;
    // The rounds for the parts left after the pattern sheets, at each of the
    // points where those hand over.
    static constexpr int kStartRounds = 4;
    // The most kinds for which whole sheets are cut from patterns.
    static constexpr std::size_t kPatternKinds = 400;
    // The rows' work (SheetFiller::work) the rounds may take together.
    static constexpr std::uint64_t kRoundsWork = 40'000'000;

    std::vector<PartKind> mKinds;
    SheetGeometry mGeometry;
    int mStages;
    SheetFiller mAlongLength;
    SheetFiller mAlongWidth;
    // Which frames the first cut allows.
    bool mUseAlongLength = true;
    bool mUseAlongWidth = true;
    int mTotal = 0;
    int mLowerBound = 0;
    int mRounds = 1;
    int mThreads = 1;
    using Clock = std::chrono::steady_clock;
    Clock::time_point mDeadline;
};

}  // namespace cutlist
