// The part box of faces and meshes: frames made from their faces, the one of
// least volume kept.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Emitter.h"
#include "EntityTags.h"
#include "PartFamilies.h"

namespace cad {

namespace {

using Polygon = std::vector<Vec3>;

// Sums the cross products of each vertex with the next, wrapping at the end. For a flat face the
// result is normal to it and its length is twice the area. Example: the square (0,0,0) (1,0,0)
// (1,1,0) (0,1,0) gives (0,0,2), so its area is 1. The direction follows the order of the
// vertices.
Vec3 newellNormal(const Polygon& face) {
    Vec3 n;
    for (std::size_t i = 0; i < face.size(); ++i) {
        n = n + cross(face[i], face[(i + 1) % face.size()]);
    }
    return n;
}

// The vertices picked by 1-based indices, negative ones (hidden edges) included.
Polygon picked(const std::vector<Vec3>& vertices, const std::vector<long long>& indices) {
    Polygon face;
    for (long long k : indices) {
        // Taking the absolute value keeps hidden-edge indices. An index of 0 becomes -1 and, like
        // any index out of range, is dropped, so a face can come out with fewer points than
        // indices.
        const long long idx = std::llabs(k) - 1;
        if (idx >= 0 && idx < static_cast<long long>(vertices.size())) {
            face.push_back(vertices[static_cast<std::size_t>(idx)]);
        }
    }
    return face;
}

std::vector<Polygon> polylineFaces(const DrawingData& data, std::uint32_t record,
                                   const EntityTags& tags) {
    // Flag 64 marks a polyface mesh; otherwise flags 1 and 32 close a polygon mesh in its two
    // directions.
    const int flags = static_cast<int>(tags.integerOr(70, 0));
    BoxSink unused;
    // The emitter is only used to list the polyline's child records, so what it would draw goes to
    // a sink that is never read.
    const Emitter emitter(data, unused, true);
    std::vector<Vec3> vertices;
    std::vector<Polygon> faces;
    std::vector<std::vector<long long>> indexed;
    for (const EntityTags& v : emitter.children(record)) {
        if (v.size() == 0 || v.text(0) != "VERTEX") {
            continue;
        }
        const int vf = static_cast<int>(v.integerOr(70, 0));
        // In a polyface mesh, a vertex with flag 128 but not 64 is a face record whose groups
        // 71–74 hold vertex indices; every other vertex adds a coordinate, so the index list only
        // refers to coordinate vertices.
        if ((flags & 64) && (vf & 128) && !(vf & 64)) {
            indexed.push_back(
                {v.integerOr(71, 0), v.integerOr(72, 0), v.integerOr(73, 0), v.integerOr(74, 0)});
            continue;
        }
        vertices.push_back(v.pointOr(10, {}));
    }
    if (flags & 64) {
        for (const auto& idx : indexed) {
            faces.push_back(picked(vertices, idx));
        }
        return faces;
    }
    // A polygon mesh: m rows of n vertices, closed in either direction by flags 1 and 32.
    const long long m = tags.integerOr(71, 0), n = tags.integerOr(72, 0);
    // A mesh needs at least 2 by 2 vertices, and as many vertices as m·n; otherwise it yields no
    // faces.
    if (m < 2 || n < 2 || m * n > static_cast<long long>(vertices.size())) {
        return faces;
    }
    // An open direction has one quad fewer than vertices; a closed one wraps through the modulo in
    // at. Example: m=3, n=4, open, gives 2×3 quads; closed by flag 1, row 2 pairs with row 0,
    // giving 3×3.
    const long long rows = (flags & 1) ? m : m - 1, columns = (flags & 32) ? n : n - 1;
    auto at = [&](long long i, long long j) {
        return vertices[static_cast<std::size_t>((i % m) * n + (j % n))];
    };
    for (long long i = 0; i < rows; ++i) {
        for (long long j = 0; j < columns; ++j) {
            faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return faces;
}

// MESH: vertices (10) after 92, then the face list after 93: a count and
// that many vertex indices (0-based) per face, each in a group 90.
std::vector<Polygon> meshFaces(const EntityTags& tags) {
    std::vector<Vec3> vertices;
    std::vector<Polygon> faces;
    const std::size_t list = tags.find(93);
    // Only the 10 groups before the 93 group are vertices.
    for (std::size_t i = 0; i < std::min(list, tags.size()); ++i) {
        if (tags.code(i) == 10) {
            vertices.push_back(tags.point(i));
        }
    }
    std::size_t i = list + 1;
    while (i < tags.size() && tags.code(i) == 90) {
        // Each face reads its count, then at most that many following 90 groups. An index out of
        // range is skipped, and the next 90 group after them starts the next face.
        const long long count = tags.integer(i++);
        Polygon face;
        for (long long k = 0; k < count && i < tags.size() && tags.code(i) == 90; ++k, ++i) {
            const long long idx = tags.integer(i);
            if (idx >= 0 && idx < static_cast<long long>(vertices.size())) {
                face.push_back(vertices[static_cast<std::size_t>(idx)]);
            }
        }
        faces.push_back(std::move(face));
    }
    return faces;
}

std::vector<Polygon> facesOf(const DrawingData& data, std::uint32_t record) {
    const EntityTags tags = data.entityTags(record);
    switch (data.records[record].kind) {
        case EntityKind::Face3d: {
            Polygon face;
            // Any of the four corners that is missing is left out; a repeated corner adds an edge
            // of zero length, for which frameFrom may give no frame.
            for (int code : {10, 11, 12, 13}) {
                const std::size_t i = tags.find(code);
                if (i < tags.size()) {
                    face.push_back(tags.point(i));
                }
            }
            return {face};
        }
        case EntityKind::Mesh:
            return meshFaces(tags);
        default:
            return polylineFaces(data, record, tags);
    }
}

}  // namespace

bool isMesh(const DrawingData& data, std::uint32_t record) {
    switch (data.records[record].kind) {
        case EntityKind::Face3d:
        case EntityKind::Mesh:
            return true;
        case EntityKind::Polyline:
            // Flag 16 marks a polygon mesh and flag 64 a polyface mesh; other polylines are not
            // meshes.
            return (data.entityTags(record).integerOr(70, 0) & (16 | 64)) != 0;
        default:
            return false;
    }
}

std::optional<FramedBox> meshBox(const DrawingData& data, std::uint32_t record) {
    struct Face {
        double area;
        Vec3 normal;
        const Polygon* polygon;
    };
    // faces keeps pointers into polygons, which must not change size while they are used.
    const std::vector<Polygon> polygons = facesOf(data, record);
    std::vector<Face> faces;
    for (const Polygon& p : polygons) {
        const Vec3 n = newellNormal(p);
        // Faces with fewer than 3 points, or with a zero or non-finite normal, give no frames.
        if (p.size() >= 3 && length(n) > 0.0 && isFinite(n)) {
            faces.push_back({length(n) / 2.0, n, &p});
        }
    }
    // Largest faces first, so that their edges take the frame slots before kFrameLimit is reached;
    // the stable sort keeps equal areas in drawing order.
    std::stable_sort(faces.begin(), faces.end(),
                     [](const Face& a, const Face& b) { return a.area > b.area; });
    // One slot more than the loop fills is left for the default frame added after it.
    FrameSet frames(kFrameLimit + 1);
    for (const Face& face : faces) {
        const Polygon& p = *face.polygon;
        for (std::size_t i = 0; i < p.size() && frames.frames().size() < kFrameLimit; ++i) {
            if (const auto f = frameFrom(face.normal, p[(i + 1) % p.size()] - p[i])) {
                frames.add(*f);
            }
        }
        if (frames.frames().size() >= kFrameLimit) {
            break;
        }
    }
    // The default frame is always a candidate, so a mesh without usable faces is still measured in
    // the drawing's own axes.
    frames.add(Frame{});
    return leastVolume(frames.frames(),
                       [&](const Frame& f) { return emittedBox(data, record, intoFrame(f)); });
}

}  // namespace cad
