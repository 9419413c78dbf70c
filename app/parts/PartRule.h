#pragma once

#include <array>
#include <optional>

// The thickness filter of a scan: the smallest extent of a part must lie
// between the two bounds, both included.
struct ThicknessBounds {
    double lower = 0;
    double upper = 99999.0;
};

// Length, width and thickness of a part from the corners of its box, or
// nothing when the thickness filter skips it. All three are rounded half to
// even.
struct PartSize {
    double x;
    double y;
    double thickness;
};
[[nodiscard]] std::optional<PartSize> partSize(const std::array<double, 3>& lower,
                                               const std::array<double, 3>& upper,
                                               const ThicknessBounds& bounds);
