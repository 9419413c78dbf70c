/*
 * Walks one entity's geometry, following block references, and hands it to a sink mapped by the
 * current matrix, either to draw it or to measure a box. entity() dispatches on the record's kind
 * to the per-type readers, which call back into points, ellipse, spline, text and the block
 * methods. A block reference composes its placement into mMatrix and pushes the block on mStack
 * while its contents are walked. In box mode it instead takes the block's box from the drawing's
 * BlockBoxes cache. record() runs a walk for that cache, only noting references and ACIS bodies.
 * Every step charges tick(), and failures are NoExtents, whose spreads flag decides whether an
 * enclosing block gives up too.
 */
#include "Emitter.h"

#include <array>

#include "AcisBodies.h"
#include "AcisShape.h"

namespace cad {

// Geometry a single entity may produce on its own before it is given up as
// too large to measure; block contents draw on the drawing's budget instead.
static constexpr std::size_t kWorkLimit = 20'000'000;
// The same depth limit as the block cache, so a reference expanded here and one measured by the
// cache stop at the same depth.
static constexpr std::size_t kNestingLimit = BlockBoxes::kNestingLimit;

// While filling the cache, work goes to the cache's drawing-wide budget. Otherwise it adds to this
// emitter's own counter, and passing 20,000,000 throws NoExtents with spreads set, so no enclosing
// block swallows it.
void Emitter::tick(std::size_t n) {
    if (mFilling) {
        mFilling->charge(n);
        return;
    }
    mWork += n;
    if (mWork > kWorkLimit) {
        throw NoExtents{QStringLiteral("the entity expands to too much geometry to measure"), true};
    }
}

// The identity test passes the caller's span straight to the sink, with no copy and no mapping.
void Emitter::points(std::span<const Vec3> pts, bool connected, bool closed) {
    tick(pts.size());
    if (mMatrix.x == Vec3{1, 0, 0} && mMatrix.y == Vec3{0, 1, 0} && mMatrix.z == Vec3{0, 0, 1} &&
        mMatrix.t == Vec3{}) {
        mSink.points(pts, connected, closed);
        return;
    }
    // Lines, faces and small polylines fit on the stack.
    constexpr std::size_t kSmall = 16;
    // A face of 4 corners uses 4 of the 16 stack slots, and only those are handed on; longer runs
    // fall through to the heap vector.
    if (pts.size() <= kSmall) {
        std::array<Vec3, kSmall> world;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            world[i] = mMatrix.apply(pts[i]);
        }
        mSink.points(std::span(world.data(), pts.size()), connected, closed);
        return;
    }
    std::vector<Vec3> world;
    world.reserve(pts.size());
    for (const Vec3& p : pts) {
        world.push_back(mMatrix.apply(p));
    }
    mSink.points(world, connected, closed);
}

// The centre is mapped as a point, but the axes are mapped as directions so the translation is not
// added twice. The negated test also drops NaN parameters along with reversed ones.
void Emitter::ellipse(Vec3 c, Vec3 u, Vec3 v, double t0, double t1) {
    tick(8);
    if (!(t1 >= t0)) {
        return;
    }
    mSink.ellipse(mMatrix.apply(c), mMatrix.direction(u), mMatrix.direction(v), t0, t1);
}

// The cost is 16 per control point plus one per knot; 10 points and 14 knots charge 174. Only the
// points are mapped, and the knots stay as they are; s is a copy, so the caller's data is
// untouched.
void Emitter::spline(SplineData s) {
    tick(s.points.size() * 16 + s.knots.size());
    for (Vec3& p : s.points) {
        p = mMatrix.apply(p);
    }
    mSink.spline(s);
}

// The frame's three axes move as directions and its origin as a point, so the text keeps its size
// and slant under a pure translation.
void Emitter::text(TextItem item) {
    tick(1 + static_cast<std::size_t>(item.lines.size()));
    item.frame = {mMatrix.direction(item.frame.x), mMatrix.direction(item.frame.y),
                  mMatrix.direction(item.frame.z), mMatrix.apply(item.frame.origin)};
    mSink.text(item);
}

// A box needs only the corners, so visibility is ignored there. Corners beyond the end of visible
// count as visible. Trace for 4 corners with visible {1,0,1,1}: start is 1, edges 2, 3 and 0
// collect c2, c3, c0, c1, and reaching hidden edge 1 emits that as one open polyline.
void Emitter::faceEdges(std::span<const Vec3> corners, const std::vector<bool>& visible) {
    const std::size_t n = corners.size();
    if (mForBox || n < 2) {
        points(corners, n > 1, n > 2);
        return;
    }
    auto shows = [&](std::size_t i) { return i >= visible.size() || visible[i]; };
    // Start after a hidden edge so that every visible run is one polyline.
    std::size_t start = 0;
    while (start < n && shows(start)) {
        ++start;
    }
    // No hidden edge means the ring is drawn whole and closed (for three or more corners).
    if (start == n) {
        points(corners, true, n > 2);
        return;
    }
    std::vector<Vec3> run;
    for (std::size_t k = 1; k <= n; ++k) {
        const std::size_t i = (start + k) % n;
        if (shows(i)) {
            if (run.empty()) {
                run.push_back(corners[i]);
            }
            run.push_back(corners[(i + 1) % n]);
        } else if (!run.empty()) {
            points(run, true, false);
            run.clear();
        }
    }
    if (!run.empty()) {
        points(run, true, false);
    }
}

// Cuts [ownEnd, end) into one EntityTags per 0 group, each reaching up to the next 0 group. It
// reads the file's tags, not patched ones.
std::vector<EntityTags> Emitter::children(std::uint32_t record) const {
    const EntityRecord& r = d.records[record];
    std::vector<EntityTags> out;
    const dxf::TagList& t = *d.tags;
    std::size_t i = r.ownEnd;
    while (i < r.end) {
        std::size_t next = i + 1;
        while (next < r.end && t.code(next) != 0) {
            ++next;
        }
        out.emplace_back(&t, i, next);
        i = next;
    }
    return out;
}

// Which record is being walked is kept in currentRecord and put back afterwards, so a nested
// reference's contents see their own record and the outer one is restored.
void Emitter::entity(std::uint32_t record) {
    tick(1);  // reading an entity costs too, even one that adds nothing
    const EntityRecord& r = d.records[record];
    const EntityTags tags = d.entityTags(record);
    const std::uint32_t saved = currentRecord;
    currentRecord = record;
    // Tells the sink where each entity's geometry ends, also when it throws.
    struct Visit {
        Sink* sink;
        ~Visit() {
            if (sink) {
                sink->leave();
            }
        }
    } visit{mForBox ? nullptr : &mSink};
    if (visit.sink) {
        mSink.enter(record);
    }
    switch (r.kind) {
        case EntityKind::Line:
        case EntityKind::Point:
        case EntityKind::Circle:
        case EntityKind::Arc:
        case EntityKind::Ellipse:
        case EntityKind::LwPolyline:
        case EntityKind::Face3d:
        case EntityKind::Solid:
        case EntityKind::Trace:
        case EntityKind::Spline:
        case EntityKind::Helix:
        case EntityKind::Mesh:
            emitCurve(*this, tags, r.kind);
            break;
        case EntityKind::Polyline:
            emitPolyline(*this, tags, record);
            break;
        case EntityKind::Text:
        case EntityKind::AttDef:
        case EntityKind::Attrib:
        case EntityKind::MText:
        case EntityKind::Shape:
        case EntityKind::Tolerance:
            emitText(*this, tags, r.kind);
            break;
        case EntityKind::Hatch:
            emitHatch(*this, tags);
            break;
        case EntityKind::XLine:
        case EntityKind::Ray:
            // Infinite lines have no box; inside a block they add nothing.
            if (mStack.empty()) {
                throw NoExtents{QStringLiteral("an infinite line has no extents")};
            }
            break;
        // Three cases: drawing shows the body's edges, recording keeps the body for the cache, and
        // measuring alone maps its box.
        case EntityKind::Acis: {
            if (!mForBox) {
                emitAcisEdges(*this, record);
                break;
            }
            if (mRecording) {
                recordBody(record);
                break;
            }
            // A body on its own: the box of its geometry where it is placed.
            const std::unique_ptr<AcisShape> shape = AcisShape::read(d, record);
            const std::optional<Box> box = shape ? shape->boxMapped(mMatrix) : std::nullopt;
            if (!box) {
                throw NoExtents{acisReason(d, record)};
            }
            tick(2);
            const Vec3 corners[2] = {box->min, box->max};
            mSink.points(corners, false, false);
            break;
        }
        // At the top level, the message names the type from the entity's 0 group.
        case EntityKind::Vertex:
        case EntityKind::SeqEnd:
        case EntityKind::Unknown:
            if (mStack.empty()) {
                throw NoExtents{
                    QStringLiteral("%1 entities have no extents here").arg(d.decode(tags.text(0)))};
            }
            break;
        // All other kinds, such as references and entities made of parts, go to the composite
        // reader.
        default:
            emitComposite(*this, tags, r.kind, record);
            break;
    }
    currentRecord = saved;
}

// The block's base point lands on local's origin. With base (10,0,0) and local a translation by
// (5,0,0), block point (10,0,0) ends at (5,0,0) before mMatrix applies.
void Emitter::block(const QString& name, const Affine& local, bool attributesFollow) {
    (void)attributesFollow;
    tick(1);  // a reference costs the same whether its block exists or not
    const auto it = d.blockByName.find(name.toUpper());
    if (it == d.blockByName.end()) {
        throw NoExtents{QStringLiteral("there is no block named \"%1\"").arg(shortName(name))};
    }
    const std::int32_t index = it->second;
    const BlockRecord& b = d.blocks[static_cast<std::size_t>(index)];
    const Affine placed = mMatrix * local * Affine::translation(b.base * -1.0);
    // While recording, the reference is only noted with its placement; the cache measures it
    // later.
    if (mRecording) {
        BlockContent::Reference ref;
        ref.block = index;
        ref.placement = placed;
        mRecording->references.push_back(std::move(ref));
        return;
    }
    // Shifting a box moves both corners by the same vector, so the cache keys boxes by the linear
    // part alone and the translation is added here.
    if (mForBox) {
        // The contents' box under the linear part, moved by the translation.
        Affine linear = placed;
        linear.t = {};
        const Box box = d.blockBoxes.box(d, index, linear);
        if (box.isEmpty()) {
            return;
        }
        const Vec3 corners[2] = {box.min + placed.t, box.max + placed.t};
        mSink.points(corners, false, false);
        return;
    }
    // A block already on the stack would expand forever; the error spreads, since the whole
    // reference is unmeasurable.
    if (std::find(mStack.begin(), mStack.end(), index) != mStack.end()) {
        throw NoExtents{QStringLiteral("the block \"%1\" inserts itself").arg(shortName(b.name)),
                        true};
    }
    if (mStack.size() >= kNestingLimit) {
        throw NoExtents{QStringLiteral("blocks are nested too deeply"), true};
    }
    mStack.push_back(index);
    const Affine saved = mMatrix;
    mMatrix = placed;
    // On NoExtents, matrix and stack are put back before rethrowing, so a caller that catches it
    // walks on in its own coordinates.
    try {
        contents(index);
    } catch (const NoExtents&) {
        mMatrix = saved;
        mStack.pop_back();
        throw;
    }
    mMatrix = saved;
    mStack.pop_back();
}

// Paper-space entities inside a block are skipped along with attribute definitions.
void Emitter::contents(std::int32_t index) {
    const BlockRecord& b = d.blocks[static_cast<std::size_t>(index)];
    for (std::uint32_t child : b.entities) {
        const EntityRecord& r = d.records[child];
        // Attribute definitions show only through the attributes of a reference.
        if (r.kind == EntityKind::AttDef || r.paperSpace) {
            continue;
        }
        try {
            entity(child);
        } catch (const NoExtents& e) {
            // One unreadable part of a block leaves the rest measurable, but
            // a cycle or a blow-up concerns the whole reference.
            if (e.spreads) {
                throw;
            }
        }
    }
}

// The cost is the entity's own group count plus its ACDSDATA record's; 40 and 200 groups charge
// 240. A body the cache cannot read throws; a readable one is kept with the current matrix.
void Emitter::recordBody(std::uint32_t record) {
    // Reading the body costs in proportion to its data.
    const EntityRecord& r = d.records[record];
    std::size_t size = r.end - r.first;
    if (const auto it = d.acds.find(r.handle); it != d.acds.end()) {
        size += it->second.end - it->second.first;
    }
    tick(size);
    std::shared_ptr<const AcisShape> shape = d.blockBoxes.shape(d, record);
    if (!shape) {
        throw NoExtents{acisReason(d, record)};
    }
    mRecording->bodies.push_back({std::move(shape), mMatrix});
}

// Sets this emitter up as the cache's reader: work is charged to the cache, and the stack starts
// with the block, so a self-insert is caught at once. The identity matrix leaves the contents in
// block coordinates.
void Emitter::record(BlockBoxes& cache, BlockContent& out, std::int32_t block) {
    mFilling = &cache;
    mRecording = &out;
    mStack = {block};
    mMatrix = {};
    contents(block);
}

// References are counted first, so it can tell afterwards whether block() added one while
// recording.
void Emitter::blockOrPoints(const QString& name, const Affine& local, std::vector<Vec3> fallback) {
    const std::size_t before = mRecording ? mRecording->references.size() : 0;
    try {
        if (name.isEmpty()) {
            // An empty name takes the same path as a missing block: the fallback points.
            throw NoExtents{};
        }
        block(name, local, false);
    } catch (const NoExtents&) {
        // A spent budget stops everything; any other fault of the block leaves
        // the points.
        if (budgetSpent()) {
            throw;
        }
        points(fallback, false, false);
        return;
    }
    // The fallback points are stored mapped to the reference's coordinates, for use if the cache
    // later finds the block unmeasurable.
    if (mRecording && mRecording->references.size() > before) {
        // Whether the block can be measured shows only when it is.
        BlockContent::Reference& ref = mRecording->references.back();
        ref.hasFallback = true;
        for (const Vec3& p : fallback) {
            ref.fallback.push_back(mMatrix.apply(p));
        }
    }
}

// Counts below 1 act as 1, so a 0 by 0 array is one plain reference.
void Emitter::blockArray(const QString& name, const Affine& local, Vec3 columnStep, Vec3 rowStep,
                         long long columns, long long rows) {
    columns = std::max<long long>(columns, 1);
    rows = std::max<long long>(rows, 1);
    if (columns == 1 && rows == 1) {
        block(name, local, false);
        return;
    }
    // The steps are mapped as directions because the cache repeats the placed copy by them.
    if (mRecording) {
        tick(1);
        const auto it = d.blockByName.find(name.toUpper());
        if (it == d.blockByName.end()) {
            throw NoExtents{QStringLiteral("there is no block named \"%1\"").arg(shortName(name))};
        }
        const BlockRecord& b = d.blocks[static_cast<std::size_t>(it->second)];
        BlockContent::Reference ref;
        ref.block = it->second;
        ref.placement = mMatrix * local * Affine::translation(b.base * -1.0);
        ref.columnStep = mMatrix.direction(columnStep);
        ref.rowStep = mMatrix.direction(rowStep);
        ref.columns = columns;
        ref.rows = rows;
        mRecording->references.push_back(std::move(ref));
        return;
    }
    // The inner emitter shares the stack and the filling budget, so cycles and the cache's budget
    // still apply. With 3 columns of step (10,0,0) and 2 rows of step (0,5,0), the offsets span
    // (0,0)-(20,5), and a copy box (0,0)-(1,1) grows to (0,0)-(21,6). Corner offsets suffice
    // because an offset is linear in the column and row.
    if (mForBox) {
        // The box of a grid of copies is the box of one copy widened by the
        // box of the grid's corner offsets: exact and independent of the count.
        BoxSink one;
        Emitter inner(d, one, true);
        inner.mMatrix = mMatrix;
        inner.mStack = mStack;
        inner.mFilling = mFilling;
        inner.block(name, local, false);
        if (one.box.isEmpty()) {
            return;
        }
        Box offsets;
        for (long long c : {0LL, columns - 1}) {
            for (long long r : {0LL, rows - 1}) {
                offsets.add(mMatrix.direction(columnStep * static_cast<double>(c) +
                                              rowStep * static_cast<double>(r)));
            }
        }
        const Vec3 lo = one.box.min + offsets.min;
        const Vec3 hi = one.box.max + offsets.max;
        const Vec3 corners[2] = {lo, hi};
        tick(2);
        mSink.points(corners, false, false);
        return;
    }
    // The view draws at most a few thousand copies of a huge array.
    const long long cap = 2000;
    for (long long r = 0; r < rows && r * columns < cap; ++r) {
        for (long long c = 0; c < columns && r * columns + c < cap; ++c) {
            const Vec3 offset =
                columnStep * static_cast<double>(c) + rowStep * static_cast<double>(r);
            block(name, Affine::translation(offset) * local, false);
        }
    }
}

}  // namespace cad
