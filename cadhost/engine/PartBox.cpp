// The box of an entity along its own axes, family by family; entities of no
// family keep their world box with the world axes.
#include "PartBox.h"

#include "AcisBodies.h"
#include "AcisShape.h"
#include "DrawingData.h"
#include "EntityTags.h"
#include "PartFamilies.h"

namespace cad {

namespace {

std::optional<PartBox> familyBox(const DrawingData& d, std::uint32_t record) {
    const EntityKind kind = d.records[record].kind;
    if (kind == EntityKind::Acis) {
        const std::unique_ptr<AcisShape> shape = AcisShape::read(d, record);
        if (!shape || !shape->best()) {
            return std::nullopt;
        }
        return longestFirst(*shape->best());
    }
    if (kind == EntityKind::Insert) {
        const auto box = insertBox(d, record);
        return box ? std::optional(longestFirst(*box)) : std::nullopt;
    }
    if (isOutline(d, record)) {
        const auto box = outlineBox(d, record);
        return box ? std::optional(asFramed(*box)) : std::nullopt;
    }
    if (isMesh(d, record)) {
        const auto box = meshBox(d, record);
        return box ? std::optional(longestFirst(*box)) : std::nullopt;
    }
    return std::nullopt;
}

bool hasFamily(const DrawingData& d, std::uint32_t record) {
    const EntityKind kind = d.records[record].kind;
    return kind == EntityKind::Acis || kind == EntityKind::Insert || isOutline(d, record) ||
           isMesh(d, record);
}

}  // namespace

PartExtents Entity::partBox() const {
    try {
        if (hasFamily(*mData, mIndex)) {
            if (std::optional<PartBox> box = familyBox(*mData, mIndex)) {
                return {box, {}};
            }
        }
    } catch (const NoExtents&) {
        // The world box says why there is nothing to measure, or measures it.
    }
    const Extents world = extents();
    if (!world.has()) {
        return {std::nullopt, world.reason};
    }
    return {
        PartBox{
            world.box->min, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, world.box->max - world.box->min},
        {}};
}

}  // namespace cad
