#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Shapes.h"

namespace cad {

struct DrawingData;

// The boxes of block contents, each measured once per drawing and reused by
// every reference to the block. A reference places the contents by an affine
// map; the box of the translated contents is the box moved by the translation,
// so only the linear part needs its own measure. Under a linear part that only
// scales, mirrors or swaps axes the box maps exactly from the unplaced one, so
// those share one measure too. Everything measured here draws on one work
// budget for the whole drawing.
class BlockBoxes {
public:
    // The box of the block's contents, in the block's own coordinates, mapped
    // by `linear` (its translation ignored); empty when the block adds nothing.
    // Throws NoExtents that spreads to the whole reference for a block that
    // inserts itself, a nest too deep, or a drawing whose budget is spent.
    [[nodiscard]] Box box(const DrawingData& d, std::int32_t block, const Affine& linear);

    // Geometry read so far to fill the cache.
    [[nodiscard]] std::uint64_t work() const { return mWork; }
    [[nodiscard]] bool spent() const { return mWork > mBudget; }

    // The work the drawing may spend on block contents grows with its size.
    void setBudget(std::size_t tagCount) { mBudget = kBaseBudget + kBudgetPerTag * tagCount; }
    static constexpr std::uint64_t kBaseBudget = 2'000'000;
    static constexpr std::uint64_t kBudgetPerTag = 64;
    static constexpr std::size_t kNestingLimit = 64;

private:
    struct Key {
        std::int32_t block = 0;
        std::array<double, 9> linear{};
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Result {
        Box box;
        bool failed = false;
        QString reason;  // when failed
    };

    Box measure(const DrawingData& d, std::int32_t block, const Affine& linear);

    friend class Emitter;  // charges its work while it fills an entry
    void charge(std::uint64_t n);

    std::unordered_map<Key, Result, KeyHash> mResults;
    std::vector<std::int32_t> mOpen;  // blocks being measured, outermost first
    std::uint64_t mWork = 0;
    std::uint64_t mBudget = kBaseBudget;
};

// A name cut to a length that reads well in a message.
[[nodiscard]] QString shortName(const QString& name);

}  // namespace cad
