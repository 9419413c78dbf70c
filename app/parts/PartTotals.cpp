/*
 * Keeps running sums of the amounts and areas of rows as they are added, so that totals() matches
 * the two sum statements without reading the table: amounts go into an integer, and areas
 * (x·y·amount) into a sum with a separate compensation term that is folded in only at the end.
 */
#include "PartTotals.h"

#include <cmath>

void RunningTotals::clear() {
    *this = RunningTotals();
}

void RunningTotals::add(qint64 amount, double x, double y) {
    mAmounts += amount;
    ++mRows;
    // Neumaier's variant of Kahan summation.
    const double value = x * y * static_cast<double>(amount);
    const double sum = mArea + value;
    if (std::fabs(mArea) >= std::fabs(value)) {
        mCompensation += (mArea - sum) + value;
    } else {
        mCompensation += (value - sum) + mArea;
    }
    mArea = sum;
}

PartTotals RunningTotals::totals() const {
    PartTotals totals;
    // With no rows added the amount stays empty text, while the area is still 0.
    if (mRows > 0) {
        totals.amount = QString::number(mAmounts);
    }
    // Sizes are in millimetres, so the area is in square millimetres: 600×400×2 = 480000 gives
    // 0.48.
    totals.squareMetres = (mArea + mCompensation) / 1000000;
    return totals;
}
