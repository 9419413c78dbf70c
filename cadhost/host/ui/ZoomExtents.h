#pragma once

#include <vector>

#include "Geometry.h"

namespace cadhost {

// Which entities zoom to extents fits, given their world boxes (empty boxes are
// never kept). A box counts unless it lies absurdly far from the rest: along
// some axis a gap of more than kReach times the drawing's scale parts it from
// the middle half of the entities' centres (the lower to the upper quartile);
// the scale is the largest of that middle half's widths and the median entity's
// size. One stray entity then cannot shrink the drawing to a dot, while a frame
// around the drawing or a drawing spread evenly keeps everything.
inline constexpr double kReach = 20.0;
[[nodiscard]] std::vector<bool> keptForExtents(const std::vector<cad::Box>& boxes);

}  // namespace cadhost
