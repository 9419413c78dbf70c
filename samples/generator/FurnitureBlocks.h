#pragma once

#include <string>
#include <vector>

#include "Cabinet.h"
#include "CabinetDrawing.h"

namespace cabinet {

// What one model-space reference of the furniture drawing should measure:
// its world box, worked out here from the corners of every body and outline
// it holds carried through each level's placement, or the words that the
// reason for having no box must contain.
struct ExpectedBox {
    std::string handle;
    std::string what;  // what the reference shows, for messages
    bool hasBox = true;
    Vec3 min{};
    Vec3 max{};
    std::string reason;  // when it has no box
};

// A drawing of furniture made of blocks: a shelf block of one solid, a door
// block of one thick polyline, a cabinet block of solid panels holding two
// shelf references, a wall unit of three cabinets (one mirrored by a negative
// x scale, one turned), and in model space references under non-uniform and
// turned scales, an extrusion direction, a MINSERT, and the bad cases: a
// block that refers to itself directly and through another, a missing block,
// a zero scale, an absurd array and a block that holds nothing.
struct FurnitureDrawing {
    std::string dxf;
    std::vector<ExpectedBox> expected;  // in model-space order
};

[[nodiscard]] FurnitureDrawing furnitureBlocksDxf(Release release = Release::R2000);

}  // namespace cabinet
