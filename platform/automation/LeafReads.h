#pragma once

#include <QList>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

#include "AutomationError.h"
#include "Object.h"

namespace automation {

// One instance of a part inside a block reference, as ReadLeaves lists it.
struct Leaf {
    // Reference handles from model space down, then the part's own handle in
    // its block definition ("HANDLE:K" for copy K of an array).
    QStringList path;
    QString type;
    QString layer;  // the layer it shows on
    // Per application asked, value 1 of its extended data; nothing when none.
    std::vector<std::optional<QString>> xdata;
    std::array<double, 3> lower{};  // world box
    std::array<double, 3> upper{};
    std::array<double, 3> corner{};  // box along its own axes
    std::array<double, 9> axes{};
    std::array<double, 3> size{};
};

// What ReadLeaves answers for one model-space index.
struct ReferenceLeaves {
    bool isReference = false;  // false for any other entity, and when Item failed
    bool read = true;          // false when the reply was full before it
    std::vector<Leaf> leaves;
    // Item's error, or why part of the reference could not be read (its
    // leaves then hold what could).
    std::optional<Error> failure;
};

// ReadLeaves for these model-space indices (at most cadbus::members::
// kMaxReadItems) and application names: one answer per index, in order.
// Throws the call's Error (a host without it: a name ending in
// ".UnknownMethod"), and an Error when the reply cannot be read.
[[nodiscard]] std::vector<ReferenceLeaves> readLeaves(const Object& modelSpace,
                                                      const QList<int>& indices,
                                                      const QStringList& applications);

// Whether the host of `modelSpace` lists ReadLeaves for it.
[[nodiscard]] bool offersLeafReads(const Object& modelSpace);

}  // namespace automation
