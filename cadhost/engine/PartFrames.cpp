/*
 * Builds the orthonormal frames that part boxes are measured in and picks the best one. frameFrom
 * and mappedFrame make frames, FrameSet gathers distinct candidates up to its limit, and
 * leastVolume asks a caller's measure for each frame's box and keeps the smallest. longestFirst or
 * asFramed then turn the winning FramedBox into a PartBox with a world corner, in the coordinates
 * intoFrame defines.
 */
#include "PartFrames.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cad {

namespace {

Vec3 unit(Vec3 v) {
    // A zero, infinite or NaN length gives the zero vector, which frameFrom rejects by testing for
    // a length below 0.5.
    const double l = length(v);
    return l > 0.0 && std::isfinite(l) ? v * (1.0 / l) : Vec3{};
}

double at(Vec3 v, std::size_t i) {
    return v[static_cast<int>(i)];
}

Vec3 fromArray(const std::array<double, 3>& a) {
    return {a[0], a[1], a[2]};
}

}  // namespace

bool sameAxes(const Frame& a, const Frame& b) {
    // Two axes count as the same line when the absolute cosine between them is within 1e-12 of
    // one, so order and sign are ignored.
    constexpr double parallel = 1.0 - 1e-12;
    for (const Vec3& u : b.axes) {
        if (std::none_of(a.axes.begin(), a.axes.end(),
                         [&](const Vec3& v) { return std::fabs(dot(u, v)) >= parallel; })) {
            return false;
        }
    }
    return true;
}

Affine intoFrame(const Frame& f) {
    const auto& a = f.axes;
    // Each row is one axis, so every coordinate is the dot product of the point with that axis;
    // there is no translation.
    return {{a[0].x, a[1].x, a[2].x}, {a[0].y, a[1].y, a[2].y}, {a[0].z, a[1].z, a[2].z}, {}};
}

std::optional<Frame> frameFrom(Vec3 normal, Vec3 direction) {
    const Vec3 z = unit(normal);
    if (length(z) < 0.5) {
        return std::nullopt;
    }
    // Removes the part of direction along z; a direction parallel to normal leaves nothing and is
    // rejected.
    const Vec3 x = unit(direction - z * dot(direction, z));
    if (length(x) < 0.5) {
        return std::nullopt;
    }
    return Frame{{x, unit(cross(z, x)), z}};
}

std::optional<Frame> mappedFrame(const Affine& map, const Frame& frame) {
    Frame out;
    for (std::size_t i = 0; i < 3; ++i) {
        out.axes[i] = map.direction(frame.axes[i]);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const double li = length(out.axes[i]);
        if (!(li > 0.0) || !std::isfinite(li)) {
            return std::nullopt;
        }
        for (std::size_t j = i + 1; j < 3; ++j) {
            // Right angles are tested relative to both lengths, so a map that scales evenly passes
            // and its axes are made unit below.
            if (std::fabs(dot(out.axes[i], out.axes[j])) > 1e-9 * li * length(out.axes[j])) {
                return std::nullopt;
            }
        }
    }
    for (Vec3& a : out.axes) {
        a = unit(a);
    }
    // A mirroring map leaves the axes left-handed; turning the last one round restores the
    // right-handed rule.
    if (dot(cross(out.axes[0], out.axes[1]), out.axes[2]) < 0.0) {
        out.axes[2] = out.axes[2] * -1.0;
    }
    return out;
}

void FrameSet::add(const Frame& frame) {
    // The first limit distinct frames are kept; any later or repeated frame is dropped.
    if (full() || std::any_of(mFrames.begin(), mFrames.end(),
                              [&](const Frame& f) { return sameAxes(f, frame); })) {
        return;
    }
    mFrames.push_back(frame);
}

std::optional<FramedBox> leastVolume(const std::vector<Frame>& frames,
                                     const std::function<std::optional<Box>(const Frame&)>& boxIn) {
    std::optional<FramedBox> best;
    double bestMeasure = 0.0;
    double floor = 0.0;  // sizes below it count as it, so flat boxes compare by area
    for (const Frame& frame : frames) {
        const std::optional<Box> box = boxIn(frame);
        if (!box || box->isEmpty()) {
            continue;
        }
        const Vec3 size = box->max - box->min;
        if (!best) {
            // The floor comes from the first measured box only, so every frame is compared against
            // the same floor. For a 10 by 5 by 0 box the floor is 1e-8 and the measure is 5e-7, so
            // flat boxes rank by area.
            floor = 1e-9 * std::max({1.0, size.x, size.y, size.z});
        }
        const double measure =
            std::max(size.x, floor) * std::max(size.y, floor) * std::max(size.z, floor);
        // Rounding makes one box in two frames differ in the last bits.
        if (!best || measure < bestMeasure * (1.0 - 1e-12)) {
            // A later frame must be smaller by more than the margin, so equal boxes keep the
            // earlier frame.
            best = FramedBox{frame, *box};
            bestMeasure = measure;
        }
    }
    return best;
}

PartBox asFramed(const FramedBox& framed) {
    PartBox out;
    out.axes = framed.frame.axes;
    out.size = framed.box.max - framed.box.min;
    for (std::size_t i = 0; i < 3; ++i) {
        // Adds each axis times the box's least coordinate along it, mapping the box minimum back
        // to the world.
        out.corner = out.corner + out.axes[i] * at(framed.box.min, i);
    }
    return out;
}

PartBox longestFirst(const FramedBox& framed) {
    const Vec3 size = framed.box.max - framed.box.min;
    std::array<std::size_t, 3> order{0, 1, 2};
    // Sizes equal but for rounding keep their order, so a round body keeps its frame.
    auto longer = [&](std::size_t a, std::size_t b) {
        return at(size, a) > at(size, b) * (1.0 + 1e-9) + 1e-12;
    };
    for (std::size_t i = 1; i < 3; ++i) {
        // An insertion sort, which never moves sizes that are equal within tolerance past each
        // other.
        for (std::size_t j = i; j > 0 && longer(order[j], order[j - 1]); --j) {
            std::swap(order[j], order[j - 1]);
        }
    }
    FramedBox sorted;
    std::array<double, 3> lo{}, hi{};
    for (std::size_t i = 0; i < 3; ++i) {
        sorted.frame.axes[i] = framed.frame.axes[order[i]];
        lo[i] = at(framed.box.min, order[i]);
        hi[i] = at(framed.box.max, order[i]);
    }
    const auto& a = sorted.frame.axes;
    if (dot(cross(a[0], a[1]), a[2]) < 0.0) {
        sorted.frame.axes[2] = a[2] * -1.0;
        // Turning the axis round negates its coordinates, so the range [1, 3] becomes [-3, -1].
        lo[2] = -std::exchange(hi[2], -lo[2]);
    }
    sorted.box.min = fromArray(lo);
    sorted.box.max = fromArray(hi);
    return asFramed(sorted);
}

}  // namespace cad
