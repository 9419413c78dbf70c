#include <algorithm>
#include <cmath>

#include "AcisBodies.h"
#include "Emitter.h"
#include "PieceSink.h"

namespace cad {

namespace {

bool insideFinite(const Box& b) {
    return isFinite(b.min) && isFinite(b.max);
}

}  // namespace

Extents Entity::extents() const {
    const EntityRecord& r = mData->records[mIndex];
    try {
        if (r.kind == EntityKind::Acis) {
            std::optional<Box> box = acisBox(*mData, mIndex);
            if (!box) {
                return {std::nullopt, acisReason(*mData, mIndex)};
            }
            return {box, {}};
        }
        BoxSink sink;
        Emitter emitter(*mData, sink, true);
        emitter.entity(mIndex);
        if (sink.box.isEmpty()) {
            if (r.kind == EntityKind::Insert || r.kind == EntityKind::Table ||
                r.kind == EntityKind::Dimension) {
                return {std::nullopt, QStringLiteral("the block it references is empty")};
            }
            return {std::nullopt, QStringLiteral("the entity has no geometry")};
        }
        if (!insideFinite(sink.box)) {
            return {std::nullopt, QStringLiteral("the entity's coordinates are not finite")};
        }
        return {sink.box, {}};
    } catch (const NoExtents& e) {
        return {std::nullopt, e.reason};
    }
}

Picture Entity::picture() const {
    try {
        PieceSink sink(*mData);
        Emitter emitter(*mData, sink, false);
        emitter.entity(mIndex);
        Picture out;
        out.pieces = sink.takePieces();
        // A line with a point that is not finite cannot be drawn; fills that
        // count lines by index keep theirs.
        for (Polyline& line : sink.lines) {
            if (!std::all_of(line.begin(), line.end(), [](const Vec3& p) { return isFinite(p); })) {
                line.clear();
            }
        }
        out.lines = std::move(sink.lines);
        out.fills = std::move(sink.fills);
        for (TextItem& text : sink.texts) {
            const TextFrame& f = text.frame;
            if (isFinite(f.x) && isFinite(f.y) && isFinite(f.origin) &&
                std::isfinite(text.height)) {
                out.texts.push_back(std::move(text));
            }
        }
        return out;
    } catch (const NoExtents&) {
        return {};
    }
}

std::vector<Polyline> Entity::wireframe() const {
    std::vector<Polyline> lines = picture().lines;
    std::erase_if(lines, [](const Polyline& line) { return line.empty(); });
    return lines;
}

}  // namespace cad
