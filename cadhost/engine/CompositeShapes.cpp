/*
 * Turns the group-coded tags of compound entities into geometry on an Emitter; emitComposite
 * chooses the routine from the entity kind. Block references, dimensions and tables hand a block
 * name and a placement to the Emitter. Leaders, multileaders, images, wipeouts, underlays,
 * multilines, viewports and OLE frames are reduced here to points or outlines. Placements are
 * composed as OCS, then insertion point, then rotation and scale, so the scale acts first on block
 * coordinates. An entity with nothing to measure throws NoExtents with the reason.
 */
#include <cmath>
#include <numbers>

#include "Emitter.h"

namespace cad {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

QString blockName(const Emitter& e, const EntityTags& tags) {
    // An index at or past size() means group 2 is absent, which gives an empty name.
    const std::size_t i = tags.find(2);
    return i < tags.size() ? e.d.decode(tags.text(i)) : QString();
}

// Rotation by `angle` radians about the z axis, with scales.
Affine rotateScale(double angle, Vec3 scale) {
    const double c = std::cos(angle), s = std::sin(angle);
    // With angle 90 degrees and scale (2, 1, 1), the x axis goes to (0, 2, 0) and the y axis to
    // (-1, 0, 0); the fourth member keeps its default.
    return {{c * scale.x, s * scale.x, 0}, {-s * scale.y, c * scale.y, 0}, {0, 0, scale.z}, {}};
}

void emitInsert(Emitter& e, const EntityTags& tags, std::uint32_t record) {
    const QString name = blockName(e, tags);
    const Vec3 normal = tags.pointOr(210, {0, 0, 1});
    const Affine ocs = Affine::ocs(normal);
    const Vec3 at = tags.pointOr(10, {});
    const Vec3 scale{tags.realOr(41, 1.0), tags.realOr(42, 1.0), tags.realOr(43, 1.0)};
    if (scale.x == 0.0 || scale.y == 0.0 || scale.z == 0.0) {
        // Flattened to nothing: inside a block it adds nothing to the rest.
        throw NoExtents{QStringLiteral("the reference has a zero scale")};
    }
    const double rotation = tags.realOr(50, 0.0) * kDeg;
    // Read right to left: block coordinates are scaled and turned, moved to the insertion point,
    // then taken from the reference's OCS to the world.
    const Affine local = ocs * Affine::translation(at) * rotateScale(rotation, scale);
    // Column and row counts default to 1, and the array path is taken only when one of them
    // exceeds 1, so 0 or 1 in both gives a single copy.
    const long long columns = tags.integerOr(70, 1), rows = tags.integerOr(71, 1);
    // Spacing turns with the reference but is not scaled: rotation 90 degrees and a column spacing
    // (44) of 5 give a step of (0, 5, 0) under the default normal.
    const Affine turn = ocs * rotateScale(rotation, {1, 1, 1});
    const Vec3 columnStep = turn.direction({tags.realOr(44, 0.0), 0, 0});
    const Vec3 rowStep = turn.direction({0, tags.realOr(45, 0.0), 0});
    if (columns > 1 || rows > 1) {
        e.blockArray(name, local, columnStep, rowStep, columns, rows);
    } else {
        e.block(name, local, false);
    }
    // Attributes are stored in world terms after the reference.
    for (const EntityTags& child : e.children(record)) {
        if (child.size() > 0 && child.text(0) == "ATTRIB") {
            // An attribute without extents is skipped, so it does not discard the reference it
            // belongs to.
            try {
                emitText(e, child, EntityKind::Attrib);
            } catch (const NoExtents&) {
            }
        }
    }
}

void emitPointsOf(Emitter& e, const EntityTags& tags, std::initializer_list<int> codes) {
    std::vector<Vec3> pts;
    for (int code : codes) {
        const std::size_t i = tags.find(code);
        // An absent group is left out rather than placed at the origin.
        if (i < tags.size()) {
            pts.push_back(tags.point(i));
        }
    }
    e.points(pts, false, false);
}

// A raster frame: origin plus u and v vectors (one pixel) times the size.
// The origin is the image's lower left corner, but clip boundaries count
// pixels from its upper left one, their y running down against v: the pixel
// (x, y) has its centre at u (x + 0.5) + v (height - y - 0.5).
void emitFrame(Emitter& e, const EntityTags& tags) {
    const Vec3 origin = tags.pointOr(10, {});
    const Vec3 u = tags.pointOr(11, {1, 0, 0});
    const Vec3 v = tags.pointOr(12, {0, 1, 0});
    const Vec3 size = tags.pointOr(13, {1, 1, 0});
    auto world = [&](double x, double y) {
        return origin + u * (x + 0.5) + v * (size.y - y - 0.5);
    };
    std::vector<Vec3> clip;
    // A wipeout always clips; an image clips only when group 280 is nonzero.
    const bool clipping = tags.integerOr(280, 0) != 0 || tags.text(0) == "WIPEOUT";
    if (clipping) {
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (tags.code(i) == 14) {
                clip.push_back(tags.point(i));
            }
        }
    }
    std::vector<Vec3> frame;
    // Two clip points are opposite corners of a rectangle, which is filled out to its four
    // corners.
    if (clip.size() == 2) {
        const double x0 = clip[0].x, y0 = clip[0].y, x1 = clip[1].x, y1 = clip[1].y;
        // With a height of 100 pixels, the clip corner (0, 0) maps to origin + u 0.5 + v 99.5, the
        // centre of the top-left pixel.
        frame = {world(x0, y0), world(x1, y0), world(x1, y1), world(x0, y1)};
    } else if (clip.size() > 2) {
        for (const Vec3& p : clip) {
            frame.push_back(world(p.x, p.y));
        }
    } else {
        // Without at least two clip points, the frame is the whole image, size.x by size.y pixels.
        frame = {origin, origin + u * size.x, origin + u * size.x + v * size.y,
                 origin + v * size.y};
    }
    e.points(frame, true, true);
}

void emitUnderlay(Emitter& e, const EntityTags& tags) {
    std::vector<Vec3> clip;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        // Group 11 holds the clip boundary in the underlay's own coordinates, before the placement
        // below.
        if (tags.code(i) == 11) {
            clip.push_back(tags.point(i));
        }
    }
    if (clip.size() < 2) {
        throw NoExtents{QStringLiteral(
            "an underlay without a clip boundary has the size of its referenced file")};
    }
    if (clip.size() == 2) {
        // Two points are opposite corners, filled out to a rectangle at z 0.
        clip = {clip[0], {clip[1].x, clip[0].y, 0}, clip[1], {clip[0].x, clip[1].y, 0}};
    }
    const Affine ocs = Affine::ocs(tags.pointOr(210, {0, 0, 1}));
    const Vec3 scale{tags.realOr(41, 1.0), tags.realOr(42, 1.0), tags.realOr(43, 1.0)};
    const Affine local = ocs * Affine::translation(tags.pointOr(10, {})) *
                         rotateScale(tags.realOr(50, 0.0) * kDeg, scale);
    // The boundary is emitted within e.transformed(local, ...) rather than moved here.
    e.transformed(local, [&] { e.points(clip, true, true); });
}

void emitMLine(Emitter& e, const EntityTags& tags) {
    // Each element of each vertex lies at vertex + miter * its first parameter.
    std::vector<Vec3> pts;
    Vec3 vertex, miter;
    // Set by group 74, which starts an element's parameter list, so only the first 41 after it is
    // used and later ones for that element are ignored.
    bool firstParam = false;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        switch (tags.code(i)) {
            case 11:
                vertex = tags.point(i);
                // The vertex itself is kept along with the points of its elements.
                pts.push_back(vertex);
                break;
            case 13:
                miter = tags.point(i);
                break;
            case 74:
                firstParam = true;
                break;
            case 41:
                if (firstParam) {
                    // Vertex (0, 0, 0), miter (0, 1, 0) and a first parameter of -0.5 give (0,
                    // -0.5, 0).
                    pts.push_back(vertex + miter * tags.real(i));
                }
                firstParam = false;
                break;
            default:
                break;
        }
    }
    if (pts.empty()) {
        throw NoExtents{QStringLiteral("the multiline has no vertices")};
    }
    e.points(pts, false, false);
}

void emitLeader(Emitter& e, const EntityTags& tags) {
    std::vector<Vec3> pts;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags.code(i) == 10) {
            // Every group 10 is a leader vertex, kept in stored order.
            pts.push_back(tags.point(i));
        }
    }
    if (pts.empty()) {
        throw NoExtents{QStringLiteral("the leader has no vertices")};
    }
    e.points(pts, true, false);
}

// A multileader: its leader lines and landings, its block content position,
// and the frame of its text, approximated like a text line: 0.8 * height per
// character, one height per line, from the text location along the text
// direction and down.
void emitMultiLeader(Emitter& e, const EntityTags& tags) {
    std::vector<Vec3> pts;
    int depth = 0;
    Vec3 textAt, textDir{1, 0, 0};
    QString text;
    double textHeight = 0.0, wrapWidth = 0.0;
    bool inContext = false;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const int c = tags.code(i);
        if (c == 300) {
            // Everything before group 300, where the context data starts, is skipped.
            inContext = true;
        }
        if (!inContext) {
            continue;
        }
        if (c >= 302 && c <= 305) {
            const std::string_view v = tags.text(i);
            // Groups 302 to 305 open a nested section when their value ends in "{" and close one
            // on "}"; depth never goes below zero.
            if (v.ends_with("{")) {
                ++depth;
            } else if (v == "}") {
                depth = std::max(0, depth - 1);
            } else if (c == 304 && depth == 0) {
                // Only a 304 outside every nested section is taken as the text content.
                text = e.d.decode(tags.value(i));
            }
            continue;
        }
        if (c == 301) {
            break;  // end of the context data
        }
        // Inside nested sections only group 10 points are kept, as leader line vertices; the
        // groups below are read at depth 0 only.
        if (depth > 0 && c == 10) {
            pts.push_back(tags.point(i));
        }
        if (depth > 0) {
            continue;
        }
        if (c == 12) {
            textAt = tags.point(i);
        }
        if (c == 13) {
            textDir = tags.point(i);
        }
        // The first nonzero height and wrap width are kept, and later 41 and 43 groups do not
        // replace them.
        if (c == 41 && textHeight == 0.0) {
            textHeight = tags.real(i);
        }
        if (c == 43 && wrapWidth == 0.0) {
            wrapWidth = tags.real(i);
        }
        if (c == 15) {
            pts.push_back(tags.point(i));  // block content position
        }
    }
    if (!text.isEmpty() && textHeight > 0.0) {
        // Each "\P" paragraph break starts a line; the widest line sets the width, which a nonzero
        // wrap width caps.
        const QStringList lines = text.split(QStringLiteral("\\P"));
        double width = 0.0;
        for (const QString& line : lines) {
            width = std::max(width, 0.8 * textHeight * static_cast<double>(line.size()));
        }
        if (wrapWidth > 0.0) {
            width = std::min(width, wrapWidth);
        }
        const double len = length(textDir);
        const Vec3 x = len > 0 ? textDir * (1.0 / len) : Vec3{1, 0, 0};
        // This vector is perpendicular to the text direction in the xy plane, and the frame
        // extends against it below the text location.
        const Vec3 y = cross({0, 0, 1}, x);
        // Height 2.5 with two lines "ABCD" and "AB" gives a width of 0.8 * 2.5 * 4 = 8 and a depth
        // of 2.5 * (1 + 5/3), about 6.67.
        const double down =
            textHeight * (1.0 + (static_cast<double>(lines.size()) - 1.0) * 5.0 / 3.0);
        for (const Vec3 corner :
             {textAt, textAt + x * width, textAt - y * down, textAt + x * width - y * down}) {
            pts.push_back(corner);
        }
    }
    if (pts.empty()) {
        throw NoExtents{QStringLiteral("the multileader has no geometry")};
    }
    e.points(pts, false, false);
}

}  // namespace

void emitComposite(Emitter& e, const EntityTags& tags, EntityKind kind, std::uint32_t record) {
    switch (kind) {
        case EntityKind::Insert:
            emitInsert(e, tags, record);
            break;
        case EntityKind::Dimension: {
            // The dimension's block holds what it shows, in world terms; its
            // definition points stand in when the block cannot be measured.
            std::vector<Vec3> own;
            for (int code : {10, 11, 13, 14, 15, 16}) {
                // A group that cannot be read as a point is skipped, so one bad definition point
                // does not lose the others.
                try {
                    const std::size_t i = tags.find(code);
                    if (i < tags.size()) {
                        own.push_back(tags.point(i));
                    }
                } catch (const NoExtents&) {
                }
            }
            e.blockOrPoints(blockName(e, tags), {}, std::move(own));
            break;
        }
        case EntityKind::Table: {
            const Vec3 at = tags.pointOr(10, {});
            const Vec3 dir = tags.pointOr(11, {1, 0, 0});
            // A table is placed by its insertion point and the angle of its direction vector
            // (group 11), with no OCS and no scale.
            const Affine local =
                Affine::translation(at) * rotateScale(std::atan2(dir.y, dir.x), {1, 1, 1});
            e.block(blockName(e, tags), local, false);
            break;
        }
        case EntityKind::Leader:
            emitLeader(e, tags);
            break;
        case EntityKind::MultiLeader:
            emitMultiLeader(e, tags);
            break;
        case EntityKind::Image:
        case EntityKind::Wipeout:
            emitFrame(e, tags);
            break;
        case EntityKind::Underlay:
            emitUnderlay(e, tags);
            break;
        case EntityKind::MLine:
            emitMLine(e, tags);
            break;
        case EntityKind::Viewport: {
            const Vec3 c = tags.pointOr(10, {});
            // Groups 40 and 41 are the full width and height; they are halved to reach the corners
            // from the centre (group 10).
            const double w = tags.realOr(40, 0.0) / 2.0, h = tags.realOr(41, 0.0) / 2.0;
            const Vec3 frame[4] = {c + Vec3{-w, -h, 0}, c + Vec3{w, -h, 0}, c + Vec3{w, h, 0},
                                   c + Vec3{-w, h, 0}};
            e.points(frame, true, true);
            break;
        }
        case EntityKind::Ole:
            // Groups 10 and 11, as far as they are present.
            emitPointsOf(e, tags, {10, 11});
            break;
        // Other kinds emit nothing here.
        default:
            break;
    }
}

}  // namespace cad
