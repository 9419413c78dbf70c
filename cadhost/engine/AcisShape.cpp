#include "AcisShape.h"

#include <cmath>

#include "AcisBodies.h"

#include "ParsedBodies.h"

namespace cad {

AcisShape::~AcisShape() = default;

bool isSimilarity(const Affine& m) {
    const double lx = length(m.x), ly = length(m.y), lz = length(m.z);
    if (!(lx > 0.0) || !std::isfinite(lx) || !std::isfinite(ly) || !std::isfinite(lz)) {
        return false;
    }
    constexpr double tol = 1e-9;
    return std::fabs(ly - lx) <= tol * lx && std::fabs(lz - lx) <= tol * lx &&
           std::fabs(dot(m.x, m.y)) <= tol * lx * lx && std::fabs(dot(m.y, m.z)) <= tol * lx * lx &&
           std::fabs(dot(m.z, m.x)) <= tol * lx * lx;
}

namespace {

acis::Vec3 toAcis(Vec3 v) {
    return {v.x, v.y, v.z};
}

Vec3 fromAcis(const acis::Vec3& v) {
    return {v[0], v[1], v[2]};
}

}  // namespace

std::unique_ptr<AcisShape> AcisShape::read(const DrawingData& data, std::uint32_t record) {
    const AcisSource source = acisSource(data, record);
    std::unique_ptr<acis::ParsedBodies> bodies;
    if (!source.sat.empty()) {
        bodies = acis::ParsedBodies::fromSat(source.sat);
    } else if (!source.sab.empty()) {
        bodies = acis::ParsedBodies::fromSab(source.sab);
    }
    if (!bodies) {
        return nullptr;
    }
    std::unique_ptr<AcisShape> shape(new AcisShape);
    shape->mBodies = std::move(bodies);
    return shape;
}

std::optional<Box> AcisShape::boxUnder(const Affine& map) const {
    // world = scale * (x*row0 + y*row1 + z*row2) + t, with orthonormal rows.
    acis::Transform outer;
    outer.scale = length(map.x);
    outer.rows = {toAcis(map.x * (1.0 / outer.scale)), toAcis(map.y * (1.0 / outer.scale)),
                  toAcis(map.z * (1.0 / outer.scale))};
    outer.translation = toAcis(map.t);
    const std::optional<acis::Box> box = mBodies->boxIn(outer);
    if (!box) {
        return std::nullopt;
    }
    Box out;
    out.add(fromAcis(box->min));
    out.add(fromAcis(box->max));
    if (!isFinite(out.min) || !isFinite(out.max)) {
        return std::nullopt;
    }
    return out;
}

std::optional<Box> AcisShape::boxMapped(const Affine& map) const {
    if (isSimilarity(map)) {
        return boxUnder(map);
    }
    // World coordinate i of a mapped point p is dot(row i, p) + t[i].
    const Vec3 rows[3] = {
        {map.x.x, map.y.x, map.z.x}, {map.x.y, map.y.y, map.z.y}, {map.x.z, map.y.z, map.z.z}};
    double lengths[3];
    for (int i = 0; i < 3; ++i) {
        lengths[i] = length(rows[i]);
        if (!std::isfinite(lengths[i])) {
            return std::nullopt;
        }
    }
    auto orthogonal = [&](int a, int b) {
        return std::fabs(dot(rows[a], rows[b])) <= 1e-12 * lengths[a] * lengths[b];
    };
    Box out;
    if (lengths[0] > 0.0 && lengths[1] > 0.0 && lengths[2] > 0.0 && orthogonal(0, 1) &&
        orthogonal(1, 2) && orthogonal(2, 0)) {
        // A turn followed by a stretch along the world axes: one walk in the
        // turned frame gives all three extents.
        Affine turn{{rows[0].x / lengths[0], rows[1].x / lengths[1], rows[2].x / lengths[2]},
                    {rows[0].y / lengths[0], rows[1].y / lengths[1], rows[2].y / lengths[2]},
                    {rows[0].z / lengths[0], rows[1].z / lengths[1], rows[2].z / lengths[2]},
                    {}};
        const std::optional<Box> turned = boxUnder(turn);
        if (!turned) {
            return std::nullopt;
        }
        const Vec3 lo{turned->min.x * lengths[0], turned->min.y * lengths[1],
                      turned->min.z * lengths[2]};
        const Vec3 hi{turned->max.x * lengths[0], turned->max.y * lengths[1],
                      turned->max.z * lengths[2]};
        out.add(lo + map.t);
        out.add(hi + map.t);
        return out;
    }
    // Otherwise one walk per world axis, in a frame whose z runs along the row.
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        if (lengths[i] == 0.0) {
            continue;  // the map flattens this coordinate to its translation
        }
        const Vec3 u = rows[i] * (1.0 / lengths[i]);
        const Vec3 across = std::fabs(u.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const std::optional<Frame> frame = frameFrom(u, across);
        if (!frame) {
            return std::nullopt;
        }
        const std::optional<Box> along = boxUnder(intoFrame(*frame));
        if (!along) {
            return std::nullopt;
        }
        lo[i] = along->min.z * lengths[i];
        hi[i] = along->max.z * lengths[i];
        any = true;
    }
    if (!any && !boxUnder(Affine{})) {
        return std::nullopt;  // nothing to flatten
    }
    out.add(Vec3{lo[0], lo[1], lo[2]} + map.t);
    out.add(Vec3{hi[0], hi[1], hi[2]} + map.t);
    return out;
}

std::vector<Frame> AcisShape::frames(std::size_t limit) const {
    std::vector<Frame> out;
    for (const acis::Frame& f : mBodies->frames(limit)) {
        out.push_back({{fromAcis(f.axes[0]), fromAcis(f.axes[1]), fromAcis(f.axes[2])}});
    }
    return out;
}

const std::optional<FramedBox>& AcisShape::best() const {
    if (!mBestDone) {
        mBestDone = true;
        FrameSet candidates(kFrameLimit + 1);
        for (const Frame& f : frames(kFrameLimit)) {
            candidates.add(f);
        }
        // The world frame too: a body is never measured worse than by its world box.
        candidates.add(Frame{});
        mBest = leastVolume(candidates.frames(),
                            [&](const Frame& f) { return boxUnder(intoFrame(f)); });
    }
    return mBest;
}

}  // namespace cad
