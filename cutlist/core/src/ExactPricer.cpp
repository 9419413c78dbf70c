/*
 * Finds the most valuable three-stage layout of one sheet for given part values, by dynamic
 * programming on sizes counted in whole units. The constructor lists each wanted kind in each
 * orientation that fits and picks the unit. It then groups the oriented sizes by height in units
 * and splits each kind's copies into lots of 1, 2, 4, ... so that every count up to the limit is a
 * sum of lots. best() builds rows as a 0/1 knapsack of lots along a, then strips as stacks of rows
 * along b, then the sheet as strips side by side. It reads the layout back through the same
 * tables, and fits() checks it against the real millimetre sizes.
 */
#include "ExactPricer.h"

#include <algorithm>
#include <cmath>

namespace cutlist {

namespace {

constexpr double kEps = 1e-6;
// The work of one best() is about roomA x heights x roomB; the unit is chosen
// to keep it below this.
constexpr double kWork = 3e7;

int unitsDown(double length, double unit) {
    // kEps keeps a length that is a whole number of units, but carries rounding error, from losing
    // a unit.
    return static_cast<int>(std::floor(length / unit + kEps));
}

// An unbounded knapsack over the rows' heights: the most value of a stack of
// rows in room units, and which height came last.
void stack(const std::vector<int>& sizes, const std::vector<double>& values, int room,
           std::vector<double>& best, std::vector<int>& last) {
    // best[c] is the most value in at most c units: every entry starts at 0, since a stack need
    // not fill its room. last[c] of -1 means no row ends at c.
    best.assign(static_cast<std::size_t>(room) + 1, 0);
    last.assign(best.size(), -1);
    for (std::size_t j = 0; j < sizes.size(); ++j) {
        if (values[j] <= 0) {
            continue;
        }
        const auto size = static_cast<std::size_t>(sizes[j]);
        // Ascending c lets the same height be stacked again, which makes the knapsack unbounded.
        for (std::size_t c = size; c < best.size(); ++c) {
            const double with = best[c - size] + values[j];
            // The margin keeps an equal-valued later height from replacing an earlier choice.
            if (with > best[c] + 1e-12) {
                best[c] = with;
                last[c] = static_cast<int>(j);
            }
        }
    }
}

}  // namespace

ExactPricer::ExactPricer(const std::vector<PartKind>& kinds, const std::vector<int>& demand,
                         double sizeA, double sizeB, double kerf, bool aAlongLength, double unit)
    : mSizeA(sizeA), mSizeB(sizeB), mKerf(kerf), mAAlongLength(aAlongLength) {
    struct Size {
        int kind;
        double a;
        double b;
        bool turned;
    };
    std::vector<Size> sizes;
    // Starts above any size that can fit, so it only shrinks to the smallest side plus kerf among
    // the kept sizes.
    double smallest = sizeA + sizeB + kerf;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (demand[i] <= 0) {
            continue;
        }
        const PartKind& kind = kinds[i];
        auto add = [&](double x, double y, bool turned) {
            const double a = aAlongLength ? x : y;
            const double b = aAlongLength ? y : x;
            // Orientations that do not fit inside the sheet are left out, so a kind that fits
            // neither way gets no sizes at all.
            if (a <= sizeA + kEps && b <= sizeB + kEps) {
                sizes.push_back({static_cast<int>(i), a, b, turned});
                smallest = std::min({smallest, a + kerf, b + kerf});
            }
        };
        add(kind.length, kind.width, false);
        // The turned copy is added only where grain allows turning and the part is not square,
        // where turning would duplicate it.
        if (!kind.grain && std::fabs(kind.length - kind.width) > kEps) {
            add(kind.width, kind.length, true);
        }
    }
    if (unit <= 0) {
        // Whole millimetres where that is quick enough; otherwise coarser,
        // never coarser than the smallest part, which would then count as
        // taking no room.
        std::vector<double> bs;
        for (const Size& s : sizes) {
            bs.push_back(std::floor(s.b));
        }
        std::sort(bs.begin(), bs.end());
        const auto distinct = static_cast<double>(std::unique(bs.begin(), bs.end()) - bs.begin());
        unit = 1;
        auto work = [&](double u) {
            const double b = (sizeB + kerf) / u;
            // Estimated cells of one best(): room along a times room along b times distinct
            // heights (at most room along b). A 2440 by 1220 sheet with kerf 3 and 10 distinct
            // heights gives 2443 × 1223 × 10 ≈ 2.99e7 at unit 1, just under kWork. With 11 heights
            // it is about 3.29e7, so the unit becomes 2 where the smallest part allows.
            return (sizeA + kerf) / u * b * std::min(distinct, b);
        };
        // unit + 1 <= smallest keeps every part at least one unit wide after rounding down.
        while (work(unit) > kWork && unit + 1 <= smallest) {
            unit += 1;
        }
    }
    mUnit = unit;
    // The room includes one extra kerf because each part is counted with the kerf after it, and
    // the last part needs none.
    mRoomA = unitsDown(sizeA + kerf, unit);
    mRoomB = unitsDown(sizeB + kerf, unit);
    for (const Size& s : sizes) {
        // At least one unit each, so no part counts as taking no room.
        mOriented.push_back({s.kind, s.a, s.b, s.turned, std::max(1, unitsDown(s.a + kerf, unit)),
                             std::max(1, unitsDown(s.b + kerf, unit))});
    }
    // Stable, so kinds of equal height keep their order.
    std::stable_sort(mOriented.begin(), mOriented.end(),
                     [](const Oriented& p, const Oriented& q) { return p.unitsB < q.unitsB; });
    for (std::size_t o = 0; o < mOriented.size(); ++o) {
        const Oriented& part = mOriented[o];
        // A new height closes the previous height's lots in mLotsUpTo.
        if (mHeights.empty() || mHeights.back() != part.unitsB) {
            if (!mHeights.empty()) {
                mLotsUpTo.push_back(mLots.size());
            }
            mHeights.push_back(part.unitsB);
        }
        // No more copies than asked, nor than fit in one row: with 100 units of room and a part of
        // 30, at most 3.
        int left = std::min(demand[static_cast<std::size_t>(part.kind)], mRoomA / part.unitsA);
        // Lots double until the count runs out: 5 copies become lots of 1, 2 and 2.
        for (int lot = 1; left > 0; lot *= 2) {
            const int copies = std::min(lot, left);
            mLots.push_back({o, copies});
            left -= copies;
        }
    }
    if (!mHeights.empty()) {
        mLotsUpTo.push_back(mLots.size());
    }
}

ExactPricer::Result ExactPricer::best(const std::vector<double>& value) const {
    Result result;
    result.layout.aAlongLength = mAAlongLength;
    const std::size_t heights = mHeights.size();
    // No part fits in any orientation: an empty layout worth 0, which fits.
    if (heights == 0) {
        result.fits = true;
        return result;
    }
    const auto roomA = static_cast<std::size_t>(mRoomA);

    // Rows: a 0/1 knapsack over the lots along a, lot after lot in order of
    // height; taken[l][c] whether lot l improved room c, to read back a row.
    std::vector<double> row(roomA + 1, 0);
    std::vector<std::vector<bool>> taken(mLots.size());
    std::vector<std::vector<double>> rowValue(heights);  // [height][room]
    std::size_t l = 0;
    for (std::size_t h = 0; h < heights; ++h) {
        for (; l < mLotsUpTo[h]; ++l) {
            const Lot& lot = mLots[l];
            const Oriented& part = mOriented[lot.oriented];
            const double v = lot.copies * value[static_cast<std::size_t>(part.kind)];
            const auto size = static_cast<std::size_t>(lot.copies * part.unitsA);
            // Filled even for a skipped lot, so the read-back can index every lot.
            taken[l].assign(roomA + 1, false);
            if (v <= 0 || size > roomA) {
                continue;
            }
            // Descending c takes each lot at most once. The break at c == size stops the unsigned
            // counter from wrapping below zero.
            for (std::size_t c = roomA; c >= size; --c) {
                const double with = row[c - size] + v;
                if (with > row[c] + 1e-12) {
                    row[c] = with;
                    taken[l][c] = true;
                }
                if (c == size) {
                    break;
                }
            }
        }
        rowValue[h] = row;
    }

    // Strips: for every width where some row gains, the best stack of rows.
    std::vector<double> strip(roomA + 1, 0);
    std::vector<int> sizes(heights);
    for (std::size_t h = 0; h < heights; ++h) {
        sizes[h] = mHeights[h];
    }
    std::vector<double> values(heights);
    std::vector<double> stackBest;
    std::vector<int> stackLast;
    // Fills stackBest and stackLast for a strip c units wide, overwriting the results of the
    // previous call.
    auto stackFor = [&](std::size_t c) {
        double below = 0;
        for (std::size_t h = 0; h < heights; ++h) {
            // A taller row is worth having only where it holds more.
            const double v = rowValue[h][c];
            values[h] = v > below + 1e-12 ? v : 0;
            below = std::max(below, v);
        }
        stack(sizes, values, mRoomB, stackBest, stackLast);
    };
    // strip[c] is the best strip no wider than c. Widths where no row gains keep the previous
    // value and skip the costly stack.
    for (std::size_t c = 1; c <= roomA; ++c) {
        bool gains = false;
        for (std::size_t h = 0; h < heights && !gains; ++h) {
            gains = rowValue[h][c] > rowValue[h][c - 1] + 1e-12;
        }
        if (!gains) {
            strip[c] = strip[c - 1];
            continue;
        }
        stackFor(c);
        strip[c] = std::max(strip[c - 1], stackBest.back());
    }

    // The sheet: strips side by side, each as wide as where its value starts.
    std::vector<double> sheet(roomA + 1, 0);
    std::vector<int> sheetLast(roomA + 1, -1);
    for (std::size_t w = 1; w <= roomA; ++w) {
        // Only widths where the strip's value rises are tried, since a wider strip of equal value
        // only wastes room.
        if (strip[w] <= strip[w - 1] + 1e-12) {
            continue;
        }
        for (std::size_t c = w; c <= roomA; ++c) {
            // Ascending c lets the same strip width repeat, an unbounded knapsack along a.
            const double with = sheet[c - w] + strip[w];
            if (with > sheet[c] + 1e-12) {
                sheet[c] = with;
                sheetLast[c] = static_cast<int>(w);
            }
        }
    }
    result.upper = sheet[roomA];

    // Read the layout back.
    for (std::size_t c = roomA; c > 0 && sheetLast[c] >= 0;) {
        const auto w = static_cast<std::size_t>(sheetLast[c]);
        c -= w;
        // Recomputed for this width, because the loop above left stackBest and stackLast for
        // another width.
        stackFor(w);
        LayoutStrip layoutStrip;
        for (std::size_t r = static_cast<std::size_t>(mRoomB); r > 0 && stackLast[r] >= 0;) {
            const auto h = static_cast<std::size_t>(stackLast[r]);
            r -= static_cast<std::size_t>(mHeights[h]);
            LayoutRow layoutRow;
            // Starts at minus one kerf because n parts in a row need n − 1 kerfs between them.
            double used = -mKerf;
            std::size_t room = w;
            // Walks this height's lots from the last backward. taken[lot][room] says the lot
            // improved that room when it was added, so the row is undone lot by lot.
            for (std::size_t lot = mLotsUpTo[h]; lot-- > 0;) {
                if (!taken[lot][room]) {
                    continue;
                }
                const Oriented& part = mOriented[mLots[lot].oriented];
                for (int copy = 0; copy < mLots[lot].copies; ++copy) {
                    layoutRow.items.push_back({part.kind, part.a, part.b, part.turned});
                    layoutRow.height = std::max(layoutRow.height, part.b);
                    used += part.a + mKerf;
                }
                // The room left for the lots before this one, in the same units the knapsack used.
                room -= static_cast<std::size_t>(mLots[lot].copies * part.unitsA);
            }
            if (!layoutRow.items.empty()) {
                // A strip is as wide as its widest row.
                layoutStrip.width = std::max(layoutStrip.width, used);
                layoutStrip.rows.push_back(std::move(layoutRow));
            }
        }
        if (!layoutStrip.rows.empty()) {
            result.layout.strips.push_back(std::move(layoutStrip));
        }
    }
    // Coarse units round parts down, so the layout can overrun the real sheet; fits() checks it in
    // millimetres.
    result.fits = fits(result.layout);
    return result;
}

bool ExactPricer::fits(const SheetLayout& layout) const {
    // Strip widths with a kerf between each must fit along a, and each strip's row heights with
    // kerfs must fit along b; the first strip that is too tall gives false.
    double usedA = -mKerf;
    for (const LayoutStrip& strip : layout.strips) {
        usedA += strip.width + mKerf;
        double usedB = -mKerf;
        for (const LayoutRow& row : strip.rows) {
            usedB += row.height + mKerf;
        }
        if (usedB > mSizeB + kEps) {
            return false;
        }
    }
    return usedA <= mSizeA + kEps;
}

}  // namespace cutlist
