/*
 * Sums a board plan's per-sheet figures and derives two percentages from them. usePercent is used
 * area over used plus waste; coverPercent is used area over the sheets' full length times width.
 * Both give 0 where there are no sheets or no area.
 */
#include "CutPlan.h"

#include <cmath>

namespace cutlist {

double Cut::length() const {
    // Straight-line distance, so a slanted cut would count its true length.
    return std::hypot(x2 - x1, y2 - y1);
}

double BoardPlan::usedArea() const {
    double sum = 0;
    for (const Sheet& sheet : sheets) {
        sum += sheet.usedArea;
    }
    return sum;
}

double BoardPlan::wasteArea() const {
    double sum = 0;
    for (const Sheet& sheet : sheets) {
        sum += sheet.wasteArea;
    }
    return sum;
}

double BoardPlan::cutLength() const {
    double sum = 0;
    for (const Sheet& sheet : sheets) {
        sum += sheet.cutLength;
    }
    return sum;
}

double BoardPlan::usePercent() const {
    const double used = usedArea();
    const double whole = used + wasteArea();
    return whole > 0 ? 100 * used / whole : 0;
}

double BoardPlan::coverPercent() const {
    double whole = 0;
    for (const Sheet& sheet : sheets) {
        whole += sheet.length * sheet.width;
    }
    return whole > 0 ? 100 * usedArea() / whole : 0;
}

int Plan::bound() const {
    int sum = 0;
    for (const BoardPlan& board : boards) {
        sum += board.bound;
    }
    return sum;
}

}  // namespace cutlist
