#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Drawing.h"
#include "Geometry.h"
#include "Picture.h"

namespace cad {

// An affine map: p -> x*p.x + y*p.y + z*p.z + t.
struct Affine {
    Vec3 x{1, 0, 0};
    Vec3 y{0, 1, 0};
    Vec3 z{0, 0, 1};
    Vec3 t{};

    [[nodiscard]] Vec3 apply(Vec3 p) const { return x * p.x + y * p.y + z * p.z + t; }
    [[nodiscard]] Vec3 direction(Vec3 v) const { return x * v.x + y * v.y + z * v.z; }
    // this after other: p -> this(other(p)).
    [[nodiscard]] Affine operator*(const Affine& o) const {
        return {direction(o.x), direction(o.y), direction(o.z), apply(o.t)};
    }
    [[nodiscard]] static Affine translation(Vec3 v) { return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, v}; }
    // The object coordinate system of an extrusion direction (arbitrary axis rule).
    [[nodiscard]] static Affine ocs(Vec3 normal);
};

// A B-spline (rational when weights are given) with world control points.
struct SplineData {
    int degree = 3;
    std::vector<double> knots;
    std::vector<Vec3> points;
    std::vector<double> weights;  // empty or one per point
};

// Receives world-space geometry.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void points(std::span<const Vec3> pts, bool connected, bool closed) = 0;
    // c + u cos t + v sin t for t in [t0, t1] (radians, t0 <= t1).
    virtual void ellipse(Vec3 c, Vec3 u, Vec3 v, double t0, double t1) = 0;
    virtual void spline(const SplineData& s) = 0;
    // Texts and fills matter only to the view; a box takes a text's outline.
    virtual void text(const TextItem&) {}
    // The lines that follow, up to endFill(), bound a filled area; nextLoop()
    // starts each of its loops.
    virtual void nextLoop() {}
    virtual void endFill() {}
    // The walk of a picture enters each entity it draws, those inside blocks
    // included, and leaves it after its geometry; a box walk never calls these.
    virtual void enter(std::uint32_t /*record*/) {}
    virtual void leave() {}
};

// Exact axis-aligned box of what it receives.
class BoxSink : public Sink {
public:
    void points(std::span<const Vec3> pts, bool connected, bool closed) override;
    void ellipse(Vec3 c, Vec3 u, Vec3 v, double t0, double t1) override;
    void spline(const SplineData& s) override;
    Box box;
};

// Polylines, texts and fills for drawing what it receives.
class WireSink : public Sink {
public:
    void points(std::span<const Vec3> pts, bool connected, bool closed) override;
    void ellipse(Vec3 c, Vec3 u, Vec3 v, double t0, double t1) override;
    void spline(const SplineData& s) override;
    void text(const TextItem& item) override { texts.push_back(item); }
    void nextLoop() override;
    void endFill() override;
    std::vector<Polyline> lines;
    std::vector<TextItem> texts;
    std::vector<FillRegion> fills;
    std::size_t pointCount = 0;

private:
    bool mFilling = false;
};

// The point of a spline at parameter u; false when the data is not a valid spline.
[[nodiscard]] bool validSpline(const SplineData& s);
[[nodiscard]] Vec3 splinePoint(const SplineData& s, double u);

}  // namespace cad
