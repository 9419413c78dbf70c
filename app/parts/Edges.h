#pragma once

#include <QString>

#include <functional>

#include "Part.h"

// A part's edges are kept in the drawing as extended data under their own
// application name: four texts, the band names of L1, L2, W1 and W2 in this
// order, empty for an edge without a band. A part without it has no bands.
inline const QString kEdgesApplication = QStringLiteral("edges");

// The short form of a part's edges for a grid cell: the banded sides, long
// ones first, e.g. "L1 L2 · W1"; a side whose band is not known is marked
// with "?". Empty for a part without bands.
[[nodiscard]] QString edgesSummary(const PartEdges& edges,
                                   const std::function<bool(const QString& band)>& known);

// The name of a side: "L1", "L2", "W1" or "W2".
[[nodiscard]] QString sideName(EdgeSide side);
