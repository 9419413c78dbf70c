#pragma once

#include "SheetFiller.h"
#include "SheetLayout.h"

#include <vector>

namespace cutlist {

// The most valuable three-stage layout of one sheet in one frame, found
// exactly: every strip width the parts' lengths can add up to is tried, not
// only single parts' sizes. Sizes are counted in units of unit millimetres,
// the parts' sizes and the room both rounded down, so that the value found is
// never less than that of any real layout: an upper bound, exact where the
// sizes are whole units. A row holds no more copies of a kind than asked.
class ExactPricer {
public:
    // unit 0 chooses the unit from the sheet's size, so that best() stays
    // quick; 1 counts whole millimetres.
    ExactPricer(const std::vector<PartKind>& kinds, const std::vector<int>& demand, double sizeA,
                double sizeB, double kerf, bool aAlongLength, double unit = 0);

    struct Result {
        // No real layout is worth more than this.
        double upper = 0;
        // A layout worth upper in units; fits says whether it fits the real
        // sheet, which it always does where the sizes are whole units.
        SheetLayout layout;
        bool fits = false;
    };

    [[nodiscard]] Result best(const std::vector<double>& value) const;
    [[nodiscard]] double unit() const { return mUnit; }
    // The cells one best() fills, at most.
    [[nodiscard]] double work() const {
        return static_cast<double>(mRoomA) *
               (static_cast<double>(mLots.size()) + static_cast<double>(mHeights.size()) * mRoomB);
    }

private:
    struct Oriented {
        int kind = 0;
        double a = 0;
        double b = 0;
        bool turned = false;
        int unitsA = 0;  // a with the kerf after it, rounded down
        int unitsB = 0;
    };
    struct Lot {
        std::size_t oriented = 0;
        int copies = 0;
    };

    [[nodiscard]] bool fits(const SheetLayout& layout) const;

    double mSizeA;
    double mSizeB;
    double mKerf;
    bool mAAlongLength;
    double mUnit = 1;
    int mRoomA = 0;  // the sheet along a with one kerf, in units rounded down
    int mRoomB = 0;
    std::vector<Oriented> mOriented;     // by unitsB, ascending
    std::vector<Lot> mLots;              // by height, each kind's copies split 1, 2, 4, ...
    std::vector<int> mHeights;           // distinct unitsB, ascending
    std::vector<std::size_t> mLotsUpTo;  // per height: the lots no taller
};

}  // namespace cutlist
