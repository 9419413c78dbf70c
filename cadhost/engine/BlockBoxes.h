#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Shapes.h"

namespace cad {

struct DrawingData;
class AcisShape;

// The boxes of block contents, each measured once per drawing and reused by
// every reference to the block. A reference places the contents by an affine
// map; the box of the translated contents is the box moved by the translation,
// so only the linear part needs its own measure. Under a linear part that only
// scales, mirrors or swaps axes the box maps exactly from the unplaced one, so
// those share one measure too. Everything measured here draws on one work
// budget for the whole drawing.
// What a block draws, read once in the block's own coordinates: geometry,
// and references to other blocks with their placements, so that a measure
// under any placement maps it without reading the file again.
struct BlockContent {
    struct Ellipse {
        Vec3 c, u, v;
        double t0 = 0.0, t1 = 0.0;
    };
    struct Reference {
        std::int32_t block = 0;
        Affine placement;  // with the block's base point taken off
        // A MINSERT's grid: the steps in these coordinates and the counts.
        Vec3 columnStep, rowStep;
        long long columns = 1, rows = 1;
        // A dimension shows its own points when its block cannot be measured.
        bool hasFallback = false;
        std::vector<Vec3> fallback;
    };
    // An ACIS body, read once, measured under each placement by its geometry.
    struct Body {
        std::shared_ptr<const AcisShape> shape;
        Affine placement;
    };
    std::vector<Vec3> points;
    std::vector<Ellipse> ellipses;
    std::vector<Body> bodies;
    std::vector<SplineData> splines;
    std::vector<Reference> references;
    std::size_t work = 0;  // what reading it cost, charged again by each measure
};

class BlockBoxes {
public:
    // The box of the block's contents, in the block's own coordinates, mapped
    // by `linear` (its translation ignored); empty when the block adds nothing.
    // Throws NoExtents that spreads to the whole reference for a block that
    // inserts itself, a nest too deep, or a drawing whose budget is spent.
    [[nodiscard]] Box box(const DrawingData& d, std::int32_t block, const Affine& linear);

    // An ACIS body inside a block, read once for the drawing and shared by
    // every measure of it; nothing when its data cannot be read.
    [[nodiscard]] std::shared_ptr<const AcisShape> shape(const DrawingData& d,
                                                         std::uint32_t record);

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
    const BlockContent& content(const DrawingData& d, std::int32_t block);
    Box mapContent(const DrawingData& d, const BlockContent& c, const Affine& linear);

    friend class Emitter;  // charges its work while it reads a block
    void charge(std::uint64_t n);

    std::unordered_map<Key, Result, KeyHash> mResults;
    std::unordered_map<std::int32_t, BlockContent> mContents;
    std::unordered_map<std::uint32_t, std::shared_ptr<const AcisShape>> mShapes;
    std::vector<std::int32_t> mOpen;  // blocks being measured, outermost first
    std::uint64_t mWork = 0;
    std::uint64_t mBudget = kBaseBudget;
};

// A name cut to a length that reads well in a message.
[[nodiscard]] QString shortName(const QString& name);

}  // namespace cad
