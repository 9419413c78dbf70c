#pragma once

// Parts drawn flat as the engine answers them: what a search for outlines
// takes (OutlineOptions) and what it finds (OutlineScan). Outlines.h finds them.
#include <QString>
#include <QStringList>
#include <vector>

#include "CadBusContract.h"
#include "Geometry.h"

namespace cad {

// The words that mark a layer of notes rather than of parts; a layer whose
// name holds one of them, in any case, holds no outlines unless it is named.
[[nodiscard]] QStringList annotationLayerWords();

struct OutlineOptions {
    // How far apart two ends may be and still meet, in drawing units.
    double gap = cadbus::members::kOutlineGap;
    // The layers that hold outlines, in any case; empty: every layer whose
    // name holds none of leftOut.
    QStringList layers;
    QStringList leftOut = annotationLayerWords();
    // The size from the smallest rectangle around the outline rather than
    // from its box in its plane.
    bool axes = false;

    friend bool operator==(const OutlineOptions&, const OutlineOptions&) = default;
};

// One part drawn flat.
struct FlatPart {
    // The entities of its outline, the lowest handle first: that entity is
    // the part's own; an entity drawn twice is among them.
    std::vector<QString> handles;
    // The entities of its cut-outs, which make nothing of their own.
    std::vector<QString> cutOutHandles;
    QString layer;  // of its own entity
    // The sides in its plane, the larger first.
    double x = 0.0;
    double y = 0.0;
    // Its plane: the points p with dot(p, normal) == offset.
    Vec3 normal{0, 0, 1};
    double offset = 0.0;
    int cutOuts = 0;
};

struct OutlineScan {
    std::vector<FlatPart> parts;
    // Chains whose ends do not meet (a lone straight line is no chain), the
    // widest gap among them and the middle of that gap.
    int openChains = 0;
    double largestGap = 0.0;
    Vec3 gapAt;
};

}  // namespace cad
