#include "ReferencePlacement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "EntityTags.h"

namespace cad {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

Affine rotateScale(double angle, Vec3 scale) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {{c * scale.x, s * scale.x, 0}, {-s * scale.y, c * scale.y, 0}, {0, 0, scale.z}, {}};
}

}  // namespace

Placement referencePlacement(const DrawingData& d, std::uint32_t record) {
    const EntityTags tags = d.entityTags(record);
    const std::size_t nameAt = tags.find(2);
    const QString name = nameAt < tags.size() ? d.decode(tags.text(nameAt)) : QString();
    const auto it = d.blockByName.find(name.toUpper());
    if (it == d.blockByName.end()) {
        throw NoExtents{QStringLiteral("there is no block named \"%1\"").arg(name)};
    }
    Placement p;
    p.block = it->second;
    const Affine ocs = Affine::ocs(tags.pointOr(210, {0, 0, 1}));
    const Vec3 scale{tags.realOr(41, 1.0), tags.realOr(42, 1.0), tags.realOr(43, 1.0)};
    if (scale.x == 0.0 || scale.y == 0.0 || scale.z == 0.0) {
        throw NoExtents{QStringLiteral("the reference has a zero scale")};
    }
    const double rotation = tags.realOr(50, 0.0) * kDeg;
    const Vec3 base = d.blocks[static_cast<std::size_t>(p.block)].base;
    p.local = ocs * Affine::translation(tags.pointOr(10, {})) * rotateScale(rotation, scale) *
              Affine::translation(base * -1.0);
    p.turn = ocs * rotateScale(rotation, {1, 1, 1});
    p.columnStep = p.turn.direction({tags.realOr(44, 0.0), 0, 0});
    p.rowStep = p.turn.direction({0, tags.realOr(45, 0.0), 0});
    p.columns = std::max<long long>(tags.integerOr(70, 1), 1);
    p.rows = std::max<long long>(tags.integerOr(71, 1), 1);
    return p;
}

}  // namespace cad
