#pragma once

#include <string>
#include <vector>

#include "Cabinet.h"
#include "CabinetDrawing.h"

namespace cabinet {

// One instance of a part that a model-space reference holds: the path of
// handles down to it (copy K of an array is "HANDLE:K", K = row * columns +
// column), the layer it shows on, its world box and the extents of its box
// along its own axes, longest first. Where the placements keep the part's
// edges square, those follow its edges; where they shear them, they are the
// world box's.
struct ExpectedLeaf {
    std::vector<std::string> path;
    std::string type;
    std::string layer;
    Vec3 min{};
    Vec3 max{};
    Vec3 ownSize{};
};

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
    // Every part it holds, instance by instance, but for the array too large
    // to list (leavesListed false) and what lies below a bad block.
    bool leavesListed = true;
    std::vector<ExpectedLeaf> leaves;
};

// A drawing of furniture made of blocks: a shelf block of one solid, a door
// block of one thick polyline, a cabinet block of solid panels holding two
// shelf references, a wall unit of three cabinets (one mirrored by a negative
// x scale on the layer LEFT, one turned), and in model space references under non-uniform and
// turned scales, an extrusion direction, a MINSERT, and the bad cases: a
// block that refers to itself directly and through another, a missing block,
// a zero scale, an absurd array and a block that holds nothing.
struct FurnitureDrawing {
    std::string dxf;
    std::vector<ExpectedBox> expected;  // in model-space order
};

[[nodiscard]] FurnitureDrawing furnitureBlocksDxf(Release release = Release::R2000);

}  // namespace cabinet
