/*
 * Builds a side's name and the short grid text of a part's edge bands; the caller's known function
 * decides which bands get marked with "?".
 */
#include "Edges.h"

#include <QStringList>

QString sideName(EdgeSide side) {
    // The order matches EdgeSide, so the enum's value indexes this table directly.
    static const char* const names[kEdgeCount] = {"L1", "L2", "W1", "W2"};
    return QString::fromLatin1(names[static_cast<std::size_t>(side)]);
}

QString edgesSummary(const PartEdges& edges,
                     const std::function<bool(const QString& band)>& known) {
    const auto sides = [&](EdgeSide first, EdgeSide second) {
        QStringList names;
        for (const EdgeSide side : {first, second}) {
            const QString& band = edges[static_cast<std::size_t>(side)];
            if (!band.isEmpty()) {
                names << sideName(side) + (known(band) ? QString() : QStringLiteral("?"));
            }
        }
        return names.join(QLatin1Char(' '));
    };
    const QString along = sides(EdgeSide::L1, EdgeSide::L2);
    const QString across = sides(EdgeSide::W1, EdgeSide::W2);
    // The dot goes only between two non-empty halves: bands on L2 and W1 give "L2 · W1", while
    // bands on W1 and W2 alone give "W1 W2".
    if (along.isEmpty() || across.isEmpty()) {
        return along + across;
    }
    return along + QStringLiteral(" · ") + across;
}
