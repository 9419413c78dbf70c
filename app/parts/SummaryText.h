#pragma once

#include <QString>

// Number forms of the totals and the selection summary.

// An area in square metres as fixed-point text with two decimals: the value
// is taken to 18 significant digits and then rounded half away from zero, with
// the locale's decimal separator and no grouping (0.125 gives "0.13").
[[nodiscard]] QString areaText(double squareMetres);

// One summary line: the catalogue text, the amount, the separator, the area
// and the unit, with nothing in between.
[[nodiscard]] QString summaryText(const QString& lead, const QString& amount, double area,
                                  const QString& unit);

// Units: the totals line and the arrow-key summary end in Cyrillic "м2", the
// selection summary in Latin "m2".
inline const QString kCyrillicSquareMetres = QStringLiteral("м2");
inline const QString kLatinSquareMetres = QStringLiteral("m2");
