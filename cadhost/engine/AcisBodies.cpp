#include "AcisBodies.h"

#include "EntityTags.h"

#ifdef CAD_HAVE_ACIS
#include "AcisBox.h"
#endif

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
        if (t.code(i) == 2)
            inData = dxf::trimmed(t.value(i)) == "ASM_Data";
        if (!inData || t.code(i) != 310)
            continue;
        const std::string_view v = t.value(i);
        if (t.isBinary()) {
            out.insert(out.end(), v.begin(), v.end());
            continue;
        }
        const std::string_view hex = dxf::trimmed(v);
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
            const int hi = nibble(hex[k]), lo = nibble(hex[k + 1]);
            if (hi < 0 || lo < 0)
                return {};
            out.push_back(static_cast<unsigned char>(hi * 16 + lo));
        }
    }
    return out;
}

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

std::optional<Box> acisBox(const DrawingData& d, std::uint32_t record) {
#ifdef CAD_HAVE_ACIS
    const EntityTags tags = d.entityTags(record);
    std::optional<acis::Box> box;
    const auto groups = satGroups(tags);
    if (!groups.empty()) {
        box = acis::satBox(groups);
    } else if (const auto it = d.acds.find(d.records[record].handle); it != d.acds.end()) {
        const std::vector<unsigned char> bytes = sabBytes(d, it->second);
        box = acis::sabBox(bytes);
    }
    if (!box)
        return std::nullopt;
    Box out;
    out.add(Vec3{box->min[0], box->min[1], box->min[2]});
    out.add(Vec3{box->max[0], box->max[1], box->max[2]});
    if (!isFinite(out.min) || !isFinite(out.max))
        return std::nullopt;
    return out;
#else
    (void)d;
    (void)record;
    (void)satGroups;
    (void)sabBytes;
    return std::nullopt;
#endif
}

QString acisReason(const DrawingData& d, std::uint32_t record) {
#ifdef CAD_HAVE_ACIS
    const EntityTags tags = d.entityTags(record);
    if (satGroups(tags).empty() && !d.acds.contains(d.records[record].handle)) {
        return QStringLiteral("the body has no ACIS data");
    }
    return QStringLiteral("the body's ACIS data gives no box");
#else
    (void)d;
    (void)record;
    return QStringLiteral("ACIS bodies are not measured yet");
#endif
}

}  // namespace cad
