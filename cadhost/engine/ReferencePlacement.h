#pragma once

#include <cstdint>

#include "DrawingData.h"
#include "Shapes.h"

namespace cad {

// Where a block reference puts its block: the block's coordinates to the
// reference's own (world, or those of the block holding it).
struct Placement {
    std::int32_t block = -1;
    Affine local;     // block base point included
    Affine turn;      // rotation and extrusion only: the array steps follow it
    Vec3 columnStep;  // MINSERT steps, in the reference's coordinates
    Vec3 rowStep;
    long long columns = 1;
    long long rows = 1;
};

// The placement of the INSERT at `record`; throws NoExtents for a missing
// block or a zero scale.
[[nodiscard]] Placement referencePlacement(const DrawingData& d, std::uint32_t record);

}  // namespace cad
