/*
 * Computes a part's size from the corners of its box: the absolute extent on each axis, the
 * thickness filter, and then the extents sorted so that the largest becomes the length and the
 * smallest the thickness.
 */
#include "PartRule.h"

#include <algorithm>
#include <cmath>

std::optional<PartSize> partSize(const std::array<double, 3>& lower,
                                 const std::array<double, 3>& upper,
                                 const ThicknessBounds& bounds) {
    std::array<double, 3> extents{};
    for (std::size_t i = 0; i < 3; ++i) {
        extents[i] = std::fabs(lower[i] - upper[i]);
    }
    // E.g. bounds 10 to 40: a 600×400×18 box passes as 600, 400, 18, while a 600×400×5 box is
    // skipped because 5 is below 10.
    const bool anyBelow =
        std::any_of(extents.begin(), extents.end(), [&](double e) { return e < bounds.lower; });
    const bool allAbove =
        std::all_of(extents.begin(), extents.end(), [&](double e) { return e > bounds.upper; });
    if (anyBelow || allAbove) {
        return std::nullopt;
    }
    std::sort(extents.begin(), extents.end());
    // nearbyint rounds halves to the even neighbour in the default mode.
    return PartSize{std::nearbyint(extents[2]), std::nearbyint(extents[1]),
                    std::nearbyint(extents[0])};
}
