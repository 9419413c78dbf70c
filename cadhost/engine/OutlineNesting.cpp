// Nesting closed outlines: each is taken into its plane; within a plane an
// outline inside an odd number of others is a cut-out of the smallest of
// them, inside an even number a part. Candidates come from a grid of boxes.
#include <QHash>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "Calipers.h"
#include "DrawingData.h"
#include "OutlineShape.h"
#include "Shapes.h"

namespace cad {

namespace {

// Starts inverted so that the first point sets every side; until then the width and height are
// negative infinity.
struct Box2 {
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;

    void add(Point2 p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    [[nodiscard]] double width() const { return x1 - x0; }
    [[nodiscard]] double height() const { return y1 - y0; }
    [[nodiscard]] double area() const { return width() * height(); }
    // True when b lies within this box widened by tolerance on every side.
    [[nodiscard]] bool holds(const Box2& b, double tolerance) const {
        return b.x0 >= x0 - tolerance && b.y0 >= y0 - tolerance && b.x1 <= x1 + tolerance &&
               b.y1 <= y1 + tolerance;
    }
    [[nodiscard]] bool same(const Box2& b, double tolerance) const {
        return std::fabs(b.x0 - x0) <= tolerance && std::fabs(b.y0 - y0) <= tolerance &&
               std::fabs(b.x1 - x1) <= tolerance && std::fabs(b.y1 - y1) <= tolerance;
    }
};

// A closed outline in its plane.
struct Flat {
    // source indexes the outlines given to nestOutlines; duplicateOf and parent index the Flat
    // list; depth counts the outlines holding this one.
    std::size_t source = 0;        // in the outlines given
    std::vector<Point2> segments;  // a0 b0 a1 b1 ...
    Box2 box;
    double length = 0.0;
    Vec3 normal;
    double offset = 0.0;
    int duplicateOf = -1;
    int depth = 0;
    int parent = -1;  // the smallest outline holding it
};

// The plane of the points, the largest component of its normal positive;
// false when they lie on a line or not in one plane.
bool planeOf(const std::vector<Vec3>& pts, double tolerance, Vec3& normal, double& offset) {
    // Needs at least one point; flatten only calls it once the points' box is finite.
    const Vec3 p0 = pts.front();
    double zLow = p0.z, zHigh = p0.z;
    for (const Vec3& p : pts) {
        zLow = std::min(zLow, p.z);
        zHigh = std::max(zHigh, p.z);
    }
    Vec3 n{0, 0, 1};
    // Points whose z values all lie within tolerance are taken to be in the plane z = p0.z, with
    // normal +z and no further test. Otherwise p1 is the point farthest from p0, and the third
    // point is the one that makes the largest cross product with them.
    if (zHigh - zLow > tolerance) {
        Vec3 p1 = p0;
        for (const Vec3& p : pts) {
            if (length(p - p0) > length(p1 - p0)) {
                p1 = p;
            }
        }
        Vec3 best{};
        for (const Vec3& p : pts) {
            const Vec3 c = cross(p1 - p0, p - p0);
            if (length(c) > length(best)) {
                best = c;
            }
        }
        // Collinear points give a zero cross product; the negated test also rejects NaN.
        if (!(length(best) > 0.0)) {
            return false;
        }
        n = best * (1.0 / length(best));
        const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        // The sign follows the largest component, so one plane drawn either way gets one normal
        // and one key in nestOutlines. Example: (0.6, -0.8, 0) leads with y = -0.8 and becomes
        // (-0.6, 0.8, 0).
        const double lead = az >= ax && az >= ay ? n.z : (ay >= ax ? n.y : n.x);
        if (lead < 0) {
            n = n * -1.0;
        }
        for (const Vec3& p : pts) {
            if (std::fabs(dot(p - p0, n)) > tolerance) {
                return false;
            }
        }
    }
    normal = n;
    // The plane is dot(p, normal) = offset.
    offset = dot(p0, n);
    return true;
}

double pointSegmentDistance(Point2 q, Point2 a, Point2 b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // The projection of q onto the segment, clamped to its ends; a zero-length segment measures
    // from a.
    double t = len2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(q.x - (a.x + t * dx), q.y - (a.y + t * dy));
}

enum class Side { Inside, Outside, OnBoundary };

// Even-odd: how many of the outline's segments a ray to +x crosses.
Side sideOf(const Flat& outline, Point2 q, double tolerance) {
    bool inside = false;
    const std::vector<Point2>& s = outline.segments;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const Point2 a = s[i], b = s[i + 1];
        if (pointSegmentDistance(q, a, b) <= tolerance) {
            return Side::OnBoundary;
        }
        // The half-open test on y counts a vertex shared by two segments once. It also ensures a.y
        // and b.y differ, so the division is by a non-zero value.
        if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
            inside = !inside;
        }
    }
    return inside ? Side::Inside : Side::Outside;
}

// Whether inner lies inside outer: the first of its points that is off
// outer's boundary decides; one that runs all along it is not inside.
bool liesInside(const Flat& inner, const Flat& outer, double tolerance) {
    const std::vector<Point2>& s = inner.segments;
    // Tests at most 32 segments, spread by stride, each at its start and midpoint. Example: 100
    // segments give stride 3, so segments 0, 3, …, 93. With no segments the loop never runs and
    // the result is false.
    const std::size_t tries = std::min<std::size_t>(s.size() / 2, 32);
    const std::size_t stride =
        std::max<std::size_t>(1, s.size() / 2 / std::max<std::size_t>(tries, 1));
    for (std::size_t k = 0; k < tries; ++k) {
        const std::size_t i = 2 * ((k * stride) % (s.size() / 2));
        const Point2 mid{(s[i].x + s[i + 1].x) / 2, (s[i].y + s[i + 1].y) / 2};
        for (const Point2 q : {s[i], mid}) {
            const Side side = sideOf(outer, q, tolerance);
            if (side != Side::OnBoundary) {
                return side == Side::Inside;
            }
        }
    }
    return false;
}

Flat flatten(const ClosedOutline& outline, std::size_t source, double gap, bool& ok) {
    Flat flat;
    flat.source = source;
    const std::vector<Vec3>& pts = outline.shape.segments;
    Box box3;
    for (const Vec3& p : pts) {
        box3.add(p);
    }
    // The tolerance is at least gap, and for a tiny gap it grows with the outline's size. Example:
    // a box diagonal of 1000 with gap 0 gives 1e-6.
    const double tolerance = std::max(gap, 1e-9 * length(box3.max - box3.min));
    ok = isFinite(box3.min) && isFinite(box3.max) &&
         planeOf(pts, tolerance, flat.normal, flat.offset);
    if (!ok) {
        return flat;
    }
    const Affine ocs = Affine::ocs(flat.normal);
    auto into = [&](Vec3 p) { return Point2{dot(p, ocs.x), dot(p, ocs.y)}; };
    flat.segments.reserve(pts.size());
    // A trailing unpaired point is ignored.
    for (std::size_t i = 0; i + 1 < pts.size(); i += 2) {
        const Point2 a = into(pts[i]), b = into(pts[i + 1]);
        flat.segments.push_back(a);
        flat.segments.push_back(b);
        flat.box.add(a);
        flat.box.add(b);
        flat.length += std::hypot(b.x - a.x, b.y - a.y);
    }
    // Arcs reach their true extremes, which their steps may cut short.
    for (const ArcPiece& arc : outline.shape.arcs) {
        // The arc is taken into the plane's 2D axes, with z dropped, before its extremes are
        // measured.
        BoxSink exact;
        auto in3 = [&](Vec3 v) { return Vec3{dot(v, ocs.x), dot(v, ocs.y), 0.0}; };
        exact.ellipse(in3(arc.c), in3(arc.u), in3(arc.v), arc.t0, arc.t1);
        if (!exact.box.isEmpty()) {
            flat.box.add({exact.box.min.x, exact.box.min.y});
            flat.box.add({exact.box.max.x, exact.box.max.y});
        }
    }
    // An outline no wider and no taller than gap is dropped, like one that is not flat.
    ok = flat.box.width() > gap || flat.box.height() > gap;
    return flat;
}

// Outlines of one plane in a grid of square cells, each outline in every
// cell its box touches: a holder of an outline is in the cell of its corner.
class BoxGrid {
public:
    // members must not be empty; each plane key in nestOutlines gets at least one outline. The
    // cell is the median of the outlines' longer sides, but no smaller than 1/4096 of the whole
    // extent on either axis or 1e-9. If that makes more than 4·n+16 cells, each side grows by the
    // square root of the excess. Example: 100 outlines give a cap of 416, and 1664 cells double
    // the cell.
    BoxGrid(const std::vector<Flat>& all, const std::vector<std::size_t>& members) {
        Box2 whole;
        std::vector<double> sides;
        for (const std::size_t i : members) {
            whole.add({all[i].box.x0, all[i].box.y0});
            whole.add({all[i].box.x1, all[i].box.y1});
            sides.push_back(std::max(all[i].box.width(), all[i].box.height()));
        }
        std::nth_element(sides.begin(), sides.begin() + sides.size() / 2, sides.end());
        mCell =
            std::max({sides[sides.size() / 2], whole.width() / 4096, whole.height() / 4096, 1e-9});
        const double cap = 4.0 * static_cast<double>(members.size()) + 16.0;
        const double cells = (whole.width() / mCell + 1) * (whole.height() / mCell + 1);
        if (cells > cap) {
            mCell *= std::sqrt(cells / cap);
        }
        mX0 = whole.x0;
        mY0 = whole.y0;
        mColumns = static_cast<long long>(whole.width() / mCell) + 1;
        mRows = static_cast<long long>(whole.height() / mCell) + 1;
        mCells.resize(static_cast<std::size_t>(mColumns * mRows));
        for (const std::size_t i : members) {
            const Box2& b = all[i].box;
            // Each outline is listed in every cell its box overlaps.
            for (long long r = row(b.y0); r <= row(b.y1); ++r) {
                for (long long c = column(b.x0); c <= column(b.x1); ++c) {
                    mCells[static_cast<std::size_t>(r * mColumns + c)].push_back(i);
                }
            }
        }
    }

    [[nodiscard]] const std::vector<std::size_t>& at(double x, double y) const {
        return mCells[static_cast<std::size_t>(row(y) * mColumns + column(x))];
    }

private:
    // Clamping keeps points slightly outside the whole box, within tolerance, in the border cells.
    [[nodiscard]] long long column(double x) const {
        return std::clamp(static_cast<long long>((x - mX0) / mCell), 0LL, mColumns - 1);
    }
    [[nodiscard]] long long row(double y) const {
        return std::clamp(static_cast<long long>((y - mY0) / mCell), 0LL, mRows - 1);
    }

    double mCell = 1.0;
    double mX0 = 0.0, mY0 = 0.0;
    long long mColumns = 1, mRows = 1;
    std::vector<std::vector<std::size_t>> mCells;
};

// For each outline, the only candidates are those in the cell of its lower-left corner. depth
// counts the holders whose boxes hold it and which it lies inside; parent is the holder with the
// smallest box area.
void nestPlane(std::vector<Flat>& all, const std::vector<std::size_t>& members, double gap) {
    const BoxGrid grid(all, members);
    for (const std::size_t i : members) {
        Flat& inner = all[i];
        double parentArea = HUGE_VAL;
        for (const std::size_t j : grid.at(inner.box.x0, inner.box.y0)) {
            const Flat& outer = all[j];
            // An outline already folded into its twin is never counted as a holder.
            if (j == i || outer.duplicateOf >= 0 || !outer.box.holds(inner.box, gap)) {
                continue;
            }
            // Two outlines with the same box are never nested. The later one becomes a duplicate
            // only if their lengths differ by at most 10·gap; with gap 0 they must be exactly
            // equal.
            if (outer.box.same(inner.box, gap)) {
                // The same outline drawn again counts once.
                if (j < i && std::fabs(outer.length - inner.length) <= 10 * gap) {
                    inner.duplicateOf = static_cast<int>(j);
                    break;
                }
                continue;
            }
            if (liesInside(inner, outer, gap)) {
                ++inner.depth;
                if (outer.box.area() < parentArea) {
                    parentArea = outer.box.area();
                    inner.parent = static_cast<int>(j);
                }
            }
        }
    }
}

// Takes a copy, so the caller's members keep their order; the texts come out in handle order.
std::vector<QString> handleTexts(std::vector<OutlineMember> members) {
    std::sort(members.begin(), members.end(),
              [](const OutlineMember& a, const OutlineMember& b) { return a.handle < b.handle; });
    std::vector<QString> texts;
    texts.reserve(members.size());
    for (const OutlineMember& m : members) {
        texts.push_back(handleText(m.handle));
    }
    return texts;
}

}  // namespace

void nestOutlines(std::vector<ClosedOutline>& outlines, const OutlineOptions& options,
                  OutlineScan& scan) {
    std::vector<Flat> all;
    all.reserve(outlines.size());
    // Planes by their normal and offset, rounded.
    QHash<QString, std::vector<std::size_t>> planes;
    for (std::size_t k = 0; k < outlines.size(); ++k) {
        bool ok = false;
        Flat flat = flatten(outlines[k], k, options.gap, ok);
        if (!ok) {
            continue;
        }
        // The normal is rounded to 1e-6 and the offset to units of gap. Example: with gap 0.01, an
        // offset of 12.3456 gives 1235. Offsets within gap that round differently still fall into
        // different planes.
        const double unit = std::max(options.gap, 1e-9);
        const QString key = QStringLiteral("%1 %2 %3 %4")
                                .arg(std::llround(flat.normal.x * 1e6))
                                .arg(std::llround(flat.normal.y * 1e6))
                                .arg(std::llround(flat.normal.z * 1e6))
                                .arg(std::llround(flat.offset / unit));
        planes[key].push_back(all.size());
        all.push_back(std::move(flat));
    }
    // Each plane is nested alone, so QHash's order of iteration does not affect the result.
    for (const std::vector<std::size_t>& members : planes) {
        nestPlane(all, members, options.gap);
    }

    // Twins fold into the outline they repeat.
    for (Flat& flat : all) {
        // A duplicate's entities join the outline it repeats; the duplicate gives neither a part
        // nor a cut-out.
        if (flat.duplicateOf >= 0) {
            std::vector<OutlineMember>& into =
                outlines[all[static_cast<std::size_t>(flat.duplicateOf)].source].members;
            const std::vector<OutlineMember>& from = outlines[flat.source].members;
            into.insert(into.end(), from.begin(), from.end());
        }
    }
    std::vector<int> partOf(all.size(), -1);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Depth 0 and every even depth give a part.
        if (all[i].duplicateOf < 0 && all[i].depth % 2 == 0) {
            order.push_back(i);
        }
    }
    for (const std::size_t i : order) {
        const Flat& flat = all[i];
        const ClosedOutline& outline = outlines[flat.source];
        FlatPart part;
        part.handles = handleTexts(outline.members);
        // members is never empty, since every ClosedOutline that collect and chain build has at
        // least one member. The part takes the layer of the member with the smallest handle.
        const auto own = std::min_element(
            outline.members.begin(), outline.members.end(),
            [](const OutlineMember& a, const OutlineMember& b) { return a.handle < b.handle; });
        part.layer = own->layer;
        part.normal = flat.normal;
        part.offset = flat.offset;
        // With axes, the sides are those of the smallest rectangle around the hull of the segment
        // ends, where arcs count only by their steps. Otherwise the sides come from the box in the
        // plane's axes, which includes the arcs' exact extremes.
        if (options.axes) {
            std::vector<Point2> points(flat.segments.begin(), flat.segments.end());
            const RectangleSides sides = smallestRectangle(convexHull(std::move(points)));
            part.x = sides.larger;
            part.y = sides.smaller;
        } else {
            part.x = std::max(flat.box.width(), flat.box.height());
            part.y = std::min(flat.box.width(), flat.box.height());
        }
        // partOf maps an index in the Flat list to that outline's part in scan.parts.
        partOf[i] = static_cast<int>(scan.parts.size());
        scan.parts.push_back(std::move(part));
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Flat& flat = all[i];
        // An odd-depth outline counts as a cut-out only of a parent that became a part; others are
        // not counted.
        if (flat.duplicateOf >= 0 || flat.depth % 2 == 0 || flat.parent < 0 ||
            partOf[static_cast<std::size_t>(flat.parent)] < 0) {
            continue;
        }
        FlatPart& part =
            scan.parts[static_cast<std::size_t>(partOf[static_cast<std::size_t>(flat.parent)])];
        ++part.cutOuts;
        for (const QString& h : handleTexts(outlines[flat.source].members)) {
            part.cutOutHandles.push_back(h);
        }
    }
    // handles are in handle order, so each part is sorted by its smallest handle, parsed back from
    // its text.
    std::sort(scan.parts.begin(), scan.parts.end(), [](const FlatPart& a, const FlatPart& b) {
        return parseHandle(a.handles.front().toStdString()) <
               parseHandle(b.handles.front().toStdString());
    });
}

}  // namespace cad
