#include "BlockBoxes.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "AcisShape.h"
#include "DrawingData.h"
#include "Emitter.h"

namespace cad {

namespace {

// A linear map whose every column has one non-zero entry, each in its own row:
// it scales, mirrors and swaps the axes. `axis[c]` is the row of column c.
bool axisAligned(const Affine& m, int axis[3]) {
    const Vec3 cols[3] = {m.x, m.y, m.z};
    bool used[3] = {false, false, false};
    for (int c = 0; c < 3; ++c) {
        int row = -1;
        for (int r = 0; r < 3; ++r) {
            if (cols[c][r] != 0.0) {
                if (row >= 0) {
                    return false;
                }
                row = r;
            }
        }
        if (row < 0 || used[row] || !std::isfinite(cols[c][row])) {
            return false;
        }
        used[row] = true;
        axis[c] = row;
    }
    return true;
}

// The box of an axis-aligned map of the contents from the box of the contents:
// each world coordinate is one content coordinate times a factor, so its
// extremes are those of that coordinate.
Box mapBox(const Box& b, const Affine& m, const int axis[3]) {
    if (b.isEmpty()) {
        return b;
    }
    const Vec3 cols[3] = {m.x, m.y, m.z};
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        const double f = cols[c][axis[c]];
        const double a = f * b.min[c], z = f * b.max[c];
        lo[axis[c]] = std::min(a, z);
        hi[axis[c]] = std::max(a, z);
    }
    Box out;
    out.add(Vec3{lo[0], lo[1], lo[2]});
    out.add(Vec3{hi[0], hi[1], hi[2]});
    return out;
}

}  // namespace

std::size_t BlockBoxes::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::int32_t>()(k.block);
    for (double v : k.linear) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        h ^= std::hash<std::uint64_t>()(bits) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    return h;
}

void BlockBoxes::charge(std::uint64_t n) {
    mWork += n;
    if (mWork > mBudget) {
        throw NoExtents{QStringLiteral("the entity expands to too much geometry to measure"), true};
    }
}

Box BlockBoxes::box(const DrawingData& d, std::int32_t block, const Affine& linear) {
    int axis[3];
    if (axisAligned(linear, axis)) {
        const Affine identity;
        const Box unplaced = measure(d, block, identity);
        return mapBox(unplaced, linear, axis);
    }
    return measure(d, block, linear);
}

Box BlockBoxes::measure(const DrawingData& d, std::int32_t block, const Affine& linear) {
    Key key{block,
            {linear.x.x, linear.x.y, linear.x.z, linear.y.x, linear.y.y, linear.y.z, linear.z.x,
             linear.z.y, linear.z.z}};
    for (double& v : key.linear) {
        v += 0.0;  // -0 and +0 are one key
    }
    if (const auto it = mResults.find(key); it != mResults.end()) {
        if (it->second.failed) {
            throw NoExtents{it->second.reason, true};
        }
        return it->second.box;
    }
    const BlockRecord& b = d.blocks[static_cast<std::size_t>(block)];
    if (std::find(mOpen.begin(), mOpen.end(), block) != mOpen.end()) {
        throw NoExtents{QStringLiteral("the block \"%1\" inserts itself").arg(shortName(b.name)),
                        true};
    }
    // The limit keeps the call stack small; how deep a block lies depends on
    // the reference that reached it, so this failure is not kept.
    if (mOpen.size() >= kNestingLimit) {
        throw NoExtents{QStringLiteral("blocks are nested too deeply"), true, false};
    }
    if (spent()) {
        charge(0);
    }
    mOpen.push_back(block);
    Box result;
    try {
        result = mapContent(d, content(d, block), linear);
    } catch (const NoExtents& fault) {
        // A nest too deep below the outermost block is too deep from anywhere.
        const bool outermost = mOpen.size() == 1;
        mOpen.pop_back();
        if (fault.lasting || outermost) {
            mResults.emplace(key, Result{{}, true, fault.reason});
        }
        throw;
    }
    mOpen.pop_back();
    mResults.emplace(key, Result{result, false, {}});
    return result;
}

namespace {

// Keeps what a block's entities draw, as they draw it.
class RecordingSink : public Sink {
public:
    explicit RecordingSink(BlockContent& out) : mOut(out) {}
    void points(std::span<const Vec3> pts, bool, bool) override {
        mOut.points.insert(mOut.points.end(), pts.begin(), pts.end());
    }
    void ellipse(Vec3 c, Vec3 u, Vec3 v, double t0, double t1) override {
        mOut.ellipses.push_back({c, u, v, t0, t1});
    }
    void spline(const SplineData& s) override { mOut.splines.push_back(s); }

private:
    BlockContent& mOut;
};

}  // namespace

const BlockContent& BlockBoxes::content(const DrawingData& d, std::int32_t block) {
    if (const auto it = mContents.find(block); it != mContents.end()) {
        return it->second;
    }
    BlockContent out;
    const std::uint64_t before = mWork;
    RecordingSink sink(out);
    Emitter e(d, sink, true);
    e.record(*this, out, block);
    out.work = static_cast<std::size_t>(mWork - before);
    return mContents.emplace(block, std::move(out)).first->second;
}

std::shared_ptr<const AcisShape> BlockBoxes::shape(const DrawingData& d, std::uint32_t record) {
    auto it = mShapes.find(record);
    if (it == mShapes.end()) {
        it = mShapes.emplace(record, AcisShape::read(d, record)).first;
    }
    return it->second;
}

Box BlockBoxes::mapContent(const DrawingData& d, const BlockContent& c, const Affine& linear) {
    // Mapping costs what reading did, so a nest of distinct placements still
    // meets the budget.
    charge(c.work);
    BoxSink sink;
    for (const Vec3& p : c.points) {
        sink.box.add(linear.apply(p));
    }
    for (const BlockContent::Ellipse& e : c.ellipses) {
        sink.ellipse(linear.apply(e.c), linear.direction(e.u), linear.direction(e.v), e.t0, e.t1);
    }
    for (const BlockContent::Body& b : c.bodies) {
        if (const std::optional<Box> box = b.shape->boxMapped(linear * b.placement)) {
            sink.box.add(*box);
        }
    }
    for (const SplineData& s : c.splines) {
        SplineData mapped = s;
        for (Vec3& p : mapped.points) {
            p = linear.apply(p);
        }
        sink.spline(mapped);
    }
    for (const BlockContent::Reference& ref : c.references) {
        const Affine placed = linear * ref.placement;
        Affine inner = placed;
        inner.t = {};
        Box one;
        try {
            one = box(d, ref.block, inner);
        } catch (const NoExtents& fault) {
            if (!ref.hasFallback || spent()) {
                throw;
            }
            for (const Vec3& p : ref.fallback) {
                sink.box.add(linear.apply(p));
            }
            continue;
        }
        if (one.isEmpty()) {
            continue;
        }
        // A grid of copies widens one copy's box by the box of its corners'
        // offsets.
        Box offsets;
        offsets.add(Vec3{});
        if (ref.columns > 1 || ref.rows > 1) {
            for (long long col : {0LL, ref.columns - 1}) {
                for (long long row : {0LL, ref.rows - 1}) {
                    offsets.add(linear.direction(ref.columnStep * static_cast<double>(col) +
                                                 ref.rowStep * static_cast<double>(row)));
                }
            }
        }
        sink.box.add(one.min + placed.t + offsets.min);
        sink.box.add(one.max + placed.t + offsets.max);
    }
    return sink.box;
}

QString shortName(const QString& name) {
    constexpr qsizetype kMax = 60;
    if (name.size() <= kMax) {
        return name;
    }
    return name.left(kMax) + QStringLiteral("…");
}

}  // namespace cad
