#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <map>
#include <vector>

#include "Object.h"

// One part drawn flat, as the host found it: its sides in its plane (the
// larger first), its layer, the entities of its outline (its own entity,
// which carries its captions, first) and of its cut-outs, and the extended
// data of its own entity by application.
struct FlatOutline {
    double x = 0;
    double y = 0;
    int cutOuts = 0;
    QString layer;
    QStringList handles;
    QStringList cutOutHandles;
    std::map<QString, QVariantList> xdata;  // application -> (codes, values)
};

// Every part drawn flat in a model space, and the chains left out as open.
struct FlatOutlines {
    std::vector<FlatOutline> parts;
    int openChains = 0;
    double largestGap = 0;
    std::array<double, 3> gapAt{};
};

// What the search is asked for.
struct FlatQuery {
    QStringList layers;  // empty: every layer but the annotation ones
    bool axes = false;
    QStringList applications;  // whose extended data each part brings
    // With no layers named: the words that leave an annotation layer out.
    QStringList leftOut;
};

// Reads every batch of the host's outlines. Throws automation::Error when the
// host fails, and when a reply does not hold what the contract says.
[[nodiscard]] FlatOutlines readFlatOutlines(const automation::Object& modelSpace,
                                            const FlatQuery& query);

// The status line after a scan of parts drawn flat.
[[nodiscard]] QString flatScanReport(int parts, const FlatOutlines& outlines);
