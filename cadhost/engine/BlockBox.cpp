// The part box of a block reference: the frames its block's entities suggest,
// carried through the reference, and the box of the whole reference in each.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "AcisShape.h"
#include "Emitter.h"
#include "EntityTags.h"
#include "PartFamilies.h"
#include "ReferencePlacement.h"

namespace cad {

namespace {

constexpr std::size_t kNestingLimit = 64;
constexpr std::size_t kVisitLimit = 20'000'000;
constexpr std::size_t kBlockFrameLimit = 64;

bool fatal(const NoExtents& e) {
    return e.reason.contains(QLatin1String("inserts itself")) ||
           e.reason.contains(QLatin1String("too much")) ||
           e.reason.contains(QLatin1String("too deeply"));
}

class BlockMeasure {
public:
    explicit BlockMeasure(const DrawingData& data) : d(data) {}

    // The box, after map, of a reference with everything it holds. Each frame
    // gets the whole budget of work.
    std::optional<Box> boxOf(std::uint32_t record, const Affine& map) {
        mSink.box = Box{};
        mVisits = 0;
        mEmitter.emplace(d, mSink, true);
        insert(record, map);
        if (mSink.box.isEmpty() || !isFinite(mSink.box.min) || !isFinite(mSink.box.max)) {
            return std::nullopt;
        }
        return mSink.box;
    }

    // The frames the reference's block suggests, in the reference's coordinates.
    void framesOf(std::uint32_t record, FrameSet& out) {
        if (!mEmitter) {
            mEmitter.emplace(d, mSink, true);
        }
        const Placement p = placement(record);
        for (const Frame& f : blockFrames(p.block)) {
            if (const auto mapped = mappedFrame(p.local, f)) {
                out.add(*mapped);
            }
        }
    }

private:
    Placement placement(std::uint32_t record) const { return referencePlacement(d, record); }

    void tick() {
        if (++mVisits > kVisitLimit) {
            throw NoExtents{QStringLiteral("the entity expands to too much geometry to measure")};
        }
    }

    // Runs f for every entity of the block that counts, guarding the nesting.
    template <typename F>
    void eachEntity(std::int32_t block, F&& f) {
        const BlockRecord& b = d.blocks[static_cast<std::size_t>(block)];
        if (std::find(mStack.begin(), mStack.end(), block) != mStack.end()) {
            throw NoExtents{QStringLiteral("the block \"%1\" inserts itself").arg(b.name)};
        }
        if (mStack.size() >= kNestingLimit) {
            throw NoExtents{QStringLiteral("blocks are nested too deeply")};
        }
        mStack.push_back(block);
        try {
            for (std::uint32_t child : b.entities) {
                const EntityRecord& r = d.records[child];
                if (r.kind == EntityKind::AttDef || r.paperSpace) {
                    continue;
                }
                tick();
                try {
                    f(child);
                } catch (const NoExtents& e) {
                    // One unreadable entity leaves the rest of the block measurable.
                    if (fatal(e)) {
                        throw;
                    }
                }
            }
        } catch (...) {
            mStack.pop_back();
            throw;
        }
        mStack.pop_back();
    }

    void insert(std::uint32_t record, const Affine& map) {
        const Placement p = placement(record);
        const Box before = mSink.box;
        mSink.box = Box{};
        const Affine inner = map * p.local;
        eachEntity(p.block, [&](std::uint32_t child) { entity(child, inner); });
        Box copies = mSink.box;
        if (!copies.isEmpty() && (p.columns > 1 || p.rows > 1)) {
            // The copies' box: one copy's widened by the box of the corner offsets.
            Box offsets;
            for (long long c : {0LL, p.columns - 1}) {
                for (long long r : {0LL, p.rows - 1}) {
                    offsets.add(map.direction(p.columnStep * static_cast<double>(c) +
                                              p.rowStep * static_cast<double>(r)));
                }
            }
            copies.min = copies.min + offsets.min;
            copies.max = copies.max + offsets.max;
        }
        mSink.box = before;
        mSink.box.add(copies);
        // Attributes follow the reference, in its coordinates.
        for (const EntityTags& child : mEmitter->children(record)) {
            if (child.size() > 0 && child.text(0) == "ATTRIB") {
                try {
                    mEmitter->transformed(map,
                                          [&] { emitText(*mEmitter, child, EntityKind::Attrib); });
                } catch (const NoExtents&) {
                }
            }
        }
    }

    void entity(std::uint32_t record, const Affine& map) {
        switch (d.records[record].kind) {
            case EntityKind::Insert:
                insert(record, map);
                return;
            case EntityKind::Acis:
                body(record, map);
                return;
            case EntityKind::XLine:
            case EntityKind::Ray:
            case EntityKind::Vertex:
            case EntityKind::SeqEnd:
            case EntityKind::Unknown:
                return;  // nothing to measure inside a block
            default:
                mEmitter->transformed(map, [&] { mEmitter->entity(record); });
        }
    }

    void body(std::uint32_t record, const Affine& map) {
        if (const AcisShape* shape = shapeOf(record)) {
            if (const auto box = shape->boxMapped(map)) {
                mSink.box.add(*box);
            }
        }
    }

    const AcisShape* shapeOf(std::uint32_t record) { return d.blockBoxes.shape(d, record).get(); }

    // The frames of a block's entities, in block coordinates: the block's own
    // axes, each entity's own frame, and those of nested references.
    const std::vector<Frame>& blockFrames(std::int32_t block) {
        if (const auto it = mBlockFrames.find(block); it != mBlockFrames.end()) {
            return it->second;
        }
        FrameSet set(kBlockFrameLimit);
        set.add(Frame{});
        eachEntity(block, [&](std::uint32_t child) {
            if (set.full()) {
                return;
            }
            std::optional<FramedBox> own;
            switch (d.records[child].kind) {
                case EntityKind::Insert:
                    framesOf(child, set);
                    return;
                case EntityKind::Acis:
                    if (const AcisShape* shape = shapeOf(child)) {
                        own = shape->best();
                    }
                    break;
                default:
                    if (isOutline(d, child)) {
                        own = outlineBox(d, child);
                    } else if (isMesh(d, child)) {
                        own = meshBox(d, child);
                    }
            }
            if (own) {
                set.add(own->frame);
            }
        });
        return mBlockFrames.emplace(block, set.frames()).first->second;
    }

    const DrawingData& d;
    BoxSink mSink;
    std::optional<Emitter> mEmitter;
    std::vector<std::int32_t> mStack;
    std::size_t mVisits = 0;
    std::unordered_map<std::int32_t, std::vector<Frame>> mBlockFrames;
};

}  // namespace

std::optional<FramedBox> insertBox(const DrawingData& data, std::uint32_t record) {
    BlockMeasure measure(data);
    FrameSet frames(kBlockFrameLimit + 1);
    measure.framesOf(record, frames);
    frames.add(Frame{});
    return leastVolume(frames.frames(),
                       [&](const Frame& f) { return measure.boxOf(record, intoFrame(f)); });
}

}  // namespace cad
