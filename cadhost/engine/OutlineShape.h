#pragma once

// What the search for outlines keeps of a curve or a closed outline between
// finding the chains (Outlines.cpp) and nesting them (OutlineNesting.cpp).
#include <QString>
#include <cstdint>
#include <vector>

#include "FlatParts.h"
#include "Geometry.h"

namespace cad {

// An elliptic arc c + u cos t + v sin t for t in [t0, t1], kept so that a box
// takes its true extremes rather than those of its steps.
struct ArcPiece {
    Vec3 c, u, v;
    double t0 = 0.0;
    double t1 = 0.0;
};

// World geometry as straight segments (pairs of points), curves walked in
// small steps, with the arcs among them.
struct Shape {
    std::vector<Vec3> segments;  // a0 b0 a1 b1 ...
    std::vector<ArcPiece> arcs;

    void append(const Shape& other) {
        segments.insert(segments.end(), other.segments.begin(), other.segments.end());
        arcs.insert(arcs.end(), other.arcs.begin(), other.arcs.end());
    }
};

// An entity of an outline: its handle and its layer's name.
struct OutlineMember {
    std::uint64_t handle = 0;
    QString layer;
};

// A closed outline: its entities (those drawn twice included) and what
// they draw.
struct ClosedOutline {
    std::vector<OutlineMember> members;
    Shape shape;
};

// Parts and cut-outs of the closed outlines, by the even-odd rule within
// each plane; sizes as options asks. Adds the parts to scan.
void nestOutlines(std::vector<ClosedOutline>& outlines, const OutlineOptions& options,
                  OutlineScan& scan);

}  // namespace cad
