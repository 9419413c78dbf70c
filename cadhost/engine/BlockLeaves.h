#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <vector>

#include "Drawing.h"
#include "Picture.h"
#include "Shapes.h"

namespace cad {

// One instance of a part that a model-space block reference holds at any
// depth: an entity of a block definition as the chain of references places it.
// References themselves are never leaves; every other entity that can draw
// something is.
struct BlockLeaf {
    // The handles of the references from the model-space one down, then the
    // leaf's own. Copy K of a MINSERT array (K = row * columns + column) is
    // named "HANDLE:K".
    QStringList path;
    const Entity* entity = nullptr;  // the leaf in its block definition
    Affine map;                      // its block's coordinates to the world
    // The layer it shows on: a leaf on layer "0" takes that of the reference
    // holding it, level by level.
    QString layer;
};

// The leaves of one model-space reference, and what could not be read of it.
struct BlockLeaves {
    bool isReference = false;  // false for any other entity, which holds no leaves
    std::vector<BlockLeaf> leaves;
    // Why something could not be read: the reference's own fault, or one of a
    // reference it holds, named.
    QStringList faults;
};

// Reads the leaves of a model-space entity. A reference holding more than
// `limit` leaves gives none and a fault saying so, without expanding them.
// A bad block (one that inserts itself, a missing one, a zero scale) is left
// out with a fault, and the rest is read.
[[nodiscard]] BlockLeaves blockLeaves(const Drawing& drawing, const Entity& reference,
                                      std::size_t limit);

// The instance a path (as BlockLeaf::path) names, or nothing with the reason
// in `why`.
[[nodiscard]] std::optional<BlockLeaf> blockLeaf(const Drawing& drawing, const QStringList& path,
                                                 QString* why);

// The world box of a leaf, and its smallest box along its own axes, with every
// transform of its path applied; as Entity::extents() and Entity::partBox()
// answer for an entity of model space.
[[nodiscard]] Extents leafExtents(const Drawing& drawing, const BlockLeaf& leaf);
[[nodiscard]] PartExtents leafPartBox(const Drawing& drawing, const BlockLeaf& leaf);

// What the view draws of the leaf where this instance puts it.
[[nodiscard]] Picture leafPicture(const Drawing& drawing, const BlockLeaf& leaf);

}  // namespace cad
