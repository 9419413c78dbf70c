#pragma once

// The convex hull of points in a plane and the directions of the rectangles
// that rotating calipers lay round it; the smallest rectangle around a shape
// has one side along an edge of its hull.
#include <vector>

namespace cad {

struct Point2 {
    double x = 0.0;
    double y = 0.0;
};

// Counter-clockwise, collinear points dropped; points that are not finite are
// left out. Fewer than three points come back as they are, sorted.
[[nodiscard]] std::vector<Point2> convexHull(std::vector<Point2> points);

// A direction of a rectangle's x axis (radians from the plane's x) and the
// area of the rectangle along it that holds the hull.
struct Candidate {
    double angle = 0.0;
    double area = 0.0;
};

// The directions of the hull's edges with the area of the rectangle each
// gives, the plane's own x (angle 0) first.
[[nodiscard]] std::vector<Candidate> caliperDirections(const std::vector<Point2>& hull);

// The sides of the smallest rectangle around the hull, the larger first.
struct RectangleSides {
    double larger = 0.0;
    double smaller = 0.0;
};
[[nodiscard]] RectangleSides smallestRectangle(const std::vector<Point2>& hull);

}  // namespace cad
