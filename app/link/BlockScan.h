#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

#include "LeafReads.h"
#include "Object.h"
#include "Part.h"
#include "PartRule.h"

// The applications whose extended data a scan reads on a part inside a block,
// in the order of automation::Leaf::xdata.
enum LeafText : std::size_t { kLeafTip, kLeafName, kLeafGrain };
[[nodiscard]] QStringList leafApplications();

// What the block references of model space hold, read before a scan walks
// the entities.
struct BlockLeaves {
    // By model-space position: only the positions of block references.
    std::map<int, automation::ReferenceLeaves> references;
    // One line per reference that could not be read whole: its position,
    // the host's error name and message.
    QStringList failures;
};

// Reads the parts inside every block reference among the `count` entities of
// model space, in runs of ReadLeaves calls, asking again from the first
// reference a full reply left out. Throws the host's automation::Error when a
// call fails (a host without ReadLeaves: a name ending in ".UnknownMethod").
[[nodiscard]] BlockLeaves readBlockLeaves(const automation::Object& modelSpace, int count);

// The model-space reference handle of a path: its first step without the
// copy number of an array.
[[nodiscard]] QString referenceHandle(const QStringList& path);

// The row of one instance of a part inside a block, at model-space position
// `index`: measured in world axes, or along its own axes with `ownAxes`; kept
// or dropped by the thickness bounds and the layer skip as a model-space part.
// The part type is `defaultTip` when the part names none; the edges are left
// to the caller.
[[nodiscard]] std::optional<Part> leafPart(const automation::Leaf& leaf, int index, bool ownAxes,
                                           const ThicknessBounds& bounds,
                                           const QString& defaultTip);
