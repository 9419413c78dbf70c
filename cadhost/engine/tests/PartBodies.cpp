/*
 * Builds SAT text lines for the part-box tests: a shared preamble and transform, then the records
 * of a whole sphere or of a prism extruded from a closed outline of straight and bulged segments.
 * Helpers give rotations and rounded or chamfered rectangle outlines. A record's place in the
 * returned list is its number, so every $ reference depends on the exact order in which records
 * are pushed. Body, lump, transform and shell are records 0 to 3 in both bodies.
 */
#include "PartBodies.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace cad::test {

namespace {

// Shortest text that reads back to the same double, so coordinates survive the round trip exactly.
std::string num(double v) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

std::string vec(const Vec& v) {
    return num(v[0]) + " " + num(v[1]) + " " + num(v[2]);
}

// A reference to record i; $-1 is written literally where there is none.
std::string ptr(int i) {
    return "$" + std::to_string(i);
}

// The three leading lines precede the records; the transform line becomes record 2 once the caller
// inserts body and lump before it.
std::vector<std::string> header(const Placing& p) {
    std::string t = "transform $-1 -1 ";
    for (const Vec& r : p.rows) {
        t += vec(r) + " ";
    }
    t += vec(p.move) + " 1 rotate no_reflect no_shear #";
    return {"700 0 1 0", "@7 Detalex @8 ACIS 7.0 @0 ", "1 9.9999999999999995e-07 1e-10", t};
}

}  // namespace

// The axis is normalised first so the formula gets a unit vector; it must not be zero.
std::array<Vec, 3> rotation(Vec a, double degrees) {
    const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    for (double& c : a) {
        c /= l;
    }
    const double t = degrees * std::numbers::pi / 180.0, c = std::cos(t), s = std::sin(t);
    // Rodrigues: the images of the unit vectors are the rows.
    std::array<Vec, 3> rows{};
    // Row i is e_i rotated: e c + (a x e) s + a (a.e)(1 - c). For a 90 degree turn about z, e_0
    // gives d = 0 and a x e = (0, 1, 0), so row 0 is (0, 1, 0) and x maps onto y.
    for (int i = 0; i < 3; ++i) {
        Vec e{};
        e[static_cast<std::size_t>(i)] = 1.0;
        const double d = a[0] * e[0] + a[1] * e[1] + a[2] * e[2];
        const Vec x{a[1] * e[2] - a[2] * e[1], a[2] * e[0] - a[0] * e[2],
                    a[0] * e[1] - a[1] * e[0]};
        for (std::size_t k = 0; k < 3; ++k) {
            rows[static_cast<std::size_t>(i)][k] = e[k] * c + x[k] * s + a[k] * d * (1 - c);
        }
    }
    return rows;
}

std::vector<OutlinePoint> roundedRectangle(double w, double h, double r) {
    // b = tan(pi/8) is the bulge of a quarter circle. The points run counter-clockwise from the
    // bottom side, each straight side followed by a corner arc.
    const double x = w / 2, y = h / 2, b = std::tan(std::numbers::pi / 8);
    return {{-x + r, -y, 0}, {x - r, -y, b}, {x, -y + r, 0}, {x, y - r, b},
            {x - r, y, 0},   {-x + r, y, b}, {-x, y - r, 0}, {-x, -y + r, b}};
}

std::vector<OutlinePoint> chamferedRectangle(double w, double h, double r) {
    const double x = w / 2, y = h / 2;
    // The same eight points with every bulge 0, so each corner becomes a straight cut r along both
    // sides.
    return {{-x + r, -y, 0}, {x - r, -y, 0}, {x, -y + r, 0}, {x, y - r, 0},
            {x - r, y, 0},   {-x + r, y, 0}, {-x, y - r, 0}, {-x, -y + r, 0}};
}

std::vector<std::string> prismSat(const std::vector<OutlinePoint>& outline, double height,
                                  const Placing& placing) {
    const int n = static_cast<int>(outline.size());
    // Record numbers: 0 body, 1 lump, 2 transform, 3 shell, then blocks of records.
    const int faces = 4;                   // n sides, bottom, top
    // Each block starts where the previous one ends: n + 2 faces, loops and surfaces, 6n coedges,
    // 3n edges, 3n curves, 2n vertices and 2n points. The pushes below must follow these blocks in
    // order.
    const int loops = faces + n + 2;       // one per face
    const int surfaces = loops + n + 2;    // one per face
    const int coedges = surfaces + n + 2;  // bottom n, top n, sides 4n
    const int edges = coedges + 6 * n;     // bottom n, top n, vertical n
    const int curves = edges + 3 * n;      // one per edge
    const int vertices = curves + 3 * n;   // bottom n, top n
    const int points = vertices + 2 * n;   // one per vertex
    const int bottomFace = n, topFace = n + 1;

    auto at = [&](int i, double z) {
        // Wraps i into 0..n-1, so at(i + 1) of the last point is the first point.
        const OutlinePoint& p = outline[static_cast<std::size_t>((i + n) % n)];
        return Vec{p.x, p.y, z};
    };
    // The centre and radius of the arc from point i to i+1.
    auto arc = [&](int i, Vec& centre, double& radius) {
        const Vec a = at(i, 0), b = at(i + 1, 0);
        const double bulge = outline[static_cast<std::size_t>(i)].bulge;
        const double dx = b[0] - a[0], dy = b[1] - a[1], chord = std::hypot(dx, dy);
        // angle is the arc's included angle, and offset is the signed distance from the chord
        // midpoint to the centre along the left normal (-dy, dx)/chord. For a roundedRectangle
        // corner, the chord is r√2 and (1 - b²)/(2b) = 1, giving offset r/√2, centre (x - r, -y +
        // r) and radius r. A bulge of 1 puts the centre on the midpoint. Called only for non-zero
        // bulges.
        const double angle = 4 * std::atan(bulge);
        radius = chord / (2 * std::sin(std::fabs(angle) / 2));
        const double offset = chord / 2 * (1 - bulge * bulge) / (2 * bulge);
        centre = {(a[0] + b[0]) / 2 - dy / chord * offset, (a[1] + b[1]) / 2 + dx / chord * offset,
                  0};
    };

    std::vector<std::string> r = header(placing);
    // Body and lump go after the preamble lines and before the transform, making them records 0
    // and 1.
    r.insert(r.begin() + 3, {"body $-1 -1 $-1 $1 $-1 $2 #", "lump $-1 -1 $-1 $-1 $3 $0 #"});
    r.push_back("shell $-1 -1 $-1 $-1 $-1 " + ptr(faces) + " $-1 $1 #");
    for (int f = 0; f < n + 2; ++f) {
        // Each face links to the following face; the last ends the chain with $-1.
        r.push_back("face $-1 -1 $-1 " + (f + 1 < n + 2 ? ptr(faces + f + 1) : "$-1") + " " +
                    ptr(loops + f) + " $3 $-1 " + ptr(surfaces + f) + " forward single #");
    }
    // Coedges of face f: sides 4 each from 0, then bottom n, then top n.
    auto sideCoedge = [&](int i, int k) { return coedges + 4 * i + k; };
    auto bottomCoedge = [&](int i) { return coedges + 4 * n + i; };
    auto topCoedge = [&](int i) { return coedges + 5 * n + i; };
    for (int f = 0; f < n + 2; ++f) {
        const int first =
            f < n ? sideCoedge(f, 0) : (f == bottomFace ? bottomCoedge(0) : topCoedge(0));
        r.push_back("loop $-1 -1 $-1 $-1 " + ptr(first) + " " + ptr(faces + f) + " #");
    }
    for (int i = 0; i < n; ++i) {
        const Vec a = at(i, 0), b = at(i + 1, 0);
        if (outline[static_cast<std::size_t>(i)].bulge == 0.0) {
            const double dx = b[0] - a[0], dy = b[1] - a[1], l = std::hypot(dx, dy);
            // The normal (dy, -dx)/l points to the right of the side's direction, which is outward
            // for a counter-clockwise outline.
            r.push_back("plane-surface $-1 -1 $-1 " + vec(a) + " " + vec({dy / l, -dx / l, 0}) +
                        " " + vec({dx / l, dy / l, 0}) + " forward_v I I I I #");
        } else {
            Vec c;
            double radius = 0;
            arc(i, c, radius);
            // A cone record about a z axis through the arc's centre with the arc's radius, giving
            // that side's cylinder.
            r.push_back("cone-surface $-1 -1 $-1 " + vec(c) + " 0 0 1 " + num(radius) +
                        " 0 0 1 I I 0 1 " + num(radius) + " forward I I I I #");
        }
    }
    // The bottom plane faces -z through the origin; the top faces +z at the height.
    r.push_back("plane-surface $-1 -1 $-1 0 0 0 0 0 -1 1 0 0 forward_v I I I I #");
    r.push_back("plane-surface $-1 -1 $-1 0 0 " + num(height) + " 0 0 1 1 0 0 forward_v I I I I #");

    // Edges: bottom i (i -> i+1 at z 0), top i (at height), vertical i (at point i).
    auto bottomEdge = [&](int i) { return edges + (i + n) % n; };
    auto topEdge = [&](int i) { return edges + n + (i + n) % n; };
    auto verticalEdge = [&](int i) { return edges + 2 * n + (i + n) % n; };
    auto coedge = [&](int self, int next, int prev, int edge, bool reversed, int loop) {
        return "coedge $-1 -1 $-1 " + ptr(self == next ? self : next) + " " + ptr(prev) + " $-1 " +
               ptr(edge) + (reversed ? " reversed " : " forward ") + ptr(loop) + " $-1 #";
    };
    // Each side loop runs along the bottom edge forward, up the vertical at i + 1, back along the
    // top edge and down the vertical at i.
    for (int i = 0; i < n; ++i) {
        const int c0 = sideCoedge(i, 0);
        r.push_back(coedge(c0, c0 + 1, c0 + 3, bottomEdge(i), false, loops + i));
        r.push_back(coedge(c0 + 1, c0 + 2, c0, verticalEdge(i + 1), false, loops + i));
        r.push_back(coedge(c0 + 2, c0 + 3, c0 + 1, topEdge(i), true, loops + i));
        r.push_back(coedge(c0 + 3, c0, c0 + 2, verticalEdge(i), true, loops + i));
    }
    for (int i = 0; i < n; ++i) {  // the bottom runs clockwise seen from above
        // Next is i - 1 and prev is i + 1, with the edges reversed, so this loop runs opposite to
        // the top's.
        r.push_back(coedge(bottomCoedge(i), bottomCoedge((i + n - 1) % n),
                           bottomCoedge((i + 1) % n), bottomEdge(i), true, loops + bottomFace));
    }
    for (int i = 0; i < n; ++i) {
        r.push_back(coedge(topCoedge(i), topCoedge((i + 1) % n), topCoedge((i + n - 1) % n),
                           topEdge(i), false, loops + topFace));
    }
    auto bottomVertex = [&](int i) { return vertices + (i + n) % n; };
    auto topVertex = [&](int i) { return vertices + n + (i + n) % n; };
    for (int level = 0; level < 2; ++level) {
        for (int i = 0; i < n; ++i) {
            const int from = level ? topVertex(i) : bottomVertex(i);
            const int to = level ? topVertex(i + 1) : bottomVertex(i + 1);
            const int user = level ? topCoedge(i) : sideCoedge(i, 0);
            // Bottom and top edges run from vertex i at parameter 0 to vertex i + 1 at 1. The
            // side's first coedge owns the bottom one, the top coedge the top one.
            r.push_back("edge $-1 -1 $-1 " + ptr(from) + " 0 " + ptr(to) + " 1 " + ptr(user) + " " +
                        ptr(curves + level * n + i) + " forward @7 unknown #");
        }
    }
    for (int i = 0; i < n; ++i) {
        // Vertical edges run from parameter 0 to height and are owned by the side coedge that
        // walks down them.
        r.push_back("edge $-1 -1 $-1 " + ptr(bottomVertex(i)) + " 0 " + ptr(topVertex(i)) + " " +
                    num(height) + " " + ptr(sideCoedge(i, 3)) + " " + ptr(curves + 2 * n + i) +
                    " forward @7 unknown #");
    }
    for (int level = 0; level < 2; ++level) {
        const double z = level ? height : 0.0;
        for (int i = 0; i < n; ++i) {
            const Vec a = at(i, z), b = at(i + 1, z);
            const double bulge = outline[static_cast<std::size_t>(i)].bulge;
            if (bulge == 0.0) {
                const double dx = b[0] - a[0], dy = b[1] - a[1], l = std::hypot(dx, dy);
                r.push_back("straight-curve $-1 -1 $-1 " + vec(a) + " " + vec({dx / l, dy / l, 0}) +
                            " I I #");
            } else {
                Vec c;
                double radius = 0;
                arc(i, c, radius);
                // arc() leaves the centre at z 0, so it is lifted to this level. The major axis
                // from the centre to the start point, with ratio 1, makes the ellipse a circle;
                // its normal is +z for a positive bulge.
                c[2] = z;
                const Vec major{a[0] - c[0], a[1] - c[1], 0};
                r.push_back("ellipse-curve $-1 -1 $-1 " + vec(c) +
                            (bulge > 0 ? " 0 0 1 " : " 0 0 -1 ") + vec(major) + " 1 I I #");
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        r.push_back("straight-curve $-1 -1 $-1 " + vec(at(i, 0)) + " 0 0 1 I I #");
    }
    for (int level = 0; level < 2; ++level) {
        for (int i = 0; i < n; ++i) {
            // Vertex i refers to the edge that starts there and to its point record.
            r.push_back("vertex $-1 -1 $-1 " + ptr(level ? topEdge(i) : bottomEdge(i)) + " " +
                        ptr(points + level * n + i) + " #");
        }
    }
    for (int level = 0; level < 2; ++level) {
        for (int i = 0; i < n; ++i) {
            r.push_back("point $-1 -1 $-1 " + vec(at(i, level ? height : 0.0)) + " #");
        }
    }
    return r;
}

std::vector<std::string> sphereSat(double radius, const Placing& placing) {
    // Record 3 is the shell, 4 its single face and 5 the sphere surface. The face has no loop
    // ($-1), so it covers the whole sphere.
    std::vector<std::string> r = header(placing);
    r.insert(r.begin() + 3, {"body $-1 -1 $-1 $1 $-1 $2 #", "lump $-1 -1 $-1 $-1 $3 $0 #"});
    r.push_back("shell $-1 -1 $-1 $-1 $-1 $4 $-1 $1 #");
    r.push_back("face $-1 -1 $-1 $-1 $-1 $3 $-1 $5 forward single #");
    r.push_back("sphere-surface $-1 -1 $-1 0 0 0 " + num(radius) +
                " 1 0 0 0 0 1 forward_v I I I I #");
    return r;
}

}  // namespace cad::test
