/*
 * Finds the convex hull of plane points and the smallest-area rectangle around it. convexHull
 * filters, sorts and chains the points into a counter-clockwise hull. caliperDirections measures
 * the box aligned with the plane's x axis and the box aligned with each hull edge.
 * smallestRectangle takes the smallest of those areas and measures that box's sides again from the
 * hull. The last two need convexHull's counter-clockwise order, because they take each edge's left
 * normal as pointing into the hull.
 */
#include "Calipers.h"

#include <algorithm>
#include <cmath>

namespace cad {

namespace {

// Positive when o, a, b turn counter-clockwise and zero when they are collinear; o (0,0), a (1,0),
// b (1,1) gives 1.
double cross2(Point2 o, Point2 a, Point2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

}  // namespace

std::vector<Point2> convexHull(std::vector<Point2> p) {
    // Non-finite points are removed before sorting, since a NaN would break the ordering the
    // comparison must keep.
    std::erase_if(p, [](Point2 q) { return !std::isfinite(q.x) || !std::isfinite(q.y); });
    std::sort(p.begin(), p.end(),
              [](Point2 a, Point2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size() < 3) {
        return p;
    }
    // Andrew's monotone chain, counter-clockwise, collinear points dropped.
    std::vector<Point2> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // A non-positive turn pops the last point, so clockwise and collinear points leave the
        // chain.
        while (k >= 2 && cross2(h[k - 2], h[k - 1], p[i]) <= 0) {
            --k;
        }
        h[k++] = p[i];
    }
    for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross2(h[k - 2], h[k - 1], p[i]) <= 0) {
            --k;
        }
        h[k++] = p[i];
    }
    // The last point added is the first one again, so it is cut off.
    h.resize(k - 1);
    return h;
}

std::vector<Candidate> caliperDirections(const std::vector<Point2>& h) {
    const std::size_t n = h.size();
    std::vector<Candidate> all;
    if (n >= 1) {
        double x0 = h[0].x, x1 = h[0].x, y0 = h[0].y, y1 = h[0].y;
        for (const Point2& p : h) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        // The axis-aligned box is always the first candidate, so min_element in smallestRectangle
        // keeps it on a tie.
        all.push_back({0.0, (x1 - x0) * (y1 - y0)});
    }
    if (n < 2) {
        return all;
    }
    if (n == 2) {
        all.push_back({std::atan2(h[1].y - h[0].y, h[1].x - h[0].x), 0.0});
        return all;
    }
    auto along = [&](std::size_t i, double ex, double ey) {
        return h[i % n].x * ex + h[i % n].y * ey;
    };
    // The caliper indices are the farthest point ahead along the edge, the farthest inward and the
    // farthest behind. along() wraps them modulo n, so they may grow past n.
    std::size_t right = 1, top = 1, left = 1;
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = h[(i + 1) % n].x - h[i].x, dy = h[(i + 1) % n].y - h[i].y;
        const double len = std::hypot(dx, dy);
        if (!(len > 0.0)) {
            continue;
        }
        const double ex = dx / len, ey = dy / len;  // along the edge
        const double nx = -ey, ny = ex;             // into the hull
        // Each caliper only ever moves forward round the hull.
        if (i == 0) {
            right = top = left = 0;
        }
        // Each caliper moves on while the next point projects no less, capped at n steps. For the
        // unit square's first edge, right stops at (1,1), top at (0,1) and left wraps to (0,0),
        // giving area 1 x 1.
        for (std::size_t s = 0; s < n && along(right + 1, ex, ey) >= along(right, ex, ey); ++s) {
            ++right;
        }
        if (i == 0) {
            top = right;
        }
        for (std::size_t s = 0; s < n && along(top + 1, nx, ny) >= along(top, nx, ny); ++s) {
            ++top;
        }
        if (i == 0) {
            left = top;
        }
        for (std::size_t s = 0; s < n && along(left + 1, ex, ey) <= along(left, ex, ey); ++s) {
            ++left;
        }
        const double width = along(right, ex, ey) - along(left, ex, ey);
        const double height = along(top, nx, ny) - along(i, nx, ny);
        all.push_back({std::atan2(ey, ex), width * height});
    }
    return all;
}

RectangleSides smallestRectangle(const std::vector<Point2>& hull) {
    const std::vector<Candidate> candidates = caliperDirections(hull);
    if (candidates.empty()) {
        return {};
    }
    const auto best =
        std::min_element(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.area < b.area; });
    // Only the direction comes from the winning candidate; the sides are measured from the hull in
    // the frame turned by that angle.
    const double c = std::cos(best->angle), s = std::sin(best->angle);
    double u0 = HUGE_VAL, u1 = -HUGE_VAL, v0 = HUGE_VAL, v1 = -HUGE_VAL;
    for (const Point2& p : hull) {
        const double u = p.x * c + p.y * s, v = -p.x * s + p.y * c;
        u0 = std::min(u0, u);
        u1 = std::max(u1, u);
        v0 = std::min(v0, v);
        v1 = std::max(v1, v);
    }
    const double a = u1 - u0, b = v1 - v0;
    return {std::max(a, b), std::min(a, b)};
}

}  // namespace cad
