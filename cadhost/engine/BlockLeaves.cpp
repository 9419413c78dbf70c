// The parts inside block references, instance by instance: the walk down the
// references, a path back to one instance, and the measures of an instance.
#include "BlockLeaves.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "AcisBodies.h"
#include "AcisShape.h"
#include "DrawingData.h"
#include "Emitter.h"
#include "PartFamilies.h"
#include "PieceSink.h"
#include "ReferencePlacement.h"

namespace cad {

// The engine's records behind the public faces of a drawing and an entity.
struct LeafAccess {
    static const DrawingData& data(const Drawing& drawing) { return *drawing.mData; }
    static std::uint32_t record(const Entity& entity) { return entity.mIndex; }
};

namespace {

constexpr std::size_t kNestingLimit = 64;
constexpr unsigned long long kMany = std::numeric_limits<unsigned long long>::max() / 4;

unsigned long long timesCapped(unsigned long long a, unsigned long long b) {
    if (a == 0 || b == 0) {
        return 0;
    }
    return a > kMany / b ? kMany : a * b;
}

// Whether an entity of a block is a leaf: not a reference, and of a kind that
// can draw something where a reference puts it.
bool isLeafKind(EntityKind kind) {
    switch (kind) {
        case EntityKind::Insert:
        case EntityKind::AttDef:
        case EntityKind::Attrib:
        case EntityKind::XLine:
        case EntityKind::Ray:
        case EntityKind::Vertex:
        case EntityKind::SeqEnd:
        case EntityKind::Unknown:
        case EntityKind::Viewport:
            return false;
        default:
            return true;
    }
}

bool counts(const EntityRecord& r) {
    return !r.paperSpace && !r.erased;
}

// The layer an entity shows on inside a reference shown on `outer`.
QString shownLayer(const Entity& entity, const QString& outer) {
    const QString own = entity.layer();
    return own == QLatin1String("0") ? outer : own;
}

QString step(const QString& handle, long long copy, long long copies) {
    return copies > 1 ? QStringLiteral("%1:%2").arg(handle).arg(copy) : handle;
}

// The map of copy `copy` of a placement into the coordinates holding it.
Affine copyMap(const Affine& outer, const Placement& p, long long copy) {
    const long long column = copy % p.columns, row = copy / p.columns;
    const Vec3 offset =
        p.columnStep * static_cast<double>(column) + p.rowStep * static_cast<double>(row);
    return outer * Affine::translation(offset) * p.local;
}

class LeafWalk {
public:
    LeafWalk(const DrawingData& data, BlockLeaves& out, std::uint32_t top)
        : d(data), mOut(out), mTop(top) {}

    // How many leaves a block holds through every copy at any depth, capped;
    // a block that cannot be read counts what can be.
    unsigned long long leafCount(std::int32_t block) {
        if (const auto it = mCounts.find(block); it != mCounts.end()) {
            return it->second;
        }
        mCounts.emplace(block, 0);  // a block that inserts itself adds nothing more
        unsigned long long n = 0;
        for (std::uint32_t child : d.blocks[static_cast<std::size_t>(block)].entities) {
            const EntityRecord& r = d.records[child];
            if (!counts(r)) {
                continue;
            }
            if (r.kind == EntityKind::Insert) {
                try {
                    const Placement p = referencePlacement(d, child);
                    const unsigned long long copies =
                        timesCapped(static_cast<unsigned long long>(p.columns),
                                    static_cast<unsigned long long>(p.rows));
                    n = std::min(kMany, n + timesCapped(copies, leafCount(p.block)));
                } catch (const NoExtents&) {
                }
            } else if (isLeafKind(r.kind)) {
                n = std::min(kMany, n + 1);
            }
        }
        mCounts[block] = n;
        return n;
    }

    void reference(std::uint32_t record, const Affine& outer, const QStringList& path,
                   const QString& outerLayer) {
        const Entity& entity = d.entities[record];
        Placement p;
        try {
            p = referencePlacement(d, record);
        } catch (const NoExtents& e) {
            fault(entity, e.reason);
            return;
        }
        const BlockRecord& b = d.blocks[static_cast<std::size_t>(p.block)];
        if (std::find(mOpen.begin(), mOpen.end(), p.block) != mOpen.end()) {
            fault(entity, QStringLiteral("the block \"%1\" inserts itself").arg(shortName(b.name)));
            return;
        }
        if (mOpen.size() >= kNestingLimit) {
            fault(entity, QStringLiteral("blocks are nested too deeply"));
            return;
        }
        const QString layer = shownLayer(entity, outerLayer);
        const long long copies = p.columns * p.rows;
        mOpen.push_back(p.block);
        for (long long copy = 0; copy < copies; ++copy) {
            const Affine map = copyMap(outer, p, copy);
            QStringList inner = path;
            inner.append(step(entity.handle(), copy, copies));
            for (std::uint32_t child : b.entities) {
                const EntityRecord& r = d.records[child];
                if (!counts(r)) {
                    continue;
                }
                if (r.kind == EntityKind::Insert) {
                    reference(child, map, inner, layer);
                } else if (isLeafKind(r.kind)) {
                    const Entity& leaf = d.entities[child];
                    mOut.leaves.push_back(
                        {inner + QStringList{leaf.handle()}, &leaf, map, shownLayer(leaf, layer)});
                }
            }
        }
        mOpen.pop_back();
    }

private:
    // A fault of the model-space reference is its reason; one deeper names
    // the reference it lies in.
    void fault(const Entity& reference, const QString& reason) {
        const QString text = LeafAccess::record(reference) == mTop
                                 ? reason
                                 : QStringLiteral("the %1 %2 it holds: %3")
                                       .arg(reference.type(), reference.handle(), reason);
        if (!mOut.faults.contains(text)) {
            mOut.faults.append(text);
        }
    }

    const DrawingData& d;
    BlockLeaves& mOut;
    std::uint32_t mTop;
    std::vector<std::int32_t> mOpen;
    std::unordered_map<std::int32_t, unsigned long long> mCounts;
};

Affine linearOf(const Affine& map) {
    Affine linear = map;
    linear.t = {};
    return linear;
}

// The box of the leaf's geometry after `map`; nothing when it draws nothing.
// Throws NoExtents.
std::optional<Box> boxUnder(const DrawingData& d, std::uint32_t record, const Affine& map) {
    if (d.records[record].kind == EntityKind::Acis) {
        const std::shared_ptr<const AcisShape> shape = d.blockBoxes.shape(d, record);
        return shape ? shape->boxMapped(map) : std::nullopt;
    }
    return emittedBox(d, record, map);
}

}  // namespace

BlockLeaves blockLeaves(const Drawing& drawing, const Entity& reference, std::size_t limit) {
    const DrawingData& d = LeafAccess::data(drawing);
    const std::uint32_t record = LeafAccess::record(reference);
    BlockLeaves out;
    if (d.records[record].kind != EntityKind::Insert) {
        return out;
    }
    out.isReference = true;
    LeafWalk walk(d, out, record);
    try {
        const Placement p = referencePlacement(d, record);
        const unsigned long long n =
            timesCapped(timesCapped(static_cast<unsigned long long>(p.columns),
                                    static_cast<unsigned long long>(p.rows)),
                        walk.leafCount(p.block));
        if (n > limit) {
            out.faults.append(QStringLiteral("it holds %1 parts, more than the %2 one read lists")
                                  .arg(n >= kMany ? QStringLiteral("too many") : QString::number(n))
                                  .arg(limit));
            return out;
        }
    } catch (const NoExtents&) {
        // The walk names the fault.
    }
    walk.reference(record, Affine{}, {}, reference.layer());
    return out;
}

std::optional<BlockLeaf> blockLeaf(const Drawing& drawing, const QStringList& path, QString* why) {
    const DrawingData& d = LeafAccess::data(drawing);
    auto fail = [&](const QString& reason) -> std::optional<BlockLeaf> {
        if (why) {
            *why = reason;
        }
        return std::nullopt;
    };
    if (path.size() < 2) {
        return fail(QStringLiteral("a path names a reference and at least a part inside it"));
    }
    const Entity* top = drawing.entity(path.front().section(u':', 0, 0));
    if (!top || drawing.inDefinition(*top)) {
        return fail(QStringLiteral("there is no reference %1 in model space").arg(path.front()));
    }
    std::uint32_t record = LeafAccess::record(*top);
    Affine map;
    QString layer;
    QString inBlock;  // the block whose entities the next step names
    std::int32_t block = -1;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QString handle = path[i].section(u':', 0, 0);
        if (i > 0) {
            bool ok = false;
            const std::uint64_t h = handle.toULongLong(&ok, 16);
            const auto it = ok ? d.inBlocks.find(h) : d.inBlocks.end();
            if (it == d.inBlocks.end() || d.records[it->second].block != block ||
                !counts(d.records[it->second])) {
                return fail(QStringLiteral("the block \"%1\" holds no entity %2")
                                .arg(shortName(inBlock), handle));
            }
            record = it->second;
        }
        const Entity& entity = d.entities[record];
        const bool last = i + 1 == path.size();
        if (last && d.records[record].kind == EntityKind::Insert) {
            return fail(QStringLiteral("the path ends at a reference, %1, not at a part inside it")
                            .arg(entity.handle()));
        }
        if (last) {
            if (!isLeafKind(d.records[record].kind) || i == 0) {
                return fail(QStringLiteral("%1 %2 is not a part inside a block")
                                .arg(entity.type(), entity.handle()));
            }
            if (path[i].contains(u':')) {
                return fail(QStringLiteral("%1 is not an array").arg(entity.handle()));
            }
            return BlockLeaf{path, &entity, map, shownLayer(entity, layer)};
        }
        if (d.records[record].kind != EntityKind::Insert) {
            return fail(QStringLiteral("%1 %2 is not a block reference")
                            .arg(entity.type(), entity.handle()));
        }
        Placement p;
        try {
            p = referencePlacement(d, record);
        } catch (const NoExtents& e) {
            return fail(QStringLiteral("%1 %2: %3").arg(entity.type(), entity.handle(), e.reason));
        }
        long long copy = 0;
        if (path[i].contains(u':')) {
            bool ok = false;
            copy = path[i].section(u':', 1).toLongLong(&ok);
            if (!ok || copy < 0 || copy / p.columns >= p.rows) {
                return fail(QStringLiteral("%1 has no copy %2")
                                .arg(entity.handle(), path[i].section(u':', 1)));
            }
        }
        layer = i == 0 ? entity.layer() : shownLayer(entity, layer);
        map = copyMap(map, p, copy);
        block = p.block;
        inBlock = d.blocks[static_cast<std::size_t>(block)].name;
    }
    return std::nullopt;
}

Extents leafExtents(const Drawing& drawing, const BlockLeaf& leaf) {
    const DrawingData& d = LeafAccess::data(drawing);
    const std::uint32_t record = LeafAccess::record(*leaf.entity);
    try {
        if (const std::optional<Box> box = boxUnder(d, record, leaf.map)) {
            if (isFinite(box->min) && isFinite(box->max)) {
                return {box, {}};
            }
            return {std::nullopt, QStringLiteral("the entity's coordinates are not finite")};
        }
        if (d.records[record].kind == EntityKind::Acis) {
            return {std::nullopt, acisReason(d, record)};
        }
        return {std::nullopt, QStringLiteral("the entity has no geometry")};
    } catch (const NoExtents& e) {
        return {std::nullopt, e.reason};
    }
}

PartExtents leafPartBox(const Drawing& drawing, const BlockLeaf& leaf) {
    const DrawingData& d = LeafAccess::data(drawing);
    const std::uint32_t record = LeafAccess::record(*leaf.entity);
    const Extents world = leafExtents(drawing, leaf);
    if (!world.has()) {
        return {std::nullopt, world.reason};
    }
    try {
        // The leaf's own frame in its block, carried by the placement while
        // it stays square; the world frame is always a candidate.
        std::optional<FramedBox> own;
        const bool outline = isOutline(d, record);
        if (d.records[record].kind == EntityKind::Acis) {
            if (const auto shape = d.blockBoxes.shape(d, record)) {
                own = shape->best();
            }
        } else if (outline) {
            own = outlineBox(d, record);
        } else if (isMesh(d, record)) {
            own = meshBox(d, record);
        }
        if (own) {
            FrameSet frames(2);
            if (const auto mapped = mappedFrame(linearOf(leaf.map), own->frame)) {
                frames.add(*mapped);
            }
            frames.add(Frame{});
            std::optional<FramedBox> best = leastVolume(frames.frames(), [&](const Frame& f) {
                return boxUnder(d, record, intoFrame(f) * leaf.map);
            });
            if (best) {
                if (!outline) {
                    return {longestFirst(*best), {}};
                }
                // x along the longer side of the outline; (y, -x, z) is still right-handed.
                const Vec3 size = best->box.max - best->box.min;
                if (size.y > size.x) {
                    const auto& a = best->frame.axes;
                    best->frame.axes = {a[1], a[0] * -1.0, a[2]};
                    const Box b = best->box;
                    best->box.min = {b.min.y, -b.max.x, b.min.z};
                    best->box.max = {b.max.y, -b.min.x, b.max.z};
                }
                return {asFramed(*best), {}};
            }
        }
    } catch (const NoExtents&) {
        // The world box measures it.
    }
    return {
        PartBox{
            world.box->min, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, world.box->max - world.box->min},
        {}};
}

Picture leafPicture(const Drawing& drawing, const BlockLeaf& leaf) {
    const DrawingData& d = LeafAccess::data(drawing);
    try {
        PieceSink sink(d);
        Emitter emitter(d, sink, false);
        emitter.transformed(leaf.map, [&] { emitter.entity(LeafAccess::record(*leaf.entity)); });
        Picture out;
        out.pieces = sink.takePieces();
        out.lines = std::move(sink.lines);
        out.fills = std::move(sink.fills);
        out.texts = std::move(sink.texts);
        return out;
    } catch (const NoExtents&) {
        return {};
    }
}

}  // namespace cad
