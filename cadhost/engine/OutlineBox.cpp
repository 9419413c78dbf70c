// The part box of a 2D outline: the smallest rectangle around it in its own
// plane, found by rotating calipers over the convex hull of what it draws.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Calipers.h"
#include "Emitter.h"
#include "EntityTags.h"
#include "PartFamilies.h"

namespace cad {

namespace {

// Collects what an entity draws as points of its plane (the map has already
// taken them into the plane's coordinates); arcs are walked in small steps,
// splines give their control points, which hold the curve in their hull.
class PlaneSink : public Sink {
public:
    void points(std::span<const Vec3> pts, bool, bool) override {
        for (const Vec3& p : pts) {
            mPoints.push_back({p.x, p.y});
            mSpace.push_back(p);
        }
    }
    void ellipse(Vec3 c, Vec3 u, Vec3 v, double t0, double t1) override {
        mCurved = true;
        const int steps = std::clamp(static_cast<int>(std::ceil((t1 - t0) / kStep)), 1, 720);
        for (int i = 0; i <= steps; ++i) {
            const double t = t0 + (t1 - t0) * i / steps;
            const Vec3 p = c + u * std::cos(t) + v * std::sin(t);
            mPoints.push_back({p.x, p.y});
        }
    }
    void spline(const SplineData& s) override {
        mCurved = true;
        points(s.points, false, false);
    }

    // The box of what was drawn with the plane's axes turned by angle, when
    // nothing but straight pieces was drawn: then the points are all of it.
    [[nodiscard]] std::optional<Box> straightBox(double angle) const {
        if (mCurved || mSpace.empty()) {
            return std::nullopt;
        }
        const double c = std::cos(angle), s = std::sin(angle);
        Box box;
        for (const Vec3& p : mSpace) {
            box.add(Vec3{p.x * c + p.y * s, -p.x * s + p.y * c, p.z});
        }
        return box;
    }

    [[nodiscard]] std::vector<Point2> hull() const { return convexHull(mPoints); }

private:
    static constexpr double kStep = std::numbers::pi / 180.0;
    std::vector<Point2> mPoints;
    std::vector<Vec3> mSpace;  // the points in the plane's coordinates
    bool mCurved = false;
};

}  // namespace

std::optional<Box> emittedBox(const DrawingData& data, std::uint32_t record, const Affine& map) {
    BoxSink sink;
    Emitter emitter(data, sink, true);
    emitter.transformed(map, [&] { emitter.entity(record); });
    if (sink.box.isEmpty() || !isFinite(sink.box.min) || !isFinite(sink.box.max)) {
        return std::nullopt;
    }
    return sink.box;
}

bool isOutline(const DrawingData& data, std::uint32_t record) {
    switch (data.records[record].kind) {
        case EntityKind::LwPolyline:
        case EntityKind::Circle:
        case EntityKind::Arc:
        case EntityKind::Ellipse:
            return true;
        case EntityKind::Polyline:
            // 3D polylines, polygon meshes and polyface meshes are not outlines.
            return (data.entityTags(record).integerOr(70, 0) & (8 | 16 | 64)) == 0;
        default:
            return false;
    }
}

std::optional<FramedBox> outlineBox(const DrawingData& data, std::uint32_t record) {
    const EntityTags tags = data.entityTags(record);
    const Affine ocs = Affine::ocs(tags.pointOr(210, {0, 0, 1}));
    const Frame plane{{ocs.x, ocs.y, ocs.z}};

    PlaneSink sink;
    Emitter emitter(data, sink, true);
    emitter.transformed(intoFrame(plane), [&] { emitter.entity(record); });

    // Only the directions whose rectangle round the hull comes close to the
    // smallest are measured exactly: arcs enter the hull in small steps. The
    // plane's own x comes first, so that a round outline keeps it.
    std::vector<Candidate> candidates = caliperDirections(sink.hull());
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.area < b.area; });
    FrameSet frames(3);
    const double smallest = candidates.empty() ? 0.0 : candidates.front().area;
    if (candidates.empty() || std::any_of(candidates.begin(), candidates.end(), [&](auto& c) {
            return c.angle == 0.0 && c.area <= smallest * (1.0 + 1e-3);
        })) {
        frames.add(plane);
    }
    for (const Candidate& c : candidates) {
        if (c.area > smallest * (1.0 + 1e-3)) {
            break;
        }
        const Vec3 x = ocs.x * std::cos(c.angle) + ocs.y * std::sin(c.angle);
        frames.add({{x, cross(ocs.z, x), ocs.z}});
    }
    std::optional<FramedBox> best = leastVolume(frames.frames(), [&](const Frame& f) {
        const double angle = std::atan2(dot(f.axes[0], ocs.y), dot(f.axes[0], ocs.x));
        if (auto box = sink.straightBox(angle)) {
            return box;
        }
        return emittedBox(data, record, intoFrame(f));
    });
    if (!best) {
        return std::nullopt;
    }
    // x along the longer side; (y, -x, z) is still right-handed.
    const Vec3 size = best->box.max - best->box.min;
    if (size.y > size.x) {
        const auto& a = best->frame.axes;
        best->frame.axes = {a[1], a[0] * -1.0, a[2]};
        const Box b = best->box;
        best->box.min = {b.min.y, -b.max.x, b.min.z};
        best->box.max = {b.max.y, -b.min.x, b.max.z};
    }
    return best;
}

}  // namespace cad
