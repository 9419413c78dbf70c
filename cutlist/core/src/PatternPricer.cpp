/*
 * Finds, for one frame, the most valuable three-stage layout of a sheet for given per-kind values.
 * The constructor turns each kind into one or two orientations that fit the sheet, sorts them by
 * their size across the rows, and records the distinct heights and widths. best() then runs three
 * unbounded knapsacks in whole units: rows for each height, strips for each width, and strips side
 * by side across the sheet. It then walks the tables back into a SheetLayout. best() is const and
 * only reads what the constructor built, so one pricer serves any number of value vectors.
 */
#include "PatternPricer.h"

#include <algorithm>
#include <cmath>

namespace cutlist {

namespace {

// Tolerance for lengths that sit on a whole unit: 600.0000001 still counts as 600 units, whether
// rounded up or down.
constexpr double kEps = 1e-6;

// Units a piece needs, never fewer than one, so that no option has size zero and every walk back
// through a table shrinks its room. For example, 599.9999995 gives 600 and 600.2 gives 601.
int unitsUp(double length) {
    return std::max(1, static_cast<int>(std::ceil(length - kEps)));
}
// Units of room, rounded down so that a layout never needs more than the sheet: 2444.7 gives 2444.
int unitsDown(double length) {
    return static_cast<int>(std::floor(length + kEps));
}

// Sorts the values, then keeps one value for each run that lies within kEps of the run's first
// value.
void distinct(std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end(),
                             [](double x, double y) { return std::fabs(x - y) <= kEps; }),
                 values.end());
}

// An unbounded knapsack in whole units: best[c] the most value in at most c
// units, last[c] the option taken last to get it, or -1.
struct Table {
    std::vector<double> best;
    std::vector<int> last;

    // Rooms run from 0 to room inclusive, each starting at zero value with no option.
    explicit Table(int room) : best(static_cast<std::size_t>(room) + 1, 0), last(best.size(), -1) {}

    // The forward pass over c lets one option be taken any number of times. Options worth nothing
    // or less are skipped. The 1e-12 margin keeps the earlier option on ties.
    void add(int option, int size, double value) {
        if (value <= 0) {
            return;
        }
        for (std::size_t c = static_cast<std::size_t>(size); c < best.size(); ++c) {
            const double with = best[c - static_cast<std::size_t>(size)] + value;
            if (with > best[c] + 1e-12) {
                best[c] = with;
                last[c] = option;
            }
        }
    }

    // The options taken for room c, given their sizes.
    template <typename Size>
    std::vector<int> taken(int c, Size&& size) const {
        std::vector<int> options;
        // Stops at room 0 or at an entry that no option improved. Each step subtracts the size of
        // the option recorded last at that room.
        while (c > 0 && last[static_cast<std::size_t>(c)] >= 0) {
            const int option = last[static_cast<std::size_t>(c)];
            options.push_back(option);
            c -= size(option);
        }
        return options;
    }
};

}  // namespace

// The room is the side plus one kerf because each piece is counted with the kerf after it. A 2440
// side with a kerf of 4 gives 2444 units, which holds four 607 pieces at 611 units each.
PatternPricer::PatternPricer(const std::vector<PartKind>& kinds, double sizeA, double sizeB,
                             double kerf, bool aAlongLength)
    : mKerf(kerf),
      mAAlongLength(aAlongLength),
      mRoomA(unitsDown(sizeA + kerf)),
      mRoomB(unitsDown(sizeB + kerf)) {
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const PartKind& kind = kinds[i];
        // Maps the kind's length and width onto the frame's a and b axes. The orientation is kept
        // only if it fits the sheet on both axes.
        auto add = [&](double x, double y, bool turned) {
            const double a = aAlongLength ? x : y;
            const double b = aAlongLength ? y : x;
            const int unitsA = unitsUp(a + kerf);
            if (unitsA <= mRoomA && unitsUp(b + kerf) <= mRoomB) {
                mOriented.push_back({static_cast<int>(i), a, b, turned, unitsA});
            }
        };
        add(kind.length, kind.width, false);
        // A grained kind keeps its one orientation, and so does a square one, since turning it
        // would add nothing new.
        if (!kind.grain && std::fabs(kind.length - kind.width) > kEps) {
            add(kind.width, kind.length, true);
        }
    }
    // The stable sort keeps kinds in input order among equal heights, so ties resolve the same way
    // on every run.
    std::stable_sort(mOriented.begin(), mOriented.end(),
                     [](const Oriented& p, const Oriented& q) { return p.b < q.b; });
    for (const Oriented& o : mOriented) {
        mHeights.push_back(o.b);
        mWidths.push_back(o.a);
    }
    distinct(mHeights);
    distinct(mWidths);
    // next passes once through the sorted parts. mFirstAbove[h] ends one past the last part whose
    // b is within kEps of height h.
    std::size_t next = 0;
    for (double h : mHeights) {
        mHeightUnits.push_back(unitsUp(h + kerf));
        while (next < mOriented.size() && mOriented[next].b <= h + kEps) {
            ++next;
        }
        mFirstAbove.push_back(next);
    }
    for (double w : mWidths) {
        mWidthRoom.push_back(unitsDown(w + kerf));
    }
}

// value is indexed by kind and read as the worth of one copy. When no kind fits, the layout is
// empty.
SheetLayout PatternPricer::best(const std::vector<double>& value) const {
    SheetLayout layout;
    layout.aAlongLength = mAAlongLength;
    const std::size_t heights = mHeights.size();
    const std::size_t widths = mWidths.size();
    if (heights == 0) {
        return layout;
    }

    // Rows: the parts no taller than each height in turn added to one table;
    // the table after each height kept for the rows of that height.
    Table rows(mRoomA);
    std::vector<std::vector<int>> rowLast(heights);
    std::vector<double> rowValue(heights * widths);  // [height][width]
    // o is not reset between heights. Each height adds only the parts taller than the height
    // before it, so one table grows from the short parts to the tall ones.
    std::size_t o = 0;
    for (std::size_t h = 0; h < heights; ++h) {
        for (; o < mFirstAbove[h]; ++o) {
            const Oriented& part = mOriented[o];
            rows.add(static_cast<int>(o), part.unitsA, value[static_cast<std::size_t>(part.kind)]);
        }
        // A copy of last is kept for each height, because later heights overwrite it and the
        // rebuild below needs each height's own choices.
        rowLast[h] = rows.last;
        for (std::size_t w = 0; w < widths; ++w) {
            rowValue[h * widths + w] = rows.best[static_cast<std::size_t>(mWidthRoom[w])];
        }
    }

    // Strips: for each width, the rows stacked across the sheet.
    std::vector<double> stripValue(widths, 0);
    std::vector<std::vector<int>> stripRows(widths);
    for (std::size_t w = 0; w < widths; ++w) {
        Table stack(mRoomB);
        double below = 0;
        for (std::size_t h = 0; h < heights; ++h) {
            const double v = rowValue[h * widths + w];
            // A taller row is worth adding only where it holds more.
            if (v > below + 1e-12) {
                // Each strip width stacks rows across b in a room of mRoomB units.
                stack.add(static_cast<int>(h), mHeightUnits[h], v);
            }
            below = std::max(below, v);
        }
        stripValue[w] = stack.best.back();
        stripRows[w] =
            stack.taken(mRoomB, [&](int h) { return mHeightUnits[static_cast<std::size_t>(h)]; });
    }

    // The sheet: strips side by side.
    Table sheet(mRoomA);
    for (std::size_t w = 0; w < widths; ++w) {
        sheet.add(static_cast<int>(w), mWidthRoom[w], stripValue[w]);
    }
    const std::vector<int> strips =
        sheet.taken(mRoomA, [&](int w) { return mWidthRoom[static_cast<std::size_t>(w)]; });

    for (int w : strips) {
        LayoutStrip strip;
        const int room = mWidthRoom[static_cast<std::size_t>(w)];
        for (int h : stripRows[static_cast<std::size_t>(w)]) {
            LayoutRow row;
            const std::vector<int>& last = rowLast[static_cast<std::size_t>(h)];
            // used starts at minus one kerf, so it ends as the parts' lengths plus the kerfs
            // between them.
            double used = -mKerf;
            // Rebuilds the row from that height's snapshot at the strip's room, the same walk as
            // Table::taken.
            for (int c = room; c > 0 && last[static_cast<std::size_t>(c)] >= 0;) {
                const Oriented& part =
                    mOriented[static_cast<std::size_t>(last[static_cast<std::size_t>(c)])];
                row.items.push_back({part.kind, part.a, part.b, part.turned});
                row.height = std::max(row.height, part.b);
                used += part.a + mKerf;
                c -= part.unitsA;
            }
            if (row.items.empty()) {
                continue;
            }
            strip.width = std::max(strip.width, used);
            strip.rows.push_back(std::move(row));
        }
        if (!strip.rows.empty()) {
            layout.strips.push_back(std::move(strip));
        }
    }
    return layout;
}

}  // namespace cutlist
