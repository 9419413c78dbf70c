#include "BodyExtents.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "AcisGeometry.h"
#include "BodyTransform.h"
#include "Fields.h"
#include "SatReader.h"
#include "SplineFaces.h"
#include "Splines.h"

namespace acis {

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

// Where one coedge of a loop runs.
struct LoopEdge {
    int edge = -1;
    bool reversed = false;
};

struct CurvedFace {
    RecordType surface = RecordType::Other;
    bool reversed = false;
    Vec3 centre{};
    Vec3 axis{};  // torus only
    double major = 0.0;
    double minor = 0.0;  // the sphere's radius, or the torus tube's
    std::vector<std::vector<LoopEdge>> loops;
};

struct EdgeData {
    int start = -1;  // vertex records
    int end = -1;
    int curve = -1;
    bool reversed = false;
    std::optional<double> t0;  // the edge's parameter range, when written
    std::optional<double> t1;
};

// Angles on a sphere or torus: u around the axis, v around the tube (torus) or
// up from the equator (sphere); both run counter-clockwise seen from outside.
class SurfaceChart {
public:
    SurfaceChart(const CurvedFace& face, const std::vector<std::vector<Vec3>>& rings)
        : mCentre(face.centre),
          mMajor(face.major),
          mTorus(face.surface == RecordType::TorusSurface),
          // A negative radius turns the surface's normal inwards.
          mSense((face.reversed ? -1.0 : 1.0) * (face.minor < 0.0 ? -1.0 : 1.0)) {
        mAxis = mTorus ? face.axis : poleAwayFrom(rings);
        // Any unit vector square to the axis starts the angle u.
        const Vec3 e = std::fabs(mAxis[0]) < 0.6 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        mX = e - mAxis * dot(e, mAxis);
        mX = mX * (1.0 / length(mX));
        mY = cross(mAxis, mX);
    }

    [[nodiscard]] bool inside(const std::vector<std::vector<Vec3>>& rings, const Vec3& q) const {
        const Uv p = at(q);
        double best = INFINITY;
        double side = 0.0;
        for (const auto& ring : rings) {
            // The ring in angles, each step unwrapped to the shorter way round.
            std::vector<Uv> uv;
            uv.reserve(ring.size() + 1);
            for (const Vec3& r : ring) {
                Uv a = at(r);
                if (!uv.empty()) {
                    a.u = uv.back().u + wrap(a.u - uv.back().u);
                    a.v = mTorus ? uv.back().v + wrap(a.v - uv.back().v) : a.v;
                }
                uv.push_back(a);
            }
            Uv last = at(ring.front());
            last.u = uv.back().u + wrap(last.u - uv.back().u);
            last.v = mTorus ? uv.back().v + wrap(last.v - uv.back().v) : last.v;
            uv.push_back(last);
            const std::size_t n = uv.size() - 1;
            auto leftOf = [&](std::size_t i) {
                const Uv& a = uv[i % n];
                const Uv& b = uv[i % n + 1];
                const double du = b.u - a.u, dv = b.v - a.v;
                const double len = std::hypot(du, dv);
                return len > 0.0 ? Uv{-dv / len, du / len} : Uv{0, 0};
            };
            for (std::size_t i = 0; i < n; ++i) {
                const Uv& a = uv[i];
                const Uv& b = uv[i + 1];
                const Uv ab{b.u - a.u, b.v - a.v};
                // The copy of the point, one full turn apart, nearest the step.
                Uv near{p.u + twoPi * std::round(((a.u + b.u) / 2 - p.u) / twoPi), p.v};
                if (mTorus) {
                    near.v += twoPi * std::round(((a.v + b.v) / 2 - p.v) / twoPi);
                }
                const double ll = ab.u * ab.u + ab.v * ab.v;
                double t = ll > 0.0 ? ((near.u - a.u) * ab.u + (near.v - a.v) * ab.v) / ll : 0.0;
                t = std::clamp(t, 0.0, 1.0);
                const Uv foot{a.u + ab.u * t, a.v + ab.v * t};
                const Uv off{near.u - foot.u, near.v - foot.v};
                const double dist = std::hypot(off.u, off.v);
                if (dist >= best) {
                    continue;
                }
                best = dist;
                Uv left = leftOf(i);
                if (t <= 0.0 || t >= 1.0) {
                    const Uv other = leftOf(t <= 0.0 ? i + n - 1 : i + 1);
                    left = {left.u + other.u, left.v + other.v};
                }
                side = mSense * (off.u * left.u + off.v * left.v);
            }
        }
        return best == INFINITY || side >= -1e-12 * (1.0 + best);
    }

private:
    struct Uv {
        double u = 0.0;
        double v = 0.0;
    };

    static double wrap(double a) { return a - twoPi * std::round(a / twoPi); }

    [[nodiscard]] Uv at(const Vec3& q) const {
        const Vec3 d = q - mCentre;
        const double h = dot(d, mAxis);
        const double x = dot(d, mX), y = dot(d, mY);
        const double rho = std::hypot(x, y);
        return {std::atan2(y, x), mTorus ? std::atan2(h, rho - mMajor) : std::atan2(h, rho)};
    }

    // A sphere's chart has poles where u means nothing: put them where the
    // boundary is not, square to the first loop when it is flat.
    Vec3 poleAwayFrom(const std::vector<std::vector<Vec3>>& rings) const {
        std::vector<Vec3> candidates = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
        if (!rings.empty()) {
            Vec3 n{};
            const auto& r = rings.front();
            for (std::size_t i = 0; i < r.size(); ++i) {
                n = n + cross(r[i] - mCentre, r[(i + 1) % r.size()] - mCentre);
            }
            if (length(n) > 0.0) {
                candidates.insert(candidates.begin(), n * (1.0 / length(n)));
            }
        }
        Vec3 best = candidates.front();
        double bestReach = INFINITY;
        for (const Vec3& axis : candidates) {
            double reach = 0.0;
            for (const auto& ring : rings) {
                for (const Vec3& p : ring) {
                    const Vec3 d = p - mCentre;
                    const double len = length(d);
                    reach = std::max(reach, len > 0.0 ? std::fabs(dot(d, axis)) / len : 1.0);
                }
            }
            if (reach < bestReach - 1e-9) {
                bestReach = reach;
                best = axis;
            }
        }
        return best;
    }

    Vec3 mCentre;
    Vec3 mAxis{0, 0, 1};
    Vec3 mX;
    Vec3 mY;
    double mMajor;
    bool mTorus;
    double mSense;
};

class Walker {
public:
    Walker(const RecordSet& set, const Transform* outer, EdgeVisitor* edges)
        : mSet(set),
          mOuter(outer),
          mEdges(edges),
          mSeen(set.records.size(), 0),
          mSplines(set),
          mPointBudget(4 * set.tokens.size() + 65536),
          mProjectionBudget(256 * set.tokens.size() + (1 << 22)) {}

    std::optional<Box> run() {
        for (std::size_t i = 0; i < mSet.records.size(); ++i) {
            if (mSet.records[i].type == RecordType::Body) {
                body(static_cast<int>(i));
            }
        }
        return mBox.box();
    }

private:
    [[nodiscard]] RecordType typeOf(int index) const {
        return mSet.records[static_cast<std::size_t>(index)].type;
    }
    [[noreturn]] void wrongType(int index, std::string_view expected) const {
        const auto article = [](std::string_view name) {
            return std::string_view("aeiou").find(name.front()) != std::string_view::npos ? "an "
                                                                                          : "a ";
        };
        const std::string_view found = recordTypeName(typeOf(index));
        throw Malformed("record " + std::to_string(index) + " is " + article(found) +
                        std::string(found) + " where " + article(expected) + std::string(expected) +
                        " is expected");
    }
    void expect(int index, RecordType type) const {
        if (index >= 0 && typeOf(index) != type) {
            wrongType(index, recordTypeName(type));
        }
    }
    void expectSurface(int index) const {
        if (index < 0) {
            return;
        }
        switch (typeOf(index)) {
            case RecordType::PlaneSurface:
            case RecordType::ConeSurface:
            case RecordType::SphereSurface:
            case RecordType::TorusSurface:
            case RecordType::SplineSurface:
            case RecordType::OtherSurface:
                return;
            default:
                wrongType(index, "surface");
        }
    }
    void expectCurve(int index) const {
        if (index < 0) {
            return;
        }
        switch (typeOf(index)) {
            case RecordType::StraightCurve:
            case RecordType::EllipseCurve:
            case RecordType::IntCurve:
            case RecordType::OtherCurve:
                return;
            default:
                wrongType(index, "curve");
        }
    }
    // Marks a record of a chain; meeting it again means the chain loops.
    void enter(int index) {
        auto& seen = mSeen[static_cast<std::size_t>(index)];
        if (seen) {
            throw Malformed("record " + std::to_string(index) + ": " +
                            std::string(recordTypeName(typeOf(index))) +
                            ": records point to each other in a loop");
        }
        seen = 1;
    }
    // Marks a shared record (an edge, a vertex); false when it was done already.
    bool firstVisit(int index) {
        auto& seen = mSeen[static_cast<std::size_t>(index)];
        if (seen) {
            return false;
        }
        seen = 1;
        return true;
    }

    void body(int index) {
        enter(index);
        ++mBodyNumber;
        Fields f(mSet, index);
        const int lump = f.pointer();
        const int wire = f.pointer();
        const int transform = f.pointer();
        expect(lump, RecordType::Lump);
        expect(wire, RecordType::Wire);
        expect(transform, RecordType::Transform);
        mTransform = transform >= 0 ? readBodyTransform(mSet, transform) : Transform{};
        if (mOuter) {
            mTransform = composed(*mOuter, mTransform);
        }
        for (int l = lump; l >= 0;) {
            enter(l);
            Fields lf(mSet, l);
            const int nextLump = lf.pointer();
            const int shell = lf.pointer();
            expect(nextLump, RecordType::Lump);
            expect(shell, RecordType::Shell);
            for (int s = shell; s >= 0;) {
                s = this->shell(s);
            }
            l = nextLump;
        }
        wires(wire);
    }

    // Returns the next shell of the chain.
    int shell(int index) {
        enter(index);
        Fields f(mSet, index);
        const int nextShell = f.pointer();
        const int subshell = f.pointer();
        const int face = f.pointer();
        expect(nextShell, RecordType::Shell);
        expect(subshell, RecordType::Subshell);
        faces(face);
        subshells(subshell);
        if (!f.nextIs(Token::Kind::Pointer)) {
            return nextShell;
        }
        const int wire = f.pointer();
        if (wire >= 0 && typeOf(wire) == RecordType::Wire) {
            wires(wire);
        }
        return nextShell;
    }

    // Subshells nest; a list of pending ones keeps deep nesting off the call stack.
    void subshells(int index) {
        std::vector<int> pending{index};
        while (!pending.empty()) {
            const int s = pending.back();
            pending.pop_back();
            if (s < 0) {
                continue;
            }
            expect(s, RecordType::Subshell);
            enter(s);
            Fields f(mSet, s);
            f.pointer();  // parent
            const int sibling = f.pointer();
            const int child = f.pointer();
            const int face = f.pointer();
            faces(face);
            pending.push_back(sibling);
            pending.push_back(child);
        }
    }

    void wires(int index) {
        for (int w = index; w >= 0;) {
            expect(w, RecordType::Wire);
            enter(w);
            Fields f(mSet, w);
            const int nextWire = f.pointer();
            const int coedge = f.pointer();
            expect(coedge, RecordType::Coedge);
            coedgeRing(coedge, nullptr);
            w = nextWire;
        }
    }

    void faces(int index) {
        for (int face = index; face >= 0;) {
            expect(face, RecordType::Face);
            enter(face);
            Fields f(mSet, face);
            const int nextFace = f.pointer();
            const int loop = f.pointer();
            f.pointer();  // shell
            f.pointer();  // subshell
            const int surface = f.pointer();
            const bool reversed = f.reversed();
            expect(loop, RecordType::Loop);
            expectSurface(surface);
            SplineReader::Result spline;
            if (surface >= 0 && typeOf(surface) == RecordType::SplineSurface) {
                spline = mSplines.surface(surface);
                if (!spline.net) {
                    addHull(spline);
                }
            }

            // Faces on spheres, tori and single B-spline surfaces need their
            // loops again.
            const bool curved =
                surface >= 0 && (typeOf(surface) == RecordType::SphereSurface ||
                                 typeOf(surface) == RecordType::TorusSurface || spline.net);
            std::vector<std::vector<LoopEdge>> loops;
            for (int l = loop; l >= 0;) {
                expect(l, RecordType::Loop);
                enter(l);
                Fields lf(mSet, l);
                const int nextLoop = lf.pointer();
                const int coedge = lf.pointer();
                expect(coedge, RecordType::Coedge);
                if (curved) {
                    loops.emplace_back();
                }
                coedgeRing(coedge, curved ? &loops.back() : nullptr);
                l = nextLoop;
            }
            if (spline.net) {
                splineFace(surface, spline, loops);
            } else if (curved) {
                curvedSurface(surface, reversed, std::move(loops));
            }
            face = nextFace;
        }
    }

    // Visits the edges of a ring of coedges; collects them into ring when given.
    void coedgeRing(int first, std::vector<LoopEdge>* ring) {
        for (int c = first; c >= 0;) {
            enter(c);
            Fields f(mSet, c);
            const int nextCoedge = f.pointer();
            f.pointer();  // previous
            f.pointer();  // partner
            const int edge = f.pointer();
            const bool reversed = f.reversed();
            expect(nextCoedge, RecordType::Coedge);
            expect(edge, RecordType::Edge);
            if (edge >= 0) {
                this->edge(edge);
                if (ring) {
                    ring->push_back({edge, reversed});
                }
            }
            if (nextCoedge == first) {
                break;
            }
            c = nextCoedge;
        }
    }

    EdgeData edgeData(int index) const {
        Fields f(mSet, index);
        EdgeData d;
        d.start = f.pointer();
        if (f.nextIs(Token::Kind::Number)) {
            d.t0 = f.next().number;
        }
        d.end = f.pointer();
        if (f.nextIs(Token::Kind::Number)) {
            d.t1 = f.next().number;
        }
        f.pointer();  // coedge
        d.curve = f.pointer();
        d.reversed = f.reversed();
        expectCurve(d.curve);
        expect(d.start, RecordType::Vertex);
        expect(d.end, RecordType::Vertex);
        return d;
    }

    // The point of a vertex record, in body coordinates.
    std::optional<Vec3> vertexPoint(int vertex) const {
        if (vertex < 0) {
            return std::nullopt;
        }
        Fields f(mSet, vertex);
        f.pointer();  // edge
        if (f.nextIs(Token::Kind::Number)) {
            f.skip(1);  // SAB writes a count here
        }
        const int point = f.pointer();
        if (point < 0) {
            return std::nullopt;
        }
        expect(point, RecordType::Point);
        Fields pf(mSet, point);
        return pf.vec();
    }

    struct Arc {
        Ellipse ellipse;  // body coordinates
        double t0 = 0.0;
        double sweep = twoPi;
        bool backwards = false;  // the edge runs against the curve
    };

    std::optional<Arc> arcOf(const EdgeData& d, const std::optional<Vec3>& start,
                             const std::optional<Vec3>& end) const {
        if (d.curve < 0 || typeOf(d.curve) != RecordType::EllipseCurve) {
            return std::nullopt;
        }
        Fields f(mSet, d.curve);
        Arc arc;
        arc.ellipse.centre = f.vec();
        const Vec3 normal = f.vec();
        arc.ellipse.major = f.vec();
        const double ratio = f.number();
        const double n = length(normal);
        if (n == 0.0 || length(arc.ellipse.major) == 0.0) {
            throw Malformed("degenerate ellipse");
        }
        arc.ellipse.minor = cross(normal * (1.0 / n), arc.ellipse.major) * ratio;
        arc.backwards = d.reversed;
        if (!start || !end || d.start == d.end) {
            arc.t0 = start ? arc.ellipse.parameterOf(*start) : 0.0;
            return arc;
        }
        // The arc runs along the curve from the first point to the second one.
        const Vec3& from = d.reversed ? *end : *start;
        const Vec3& to = d.reversed ? *start : *end;
        arc.t0 = arc.ellipse.parameterOf(from);
        double sweep = std::fmod(arc.ellipse.parameterOf(to) - arc.t0, twoPi);
        if (sweep <= 1e-12) {
            sweep += twoPi;
        }
        arc.sweep = sweep;
        return arc;
    }

    void edge(int index) {
        if (!firstVisit(index)) {
            return;
        }
        const EdgeData d = edgeData(index);
        const auto start = vertexPoint(d.start);
        const auto end = vertexPoint(d.end);
        for (const auto& p : {start, end}) {
            if (p) {
                mBox.add(mTransform.point(*p));
            }
        }
        if (d.curve >= 0 && typeOf(d.curve) == RecordType::IntCurve) {
            splineEdge(d, start, end);
        }
        if (const auto arc = arcOf(d, start, end)) {
            const Ellipse world{mTransform.point(arc->ellipse.centre),
                                mTransform.vector(arc->ellipse.major),
                                mTransform.vector(arc->ellipse.minor)};
            addEllipseArc(mBox, world, arc->t0, arc->sweep);
            if (mEdges) {
                mEdges->arc(world, arc->t0, arc->sweep);
            }
        } else if (mEdges) {
            visitOtherEdge(d, start, end);
        }
    }

    // A spline edge lies in the hull of the part of its curve it covers. That
    // part is trusted when the curve meets the edge's vertices at its ends;
    // otherwise the whole curve's hull counts.
    void splineEdge(const EdgeData& d, const std::optional<Vec3>& start,
                    const std::optional<Vec3>& end) {
        const SplineReader::Result spline = mSplines.curve(d.curve);
        const SplineHull& hull = *spline.hull;
        const auto range = splineEdgeRange(d);
        if (range && start && end) {
            const Vec3 first = curvePoint(hull, d.reversed ? range->hi : range->lo);
            const Vec3 last = curvePoint(hull, d.reversed ? range->lo : range->hi);
            const double reach =
                10.0 * hull.tolerance + 1e-7 * (1.0 + length(first) + length(last));
            if (length(first - *start) <= reach && length(last - *end) <= reach) {
                if (hull.points.size() > mPointBudget) {
                    throw Malformed("spline control points used too often");
                }
                mPointBudget -= hull.points.size();
                BoxBuilder part;
                for (const Vec3& p : curvePartPoints(hull, *range)) {
                    part.add(mTransform.point(p));
                }
                addWidened(part, hull.tolerance);
                return;
            }
        }
        addHull(spline);
    }

    // Adds a box widened by a fit tolerance in body units.
    void addWidened(const BoxBuilder& points, double tolerance) {
        const auto b = points.box();
        if (!b) {
            throw Malformed("spline points out of range");
        }
        Box box = *b;
        const double grow = tolerance * mTransform.lengthFactor();
        for (int i = 0; i < 3; ++i) {
            box.min[i] -= grow;
            box.max[i] += grow;
        }
        mBox.add(box);
    }

    // Hands a straight or spline edge to the visitor.
    void visitOtherEdge(const EdgeData& d, const std::optional<Vec3>& start,
                        const std::optional<Vec3>& end) {
        if (d.curve >= 0 && typeOf(d.curve) == RecordType::IntCurve) {
            const SplineHull& hull = *mSplines.curve(d.curve).hull;
            const std::size_t n = hull.points.size();
            if (hull.degree > 0 && hull.knots.size() == n + hull.degree + 1) {
                std::vector<Vec3>& world = mEdgePoints;
                world.clear();
                for (const Vec3& p : hull.points) {
                    world.push_back(mTransform.point(p));
                }
                SplineEdge edge{hull.degree,
                                hull.knots,
                                world,
                                hull.weights,
                                hull.knots[static_cast<std::size_t>(hull.degree)],
                                hull.knots[n]};
                // A reversed edge counts its parameters along the reversed curve.
                if (d.t0 && d.t1 && std::isfinite(*d.t0) && std::isfinite(*d.t1)) {
                    const double a = d.reversed ? -*d.t1 : *d.t0;
                    const double b = d.reversed ? -*d.t0 : *d.t1;
                    if (a < b && a < edge.t1 && b > edge.t0) {
                        edge.t0 = std::max(a, edge.t0);
                        edge.t1 = std::min(b, edge.t1);
                    }
                }
                mEdges->spline(edge);
                return;
            }
        }
        if (start && end && d.start != d.end) {
            mEdges->line(mTransform.point(*start), mTransform.point(*end));
        }
    }

    // A B-spline lies inside the convex hull of its control points, so their box
    // holds it; an approximating one is widened by its fit tolerance. Records that
    // share a subtype block add it once per body. Blocks shared by many bodies
    // could repeat work without end, hence the budget.
    void addHull(const SplineReader::Result& spline) {
        if (mHullBody.size() < mSplines.blockCount()) {
            mHullBody.resize(mSplines.blockCount(), 0);
        }
        auto& stamp = mHullBody[spline.block];
        if (stamp == mBodyNumber) {
            return;
        }
        stamp = mBodyNumber;
        const auto& points = spline.hull->points;
        if (points.size() > mPointBudget) {
            throw Malformed("spline control points used too often");
        }
        mPointBudget -= points.size();
        BoxBuilder hull;
        for (const Vec3& p : points) {
            hull.add(mTransform.point(p));
        }
        Box box = *hull.box();
        const double grow = spline.hull->tolerance * mTransform.lengthFactor();
        for (int i = 0; i < 3; ++i) {
            box.min[i] -= grow;
            box.max[i] += grow;
        }
        mBox.add(box);
    }

    // Points along an edge from its start to its end, in body coordinates: arcs
    // in arcSteps steps, spline curves in half as many (at least 16), lines in 8.
    std::vector<Vec3> edgeSamples(int index, int arcSteps) {
        const EdgeData d = edgeData(index);
        const auto start = vertexPoint(d.start);
        const auto end = vertexPoint(d.end);
        std::vector<Vec3> points;
        if (const auto arc = arcOf(d, start, end)) {
            const int steps = arcSteps;
            for (int i = 0; i <= steps; ++i) {
                const double k = static_cast<double>(arc->backwards ? steps - i : i) / steps;
                points.push_back(arc->ellipse.at(arc->t0 + arc->sweep * k));
            }
            return points;
        }
        if (d.curve >= 0 && typeOf(d.curve) == RecordType::IntCurve) {
            if (const auto range = splineEdgeRange(d)) {
                const SplineHull& hull = *mSplines.curve(d.curve).hull;
                const int steps = std::max(16, arcSteps / 2);
                for (int i = 0; i <= steps; ++i) {
                    const double k = static_cast<double>(d.reversed ? steps - i : i) / steps;
                    points.push_back(curvePoint(hull, range->lo + (range->hi - range->lo) * k));
                }
                return points;
            }
        }
        if (start && end && d.start != d.end) {
            constexpr int steps = 8;
            for (int i = 0; i <= steps; ++i) {
                points.push_back(*start + (*end - *start) * (static_cast<double>(i) / steps));
            }
            return points;
        }
        if (start) {
            points.push_back(*start);
        }
        if (end) {
            points.push_back(*end);
        }
        return points;
    }

    // The part of its B-spline curve a spline edge covers, in the curve's own
    // parameters; nothing when the curve cannot be evaluated.
    std::optional<Range> splineEdgeRange(const EdgeData& d) {
        const SplineHull& hull = *mSplines.curve(d.curve).hull;
        const std::size_t n = hull.points.size();
        if (hull.degree <= 0 || hull.knots.size() != n + hull.degree + 1) {
            return std::nullopt;
        }
        Range r{hull.knots[static_cast<std::size_t>(hull.degree)], hull.knots[n]};
        // A reversed edge counts its parameters along the reversed curve.
        if (d.t0 && d.t1 && std::isfinite(*d.t0) && std::isfinite(*d.t1)) {
            const double a = d.reversed ? -*d.t1 : *d.t0;
            const double b = d.reversed ? -*d.t0 : *d.t1;
            if (a < b && a < r.hi && b > r.lo) {
                r = {std::max(a, r.lo), std::min(b, r.hi)};
            }
        }
        return r;
    }

    // The parameters a spline-surface record allows after its subtype: "I" for
    // an open end, "F" and a number for a bound; nothing where that is not what
    // follows.
    Patch surfaceRange(int index, const SplineNet& net) const {
        Patch range{net.domain(0), net.domain(1)};
        const Record& r = mSet.records[static_cast<std::size_t>(index)];
        const std::uint32_t end = r.first + r.count;
        std::uint32_t i = r.first;
        std::size_t depth = 0;
        for (; i < end; ++i) {
            const Token& t = mSet.tokens[i];
            if (t.kind == Token::Kind::SubStart) {
                ++depth;
            } else if (t.kind == Token::Kind::SubEnd && depth > 0 && --depth == 0) {
                break;
            }
        }
        ++i;
        std::array<std::optional<double>, 4> bounds;
        for (auto& bound : bounds) {
            if (i >= end) {
                return range;
            }
            const Token& t = mSet.tokens[i++];
            const bool open = (t.kind == Token::Kind::Word && t.text == "I") ||
                              (t.kind == Token::Kind::Bool && t.flag);
            const bool finite = (t.kind == Token::Kind::Word && t.text == "F") ||
                                (t.kind == Token::Kind::Bool && !t.flag);
            if (open) {
                continue;
            }
            if (!finite || i >= end || mSet.tokens[i].kind != Token::Kind::Number ||
                !std::isfinite(mSet.tokens[i].number)) {
                return range;
            }
            bound = mSet.tokens[i++].number;
        }
        Patch result = range;
        for (int d = 0; d < 2; ++d) {
            const auto& lo = bounds[static_cast<std::size_t>(2 * d)];
            const auto& hi = bounds[static_cast<std::size_t>(2 * d + 1)];
            result[d].lo = lo ? std::max(*lo, range[d].lo) : range[d].lo;
            result[d].hi = hi ? std::min(*hi, range[d].hi) : range[d].hi;
            if (!(result[d].lo < result[d].hi)) {
                return range;
            }
        }
        return result;
    }

    // A face on a single B-spline surface: the part of the surface its loops
    // enclose, as the net of that part bounds it. Writers differ in the order of
    // the net's points; when the loops cannot be placed on the surface read with
    // u running fastest, they are tried on it read with v running fastest.
    void splineFace(int surface, const SplineReader::Result& spline,
                    const std::vector<std::vector<LoopEdge>>& loops) {
        const SplineNet* net = spline.net;
        const Patch domain = surfaceRange(surface, *net);
        // Edges on spline surfaces are mostly their parameter lines: a few
        // points on each find the parameters the face covers.
        const auto boundary = rings(loops, 16);
        auto patches = facePatches(*net, domain, boundary, mProjectionBudget);
        if (!patches) {
            const SplineNet* other = mSplines.otherOrder(spline.block);
            patches = facePatches(*other, domain, boundary, mProjectionBudget);
            net = patches ? other : net;
        }
        for (const Patch& patch : patches ? *patches : std::vector<Patch>{domain}) {
            const std::size_t cost = static_cast<std::size_t>(net->count[0] + net->degree[0]) *
                                     static_cast<std::size_t>(net->count[1] + net->degree[1]);
            if (cost > mPointBudget) {
                throw Malformed("spline control points used too often");
            }
            mPointBudget -= cost;
            addPatchBound(mBox, *net, patch, mTransform);
        }
    }

    // Planes, cones and cylinders reach furthest on their boundary, so their edges
    // give the exact box; spheres and tori can reach further inside a face.
    void curvedSurface(int index, bool reversed, std::vector<std::vector<LoopEdge>> loops) {
        const RecordType type = typeOf(index);
        CurvedFace face;
        face.surface = type;
        face.reversed = reversed;
        face.loops = std::move(loops);
        Fields f(mSet, index);
        face.centre = f.vec();
        if (type == RecordType::SphereSurface) {
            face.minor = f.number();
        } else {
            face.axis = f.vec();
            const double a = length(face.axis);
            if (a == 0.0) {
                throw Malformed("degenerate torus");
            }
            face.axis = face.axis * (1.0 / a);
            face.major = f.number();
            face.minor = f.number();
        }
        curvedFace(face);
    }

    // A face without a boundary is the whole surface; otherwise the surface's
    // extreme points count where they lie inside the face.
    void curvedFace(const CurvedFace& face) {
        const double k = mTransform.lengthFactor();
        const Vec3 centre = mTransform.point(face.centre);
        const auto boundary = rings(face.loops, 64);
        if (face.surface == RecordType::SphereSurface) {
            const Box whole = sphereBox(centre, face.minor * k);
            if (boundary.empty()) {
                mBox.add(whole);
                if (mEdges) {
                    const double r = face.minor * k;
                    const Vec3 axes[3] = {{r, 0, 0}, {0, r, 0}, {0, 0, r}};
                    for (int i = 0; i < 3; ++i) {
                        mEdges->arc({centre, axes[i], axes[(i + 1) % 3]}, 0.0, twoPi);
                    }
                }
                return;
            }
            for (int i = 0; i < 3; ++i) {
                Vec3 lo = centre;
                Vec3 hi = centre;
                lo[i] = whole.min[i];
                hi[i] = whole.max[i];
                addIfInside(face, boundary, lo);
                addIfInside(face, boundary, hi);
            }
            return;
        }
        Vec3 axis = mTransform.vector(face.axis);
        axis = axis * (1.0 / length(axis));
        if (boundary.empty()) {
            mBox.add(torusBox(centre, axis, face.major * k, face.minor * k));
            if (mEdges) {
                torusCircles(centre, axis, face.major * k, face.minor * k);
            }
            return;
        }
        for (const Vec3& p : torusExtremePoints(centre, axis, face.major * k, face.minor * k)) {
            addIfInside(face, boundary, p);
        }
    }

    // The outer, inner, top and bottom rims of a torus and eight of its tube's
    // cross sections.
    void torusCircles(const Vec3& centre, const Vec3& axis, double major, double minor) {
        Vec3 u = cross(axis, std::fabs(axis[0]) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0});
        u = u * (1.0 / length(u));
        const Vec3 v = cross(axis, u);
        const std::pair<double, double> rims[] = {
            {0.0, major + minor}, {0.0, major - minor}, {minor, major}, {-minor, major}};
        for (const auto& [lift, radius] : rims) {
            if (radius > 0.0) {
                mEdges->arc({centre + axis * lift, u * radius, v * radius}, 0.0, twoPi);
            }
        }
        for (int i = 0; i < 8; ++i) {
            const double a = twoPi * i / 8;
            const Vec3 radial = u * std::cos(a) + v * std::sin(a);
            mEdges->arc({centre + radial * major, radial * minor, axis * minor}, 0.0, twoPi);
        }
    }

    // The face's loops as closed polylines in body coordinates, each running the
    // way its coedges do.
    std::vector<std::vector<Vec3>> rings(const std::vector<std::vector<LoopEdge>>& loops,
                                         int arcSteps) {
        std::vector<std::vector<Vec3>> result;
        for (const auto& loop : loops) {
            std::vector<Vec3> ring;
            for (const LoopEdge& e : loop) {
                std::vector<Vec3> samples = edgeSamples(e.edge, arcSteps);
                if (e.reversed) {
                    std::reverse(samples.begin(), samples.end());
                }
                for (const Vec3& p : samples) {
                    if (ring.empty() || length(p - ring.back()) > 1e-12) {
                        ring.push_back(p);
                    }
                }
            }
            while (ring.size() > 1 && length(ring.front() - ring.back()) <= 1e-12) {
                ring.pop_back();
            }
            if (ring.size() >= 2) {
                result.push_back(std::move(ring));
            }
        }
        return result;
    }

    // Adds a world point of the face's surface when it lies inside the face. The
    // test runs in the surface's parameters (angles around the axis and around
    // the tube or up from the equator), where the nearest boundary point sees an
    // inside point on the side its loop keeps the face on. Distances taken in
    // space instead would mistake a far side of the surface for inside.
    void addIfInside(const CurvedFace& face, const std::vector<std::vector<Vec3>>& rings,
                     const Vec3& world) {
        const SurfaceChart chart(face, rings);
        if (chart.inside(rings, mTransform.toLocal(world))) {
            mBox.add(world);
        }
    }

    const RecordSet& mSet;
    const Transform* mOuter;  // maps world space into the frame asked for
    EdgeVisitor* mEdges;
    std::vector<Vec3> mEdgePoints;  // a spline edge's world control points
    std::vector<std::uint8_t> mSeen;
    Transform mTransform;
    BoxBuilder mBox;
    SplineReader mSplines;
    std::vector<std::uint32_t> mHullBody;  // per subtype block: last body that added it
    std::uint32_t mBodyNumber = 0;
    std::size_t mPointBudget;
    std::size_t mProjectionBudget;  // work placing loops on spline surfaces
};

}  // namespace

std::optional<Box> bodiesBox(const RecordSet& set, EdgeVisitor* edges) {
    return Walker(set, nullptr, edges).run();
}

std::optional<Box> bodiesBox(const RecordSet& set, const Transform& outer) {
    return Walker(set, &outer, nullptr).run();
}

}  // namespace acis
