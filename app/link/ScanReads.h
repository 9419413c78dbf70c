#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "Part.h"
#include "PartRule.h"
#include "ReadAhead.h"

// What a scan asks of each entity, in this order.
enum ScanRead : std::size_t { kBox, kLayerForFilter, kLayer, kHandle, kTip, kName, kGrain, kEdges };

// The reads of one entity: its part box when parts are measured along their
// own axes, else its world box; then layer, handle and extended data.
[[nodiscard]] std::vector<automation::Read> scanReads(bool partBoxes);

// The box of an entity as two corners whose differences are its three extents.
struct BoxCorners {
    std::array<double, 3> lower;
    std::array<double, 3> upper;
};

// The world box's corners, or the origin and the sizes of the part box. A
// host that lacks the part box answers UnknownMethod; the world box is asked
// then, and partBoxes is cleared so that later entities are asked for it
// directly. Nothing when the entity has no box.
[[nodiscard]] std::optional<BoxCorners> entityBox(automation::ItemReads& entity, bool& partBoxes);

// Whether the filter keeps the entity, judged from its box and its layer for
// the filter as already answered, without asking anything: false when either
// failed or is missing (the scan then finds out for itself).
[[nodiscard]] bool keptByFilter(const automation::ItemReads& entity, const ThicknessBounds& bounds);

// Element 1 of the value array of an extended-data answer, or nothing.
// Throws the host's error.
[[nodiscard]] std::optional<QString> extendedText(const automation::PendingResult& answer);

// The grain written in the drawing, or nothing when it holds none or the host
// fails to say.
[[nodiscard]] std::optional<bool> grainMark(const automation::PendingResult& answer);

// The edges written in the drawing, or nothing when it holds none or the host
// fails to say.
[[nodiscard]] std::optional<PartEdges> edgesMark(const automation::PendingResult& answer);
