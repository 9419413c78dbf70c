#pragma once

#include <QString>
#include <array>
#include <optional>

#include "Geometry.h"

namespace cad {

// The smallest box along an entity's own axes: axes are three orthonormal world
// directions forming a right-handed frame, size the extents along them, and
// corner the world point where the box's three smallest coordinates meet.
struct PartBox {
    Vec3 corner;
    std::array<Vec3, 3> axes{};
    Vec3 size;
};

// The part box of an entity, or the reason why it has none.
struct PartExtents {
    std::optional<PartBox> box;
    QString reason;  // set when box is empty

    [[nodiscard]] bool has() const { return box.has_value(); }
};

}  // namespace cad
