#pragma once

// Parts drawn flat: closed outlines in one plane, found among the curves of a
// drawing. A closed polyline, a circle, a closed ellipse or spline is an
// outline by itself; lines, arcs, open polylines and splines whose ends meet
// make one as a chain. An outline directly inside a part is a cut-out of it,
// one inside a cut-out a part again (even-odd).
#include <cstdint>
#include <span>
#include <vector>

#include "FlatParts.h"
#include "Shapes.h"

namespace cad {

struct DrawingData;

// An entity whose geometry takes part, with the map that places it in the
// world: identity for model space; a block's entity is placed by the
// reference, and its handle is the one the parts list knows it by.
struct PlacedEntity {
    std::uint32_t record = 0;
    Affine map;
    std::uint64_t handle = 0;
};

// The outlines of the given entities. Never quadratic in the number of
// pieces: ends meet through a spatial hash, nesting through a grid.
[[nodiscard]] OutlineScan findOutlines(const DrawingData& data,
                                       std::span<const PlacedEntity> entities,
                                       const OutlineOptions& options);

// The model space's entities, each as itself.
[[nodiscard]] std::vector<PlacedEntity> modelSpaceEntities(const DrawingData& data);

}  // namespace cad
