#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A part with grain must keep its length along the sheet's length. The mark is
// kept in the drawing as extended data under its own application name, one
// text: "1" for grain, "0" for none.
inline const QString kGrainApplication = QStringLiteral("grain");
inline const QString kGrainMarked = QStringLiteral("1");
inline const QString kGrainUnmarked = QStringLiteral("0");

// Whether a part has grain: its mark in the drawing when it has one, else
// whether its part type is one of the types with grain.
[[nodiscard]] inline bool hasGrain(const std::optional<bool>& mark, const QString& partType,
                                   const QStringList& grainTypes) {
    return mark ? *mark : grainTypes.contains(partType);
}
