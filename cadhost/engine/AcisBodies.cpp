#include "AcisBodies.h"

#include <algorithm>

#include "Emitter.h"
#include "EntityTags.h"

#include "AcisBox.h"
#include "EdgeVisitor.h"

namespace cad {

namespace {

// The SAT groups (1 and 3) of the entity's AcDbModelerGeometry part.
std::vector<std::pair<int, std::string>> satGroups(const EntityTags& tags) {
    std::vector<std::pair<int, std::string>> out;
    bool inModeler = false;
    for (std::size_t i = 1; i < tags.size(); ++i) {
        const int c = tags.code(i);
        if (c == 100) {
            inModeler = tags.text(i) == "AcDbModelerGeometry";
        } else if (inModeler && (c == 1 || c == 3)) {
            out.emplace_back(c, std::string(tags.value(i)));
        } else if (c == 1001) {
            break;
        }
    }
    return out;
}

// The bytes of an ACDSDATA record's ASM data (its 310 groups).
std::vector<unsigned char> sabBytes(const DrawingData& d, const AcdsRecord& r) {
    std::vector<unsigned char> out;
    const dxf::TagList& t = *d.tags;
    bool inData = false;
    for (std::uint32_t i = r.first; i < r.end; ++i) {
        if (t.code(i) == 2) {
            inData = dxf::trimmed(t.value(i)) == "ASM_Data";
        }
        if (!inData || t.code(i) != 310) {
            continue;
        }
        const std::string_view v = t.value(i);
        if (t.isBinary()) {
            out.insert(out.end(), v.begin(), v.end());
            continue;
        }
        const std::string_view hex = dxf::trimmed(v);
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') {
                return c - '0';
            }
            if (c >= 'a' && c <= 'f') {
                return c - 'a' + 10;
            }
            if (c >= 'A' && c <= 'F') {
                return c - 'A' + 10;
            }
            return -1;
        };
        for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
            const int hi = nibble(hex[k]), lo = nibble(hex[k + 1]);
            if (hi < 0 || lo < 0) {
                return {};
            }
            out.push_back(static_cast<unsigned char>(hi * 16 + lo));
        }
    }
    return out;
}

Vec3 vec(const acis::Vec3& v) {
    return {v[0], v[1], v[2]};
}

// Keeps a body's edges as the engine's shapes until the walk has read the whole
// body: a body that turns out unreadable shows nothing rather than a part.
class EdgeCollector : public acis::EdgeVisitor {
public:
    void line(const acis::Vec3& from, const acis::Vec3& to) override {
        mLines.push_back({vec(from), vec(to)});
    }
    void arc(const acis::Ellipse& e, double t0, double sweep) override {
        mArcs.push_back({vec(e.centre), vec(e.major), vec(e.minor), t0, t0 + sweep});
    }
    // A spline edge is evaluated here, a few points per knot span of its range.
    void spline(const acis::SplineEdge& edge) override {
        SplineData s;
        s.degree = edge.degree;
        s.knots.assign(edge.knots.begin(), edge.knots.end());
        s.weights.assign(edge.weights.begin(), edge.weights.end());
        for (const acis::Vec3& p : edge.points) {
            s.points.push_back(vec(p));
        }
        if (!validSpline(s) || !(edge.t1 > edge.t0)) {
            return;
        }
        std::vector<double> us{edge.t0};
        for (std::size_t k = static_cast<std::size_t>(s.degree); k + 1 < s.knots.size(); ++k) {
            const double a = std::max(s.knots[k], edge.t0);
            const double b = std::min(s.knots[k + 1], edge.t1);
            constexpr int perSpan = 8;
            for (int j = 1; b > a && j <= perSpan; ++j) {
                us.push_back(a + (b - a) * j / perSpan);
            }
        }
        Polyline line;
        line.reserve(us.size());
        for (double u : us) {
            line.push_back(splinePoint(s, u));
        }
        mLines.push_back(std::move(line));
    }

    void replay(Emitter& e) const {
        for (const Polyline& line : mLines) {
            e.points(line, true, false);
        }
        for (const ArcEdge& a : mArcs) {
            e.ellipse(a.c, a.u, a.v, a.t0, a.t1);
        }
    }

private:
    struct ArcEdge {
        Vec3 c, u, v;
        double t0, t1;
    };
    std::vector<Polyline> mLines;
    std::vector<ArcEdge> mArcs;
};

}  // namespace

AcisSource acisSource(const DrawingData& d, std::uint32_t record) {
    AcisSource source;
    source.sat = satGroups(d.entityTags(record));
    if (source.sat.empty()) {
        if (const auto it = d.acds.find(d.records[record].handle); it != d.acds.end()) {
            source.sab = sabBytes(d, it->second);
        }
    }
    return source;
}

void emitAcisEdges(Emitter& e, std::uint32_t record) {
    const DrawingData& d = e.d;
    const EntityTags tags = d.entityTags(record);
    EdgeCollector edges;
    std::optional<acis::Box> box;
    const auto groups = satGroups(tags);
    if (!groups.empty()) {
        box = acis::satEdges(groups, edges);
    } else if (const auto it = d.acds.find(d.records[record].handle); it != d.acds.end()) {
        box = acis::sabEdges(sabBytes(d, it->second), edges);
    }
    if (!box) {
        throw NoExtents{acisReason(d, record)};
    }
    edges.replay(e);
}

std::optional<Box> acisBox(const DrawingData& d, std::uint32_t record) {
    const EntityTags tags = d.entityTags(record);
    std::optional<acis::Box> box;
    const auto groups = satGroups(tags);
    if (!groups.empty()) {
        box = acis::satBox(groups);
    } else if (const auto it = d.acds.find(d.records[record].handle); it != d.acds.end()) {
        const std::vector<unsigned char> bytes = sabBytes(d, it->second);
        box = acis::sabBox(bytes);
    }
    if (!box) {
        return std::nullopt;
    }
    Box out;
    out.add(Vec3{box->min[0], box->min[1], box->min[2]});
    out.add(Vec3{box->max[0], box->max[1], box->max[2]});
    if (!isFinite(out.min) || !isFinite(out.max)) {
        return std::nullopt;
    }
    return out;
}

QString acisReason(const DrawingData& d, std::uint32_t record) {
    const EntityTags tags = d.entityTags(record);
    if (satGroups(tags).empty() && !d.acds.contains(d.records[record].handle)) {
        return QStringLiteral("the body has no ACIS data");
    }
    const AcisSource source = acisSource(d, record);
    const std::string problem =
        !source.sat.empty() ? acis::satProblem(source.sat) : acis::sabProblem(source.sab);
    if (problem.empty()) {
        return QStringLiteral("the body's ACIS data gives no box");
    }
    return QStringLiteral("the body's ACIS data gives no box: %1")
        .arg(QString::fromLatin1(problem.data(), static_cast<qsizetype>(problem.size())));
}

}  // namespace cad
