/*
 * Converts the groups of curve-like entities into Emitter calls for segments, points, ellipse
 * arcs, point paths, splines and face edges. emitCurve reads entities held in one record, while
 * emitPolyline gathers the VERTEX records that follow a POLYLINE through e.children(record). Both
 * hand 2D paths to emitBulgePath, which chooses between one straight path, arc segments and
 * widened bands. Entities given in their OCS are emitted inside e.transformed(ocs, ...) with their
 * thickness passed to e.extruded; lines, points, ellipses, splines, 3D polylines and meshes use
 * world coordinates. An entity without vertices throws NoExtents.
 */
#include <cmath>
#include <numbers>

#include "Emitter.h"

namespace cad {

namespace {

// A MESH's faces by their edges: group 93 is the size of the face list, whose
// 90 groups give each face's corner count and then its corner indices.
void emitMeshFaces(Emitter& e, const EntityTags& tags, const std::vector<Vec3>& pts) {
    // Without group 93 there is no face list, so only the vertices are emitted.
    const std::size_t listAt = tags.find(93);
    if (listAt >= tags.size()) {
        e.points(pts, false, false);
        return;
    }
    const long long listSize = tags.integer(listAt);
    std::vector<long long> list;
    // Reading stops at the first group that is not 90, or once listSize values have been read.
    for (std::size_t i = listAt + 1;
         i < tags.size() && tags.code(i) == 90 && static_cast<long long>(list.size()) < listSize;
         ++i) {
        list.push_back(tags.integer(i));
    }
    std::vector<Vec3> face;
    // The list 3 0 1 2 4 1 2 3 4 gives a triangle over vertices 0, 1, 2 and a quad over 1, 2, 3,
    // 4; i moves past each face's indices.
    for (std::size_t i = 0; i < list.size();) {
        const long long n = list[i++];
        // A count of zero or less, or more than the indices left, ends the list there.
        if (n <= 0 || static_cast<std::size_t>(n) > list.size() - i) {
            break;
        }
        face.clear();
        for (long long k = 0; k < n; ++k, ++i) {
            const long long idx = list[i];
            // Indices outside the vertex list are dropped, and a face left with two corners or
            // fewer is not closed.
            if (idx >= 0 && idx < static_cast<long long>(pts.size())) {
                face.push_back(pts[static_cast<std::size_t>(idx)]);
            }
        }
        e.points(face, true, face.size() > 2);
    }
}

// A polygon mesh of M x N vertices (groups 71 and 72) by its rows and columns;
// flags 1 and 32 close it in the M and N directions.
void emitPolygonMesh(Emitter& e, const EntityTags& tags, const std::vector<Vec3>& pts, int flags) {
    const long long m = tags.integerOr(71, 0), n = tags.integerOr(72, 0);
    // Invalid counts, or more cells than vertices, fall back to the bare vertices.
    if (m < 1 || n < 1 || m * n > static_cast<long long>(pts.size())) {
        e.points(pts, false, false);
        return;
    }
    // Vertices are stored row by row: with m = 2 and n = 3, vertex (1, 2) is pts[5].
    auto at = [&](long long i, long long j) { return pts[static_cast<std::size_t>(i * n + j)]; };
    std::vector<Vec3> line;
    for (long long i = 0; i < m; ++i) {
        line.clear();
        for (long long j = 0; j < n; ++j) {
            line.push_back(at(i, j));
        }
        // Each of the m rows runs along N and is closed by flag 32; each of the n columns below
        // runs along M and is closed by flag 1.
        e.points(line, true, (flags & 32) != 0);
    }
    for (long long j = 0; j < n; ++j) {
        line.clear();
        for (long long i = 0; i < m; ++i) {
            line.push_back(at(i, j));
        }
        e.points(line, true, (flags & 1) != 0);
    }
}

constexpr double kDeg = std::numbers::pi / 180.0;

Vec3 normalOf(const EntityTags& tags) {
    return tags.pointOr(210, {0, 0, 1});
}

// The arc of a polyline segment from a to b with a bulge (tan of a quarter
// of the included angle, positive counter-clockwise), in OCS.
void bulgeSegment(Emitter& e, Vec3 a, Vec3 b, double bulge) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double chord = std::hypot(dx, dy);
    // A zero or non-finite bulge, or a zero-length chord, draws a straight segment.
    if (bulge == 0.0 || chord == 0.0 || !std::isfinite(bulge)) {
        e.segment(a, b);
        return;
    }
    // Bulge 1 gives an angle of pi, a semicircle whose radius is half the chord; bulge 0.5 gives
    // about 106.3 degrees and a radius of 0.625 chord.
    const double angle = 4.0 * std::atan(bulge);
    const double radius = chord / (2.0 * std::sin(std::fabs(angle) / 2.0));
    // The centre lies on the chord's bisector, left of a->b for positive bulges.
    const double offset = (chord / 2.0) * (1.0 - bulge * bulge) / (2.0 * bulge);
    const Vec3 mid{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, a.z};
    const Vec3 c{mid.x - dy / chord * offset, mid.y + dx / chord * offset, a.z};
    const double start = std::atan2(a.y - c.y, a.x - c.x);
    // The ellipse runs from t0 up to t1, so a clockwise arc (negative angle) is given from b's
    // angle up to a's.
    const double t0 = angle > 0 ? start : start + angle;
    const double t1 = angle > 0 ? start + angle : start;
    // The arc takes a's z as its elevation.
    e.ellipse(c, {radius, 0, 0}, {0, radius, 0}, t0, t1);
}

// A path vertex, whose bulge and widths describe the segment from it to the next vertex.
struct Vertex2 {
    Vec3 p;
    double bulge = 0.0;
    double startWidth = 0.0;
    double endWidth = 0.0;
};

// A wide segment covers the band around its centre line: a quadrilateral for
// a straight one, two concentric arcs for a curved one.
void wideSegment(Emitter& e, const Vertex2& a, Vec3 b) {
    const double dx = b.x - a.p.x, dy = b.y - a.p.y;
    const double chord = std::hypot(dx, dy);
    // A zero-length segment has no direction for a band, so only its point is emitted.
    if (chord == 0.0) {
        e.point(a.p);
        return;
    }
    if (a.bulge == 0.0 || !std::isfinite(a.bulge)) {
        // This is the unit normal left of the segment; each end is widened by half its own width,
        // so a taper shows.
        const Vec3 n{-dy / chord, dx / chord, 0.0};
        const double h0 = a.startWidth / 2.0, h1 = a.endWidth / 2.0;
        const Vec3 quad[4] = {a.p + n * h0, b + n * h1, b - n * h1, a.p - n * h0};
        e.points(quad, true, true);
        return;
    }
    const double angle = 4.0 * std::atan(a.bulge);
    const double radius = chord / (2.0 * std::sin(std::fabs(angle) / 2.0));
    const double offset = (chord / 2.0) * (1.0 - a.bulge * a.bulge) / (2.0 * a.bulge);
    const Vec3 c{(a.p.x + b.x) / 2.0 - dy / chord * offset,
                 (a.p.y + b.y) / 2.0 + dx / chord * offset, a.p.z};
    const double start = std::atan2(a.p.y - c.y, a.p.x - c.x);
    const double t0 = angle > 0 ? start : start + angle;
    const double t1 = angle > 0 ? start + angle : start;
    // The arcs use the larger of the two widths, so a tapered arc gives a band of even width; the
    // inner radius stops at zero.
    const double half = std::max(a.startWidth, a.endWidth) / 2.0;
    for (double r : {radius + half, std::max(0.0, radius - half)}) {
        e.ellipse(c, {r, 0, 0}, {0, r, 0}, t0, t1);
    }
}

void bulgePath(Emitter& e, const std::vector<Vertex2>& v, bool closed) {
    if (v.size() == 1) {
        e.point(v[0].p);
        return;
    }
    // Width takes precedence over bulge: if any vertex has a width, every segment goes through
    // wideSegment.
    bool straight = true;
    bool wide = false;
    for (const Vertex2& x : v) {
        straight = straight && x.bulge == 0.0;
        wide = wide || x.startWidth > 0.0 || x.endWidth > 0.0;
    }
    // A closed path also joins the last vertex back to the first, so three vertices give three
    // segments instead of two.
    const std::size_t n = closed ? v.size() : v.size() - 1;
    if (wide) {
        for (std::size_t i = 0; i < n; ++i) {
            wideSegment(e, v[i], v[(i + 1) % v.size()].p);
        }
        return;
    }
    if (straight) {
        std::vector<Vec3> pts;
        pts.reserve(v.size());
        for (const Vertex2& x : v) {
            pts.push_back(x.p);
        }
        // With no bulges and no widths, the vertices go out as one path.
        e.points(pts, true, closed);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        bulgeSegment(e, v[i].p, v[(i + 1) % v.size()].p, v[i].bulge);
    }
}

}  // namespace

void emitBulgePath(Emitter& e, const std::vector<Vec3>& pts, const std::vector<double>& bulges,
                   bool closed, const std::vector<std::pair<double, double>>* widths) {
    std::vector<Vertex2> v;
    v.reserve(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // Missing bulges count as zero, and widths are optional and taken as absolute values.
        Vertex2 x{pts[i], i < bulges.size() ? bulges[i] : 0.0};
        if (widths && i < widths->size()) {
            x.startWidth = std::fabs((*widths)[i].first);
            x.endWidth = std::fabs((*widths)[i].second);
        }
        v.push_back(x);
    }
    if (!v.empty()) {
        bulgePath(e, v, closed);
    }
}

SplineData readSpline(const EntityTags& tags, std::vector<Vec3>* fitPoints) {
    SplineData s;
    // The degree comes from group 71 and is 3 when absent.
    s.degree = static_cast<int>(tags.integerOr(71, 3));
    // Groups are gathered in stored order, which keeps knots, weights and control points aligned
    // by position.
    for (std::size_t i = 0; i < tags.size(); ++i) {
        switch (tags.code(i)) {
            case 40:
                s.knots.push_back(tags.real(i));
                break;
            case 41:
                s.weights.push_back(tags.real(i));
                break;
            case 10:
                s.points.push_back(tags.point(i));
                break;
            case 11:
                if (fitPoints) {
                    fitPoints->push_back(tags.point(i));
                }
                break;
            default:
                break;
        }
    }
    return s;
}

void emitCurve(Emitter& e, const EntityTags& tags, EntityKind kind) {
    const Vec3 normal = normalOf(tags);
    const Affine ocs = Affine::ocs(normal);
    const double thickness = tags.realOr(39, 0.0);
    // This is the extrusion for entities given in world coordinates (line, point): the thickness
    // along the OCS z axis, expressed in world terms.
    const Vec3 lift = ocs.z * thickness;
    switch (kind) {
        case EntityKind::Line: {
            const Vec3 a = tags.pointOr(10, {}), b = tags.pointOr(11, {});
            e.extruded(lift, [&] { e.segment(a, b); });
            break;
        }
        case EntityKind::Point: {
            const Vec3 p = tags.pointOr(10, {});
            e.extruded(lift, [&] { e.point(p); });
            break;
        }
        case EntityKind::Circle:
        case EntityKind::Arc: {
            const Vec3 c = tags.pointOr(10, {});
            const double r = tags.realOr(40, 0.0);
            double t0 = 0.0, t1 = 2.0 * std::numbers::pi;
            if (kind == EntityKind::Arc) {
                // Arc angles are in degrees; t1 is raised by full turns until it is not below t0,
                // then capped at one turn, so 350 to 10 becomes 350 to 370, a 20-degree arc.
                t0 = tags.realOr(50, 0.0) * kDeg;
                t1 = tags.realOr(51, 360.0) * kDeg;
                while (t1 < t0) {
                    t1 += 2.0 * std::numbers::pi;
                }
                if (t1 - t0 > 2.0 * std::numbers::pi) {
                    t1 = t0 + 2.0 * std::numbers::pi;
                }
            }
            // Circles and arcs are given in OCS, so they are emitted inside the OCS transform with
            // the thickness along its z.
            e.transformed(ocs, [&] {
                e.extruded({0, 0, thickness}, [&] { e.ellipse(c, {r, 0, 0}, {0, r, 0}, t0, t1); });
            });
            break;
        }
        case EntityKind::Ellipse: {
            const Vec3 c = tags.pointOr(10, {});
            const Vec3 major = tags.pointOr(11, {1, 0, 0});
            const double ratio = tags.realOr(40, 1.0);
            const double len = length(normal);
            const Vec3 n = len > 0 ? normal * (1.0 / len) : Vec3{0, 0, 1};
            // The minor axis is the unit normal crossed with the major axis and scaled by the
            // ratio; the parameters are already in radians.
            const Vec3 minor = cross(n, major) * ratio;
            double t0 = tags.realOr(41, 0.0), t1 = tags.realOr(42, 2.0 * std::numbers::pi);
            while (t1 < t0) {
                t1 += 2.0 * std::numbers::pi;
            }
            if (t1 - t0 > 2.0 * std::numbers::pi) {
                t1 = t0 + 2.0 * std::numbers::pi;
            }
            e.ellipse(c, major, minor, t0, t1);
            break;
        }
        case EntityKind::LwPolyline: {
            const double elevation = tags.realOr(38, 0.0);
            std::vector<Vec3> pts;
            std::vector<double> bulges;
            const double constant = tags.realOr(43, 0.0);
            std::vector<std::pair<double, double>> widths;
            // No more vertices than half the groups: room made once.
            pts.reserve(tags.size() / 2);
            bulges.reserve(tags.size() / 2);
            widths.reserve(tags.size() / 2);
            for (std::size_t i = 0; i < tags.size(); ++i) {
                const int c = tags.code(i);
                // Group 10 starts a new vertex with its x, and the 20, 42, 40 and 41 groups after
                // it fill that vertex's y, bulge and widths; group 43 supplies the default for
                // both widths.
                if (c == 10) {
                    pts.push_back({tags.real(i), 0.0, elevation});
                    bulges.push_back(0.0);
                    widths.emplace_back(constant, constant);
                } else if (c == 20 && !pts.empty()) {
                    pts.back().y = tags.real(i);
                } else if (c == 42 && !bulges.empty()) {
                    bulges.back() = tags.real(i);
                } else if (c == 40 && !widths.empty()) {
                    widths.back().first = tags.real(i);
                } else if (c == 41 && !widths.empty()) {
                    widths.back().second = tags.real(i);
                }
            }
            if (pts.empty()) {
                throw NoExtents{QStringLiteral("the polyline has no vertices")};
            }
            const bool closed = (tags.integerOr(70, 0) & 1) != 0;
            e.transformed(ocs, [&] {
                e.extruded({0, 0, thickness},
                           [&] { emitBulgePath(e, pts, bulges, closed, &widths); });
            });
            break;
        }
        case EntityKind::Face3d: {
            std::vector<Vec3> pts;
            for (int code : {10, 11, 12, 13}) {
                const std::size_t i = tags.find(code);
                if (i < tags.size()) {
                    pts.push_back(tags.point(i));
                }
            }
            // Group 70 hides edges: bit k the edge from corner k to the next.
            const long long hidden = tags.integerOr(70, 0);
            std::vector<bool> visible;
            for (std::size_t k = 0; k < pts.size(); ++k) {
                // A value of 5 in group 70 hides the edges from corner 0 to 1 and from corner 2 to
                // 3.
                visible.push_back(!(hidden & (1LL << k)));
            }
            e.faceEdges(pts, visible);
            break;
        }
        case EntityKind::Solid:
        case EntityKind::Trace: {
            std::vector<Vec3> pts;
            // Group 13 is read before 12 because a solid stores its third and fourth corners
            // crosswise, and this order walks its outline.
            for (int code : {10, 11, 13, 12}) {
                const std::size_t i = tags.find(code);
                if (i < tags.size()) {
                    pts.push_back(tags.point(i));
                }
            }
            // A solid's corners share the first corner's elevation.
            for (Vec3& p : pts) {
                p.z = pts.front().z;
            }
            e.transformed(ocs, [&] {
                e.extruded({0, 0, thickness}, [&] { e.points(pts, true, true); });
            });
            break;
        }
        case EntityKind::Spline:
        case EntityKind::Helix: {
            std::vector<Vec3> fit;
            SplineData s = readSpline(tags, &fit);
            if (s.points.empty() && !fit.empty()) {
                // Only fit points: the curve passes through them.
                e.points(fit, true, false);
            } else if (s.points.empty()) {
                throw NoExtents{QStringLiteral("the spline has no control points")};
            } else {
                e.spline(std::move(s));
            }
            break;
        }
        case EntityKind::Mesh: {
            std::vector<Vec3> pts;
            for (std::size_t i = 0; i < tags.size(); ++i) {
                if (tags.code(i) == 10) {
                    pts.push_back(tags.point(i));
                }
            }
            // For a box only the vertices matter, so no faces are built.
            if (e.forBox()) {
                e.points(pts, false, false);
            } else {
                emitMeshFaces(e, tags, pts);
            }
            break;
        }
        default:
            break;
    }
}

void emitPolyline(Emitter& e, const EntityTags& tags, std::uint32_t record) {
    const int flags = static_cast<int>(tags.integerOr(70, 0));
    const Vec3 normal = normalOf(tags);
    const double thickness = tags.realOr(39, 0.0);
    // A 2D polyline's elevation is the z of the header's own group 10, and each vertex's z is
    // replaced by it below.
    const double elevation = tags.pointOr(10, {}).z;
    std::vector<Vec3> pts;
    std::vector<double> bulges;
    std::vector<std::array<long long, 4>> faces;
    std::vector<std::pair<double, double>> widths;
    // The header's widths (40, 41) are the defaults for vertices that give none.
    const double startWidth = tags.realOr(40, 0.0), endWidth = tags.realOr(41, 0.0);
    for (const EntityTags& v : e.children(record)) {
        if (v.size() == 0 || v.text(0) != "VERTEX") {
            continue;
        }
        const int vf = static_cast<int>(v.integerOr(70, 0));
        if (flags & 64) {
            // Polyface: vertices carry 64 and 128, face records only 128.
            if ((vf & 128) && !(vf & 64)) {
                // Groups 71 to 74 are the face's corner indices, counted from 1.
                faces.push_back({v.integerOr(71, 0), v.integerOr(72, 0), v.integerOr(73, 0),
                                 v.integerOr(74, 0)});
                continue;
            }
        } else if (vf & 16) {
            continue;  // a spline frame control point is not on the curve
        }
        pts.push_back(v.pointOr(10, {}));
        bulges.push_back(v.realOr(42, 0.0));
        widths.emplace_back(v.realOr(40, startWidth), v.realOr(41, endWidth));
    }
    if (pts.empty()) {
        throw NoExtents{QStringLiteral("the polyline has no vertices")};
    }
    if (flags & (8 | 16 | 64)) {
        // 3D polylines and meshes are in world coordinates.
        if (flags & 64) {
            // A polyface without face records falls back to its vertices.
            if (faces.empty()) {
                e.points(pts, false, false);
            }
            for (const auto& f : faces) {
                // A negative index hides the edge that starts at that corner.
                std::vector<Vec3> face;
                std::vector<bool> visible;
                for (long long k : f) {
                    // Index 0 becomes -1 and is dropped, so a face stored with a fourth index of 0
                    // keeps three corners.
                    const long long idx = std::llabs(k) - 1;
                    if (idx >= 0 && idx < static_cast<long long>(pts.size())) {
                        face.push_back(pts[static_cast<std::size_t>(idx)]);
                        visible.push_back(k > 0);
                    }
                }
                e.faceEdges(face, visible);
            }
        } else if ((flags & 16) && !e.forBox()) {
            // A polygon mesh is drawn as rows and columns unless only a box is wanted; then, like
            // a 3D polyline, its vertices form one path and their bulges and widths are ignored.
            emitPolygonMesh(e, tags, pts, flags);
        } else {
            e.points(pts, true, (flags & 1) != 0);
        }
        return;
    }
    // Bulges and widths apply only to 2D polylines, which lie in their OCS at one elevation.
    for (Vec3& p : pts) {
        p.z = elevation;
    }
    const Affine ocs = Affine::ocs(normal);
    e.transformed(ocs, [&] {
        e.extruded({0, 0, thickness},
                   [&] { emitBulgePath(e, pts, bulges, (flags & 1) != 0, &widths); });
    });
}

}  // namespace cad
