#pragma once

#include <QByteArray>

namespace bench {

// A drawing of `cabinets` references to a cabinet block, nested two deep: each
// cabinet holds six solid panels, two references to a shelf block of one solid
// and two references to a door block of one thick polyline, so ten panels a
// cabinet. The references stand in rows, every third one mirrored and every
// fifth one turned.
[[nodiscard]] QByteArray cabinetRowDrawing(int cabinets);

// Panels each cabinet of that drawing holds.
inline constexpr int kPanelsPerCabinet = 10;

}  // namespace bench
