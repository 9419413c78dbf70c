#pragma once

#include <array>
#include <string>
#include <vector>

// ACIS bodies for the part-box tests, written as SAT 700 text lines.
namespace cad::test {

using Vec = std::array<double, 3>;

// Where a body's own coordinates go: world = x*rows[0] + y*rows[1] + z*rows[2] + move.
struct Placing {
    std::array<Vec, 3> rows{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Vec move{};
};

// A point of a closed outline in the body's xy plane and the bulge of the
// segment that starts there (0 straight, tan of a quarter of the arc's angle).
struct OutlinePoint {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
};

// The prism of a counter-clockwise outline from z = 0 to z = height: a bottom
// and a top face, a plane for each straight side and a cylinder for each arc.
[[nodiscard]] std::vector<std::string> prismSat(const std::vector<OutlinePoint>& outline,
                                                double height, const Placing& placing);

// A whole sphere of the radius about the body's origin: one face, no edges.
[[nodiscard]] std::vector<std::string> sphereSat(double radius, const Placing& placing);

// A rectangle w x h with its four corners rounded (bulge arcs) or cut at 45
// degrees by r, centred on the origin.
[[nodiscard]] std::vector<OutlinePoint> roundedRectangle(double w, double h, double r);
[[nodiscard]] std::vector<OutlinePoint> chamferedRectangle(double w, double h, double r);

// The rotation by angle (degrees) about an axis through the origin.
[[nodiscard]] std::array<Vec, 3> rotation(Vec axis, double degrees);

}  // namespace cad::test
