#include "BlockScan.h"

#include <algorithm>

#include "CadBusContract.h"
#include "Grain.h"

QStringList leafApplications() {
    return {QStringLiteral("tip"), QStringLiteral("name"), kGrainApplication};
}

BlockLeaves readBlockLeaves(const automation::Object& modelSpace, int count) {
    BlockLeaves result;
    const QStringList applications = leafApplications();
    int next = 0;
    while (next < count) {
        QList<int> indices;
        const int end = std::min(count, next + cadbus::members::kMaxReadItems);
        for (int i = next; i < end; ++i) {
            indices.append(i);
        }
        const std::vector<automation::ReferenceLeaves> answers =
            automation::readLeaves(modelSpace, indices, applications);
        int read = 0;
        for (const automation::ReferenceLeaves& answer : answers) {
            if (!answer.read) {
                break;
            }
            const int index = indices[read++];
            if (!answer.isReference) {
                continue;
            }
            if (answer.failure) {
                result.failures.append(QStringLiteral("block reference %1: %2 (%3)")
                                           .arg(index)
                                           .arg(answer.failure->message(), answer.failure->name()));
            }
            result.references.emplace(index, answer);
        }
        if (read == 0) {
            // A reply that holds not even its first reference: that one holds
            // more than a reply can, and is left out rather than asked forever.
            result.failures.append(
                QStringLiteral("block reference %1: too many parts for one reply").arg(next));
            read = 1;
        }
        next += read;
    }
    return result;
}

QString referenceHandle(const QStringList& path) {
    if (path.isEmpty()) {
        return {};
    }
    return path.first().section(QLatin1Char(cadbus::members::kCopySeparator), 0, 0);
}

std::optional<Part> leafPart(const automation::Leaf& leaf, int index, bool ownAxes,
                             const ThicknessBounds& bounds, const QString& defaultTip) {
    if (leaf.layer == QLatin1String("obl")) {
        return std::nullopt;
    }
    const std::array<double, 3> origin{0, 0, 0};
    const std::optional<PartSize> size =
        ownAxes ? partSize(origin, leaf.size, bounds) : partSize(leaf.lower, leaf.upper, bounds);
    if (!size) {
        return std::nullopt;
    }
    const auto text = [&leaf](LeafText which) -> std::optional<QString> {
        return which < leaf.xdata.size() ? leaf.xdata[which] : std::nullopt;
    };
    Part part;
    part.x = size->x;
    part.y = size->y;
    part.amount = 1;
    part.layer = leaf.layer;
    part.handle = referenceHandle(leaf.path);
    part.tip = defaultTip;
    // A caption counts only beside a type, as on a model-space part.
    if (const auto tip = text(kLeafTip)) {
        part.tip = *tip;
        if (const auto name = text(kLeafName)) {
            part.name = *name;
        }
    }
    part.index = index;
    part.thickness = size->thickness;
    part.material = part.layer;
    if (const auto grain = text(kLeafGrain)) {
        part.grain = *grain == kGrainMarked;
    }
    if (ownAxes) {
        part.ownSizes = std::array<double, 3>{size->x, size->y, size->thickness};
    }
    part.blockPath = leaf.path;
    return part;
}
