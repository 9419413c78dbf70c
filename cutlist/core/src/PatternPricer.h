#pragma once

#include "SheetFiller.h"
#include "SheetLayout.h"

#include <cstdint>
#include <vector>

namespace cutlist {

// The most valuable three-stage layout of one sheet in one frame, by dynamic
// programming in whole millimetres: for every row height the best row of every
// length, for every strip width the best stack of rows, then the best strips
// side by side. Copies are not limited per kind, so that the work stays
// linear in the sheet's size; the caller keeps what its counts allow. Sizes
// are rounded up and the room down, so a layout found always fits.
class PatternPricer {
public:
    PatternPricer(const std::vector<PartKind>& kinds, double sizeA, double sizeB, double kerf,
                  bool aAlongLength);

    [[nodiscard]] SheetLayout best(const std::vector<double>& value) const;
    // The cells one best() fills, about.
    [[nodiscard]] std::uint64_t work() const {
        return static_cast<std::uint64_t>(mOriented.size() + mWidths.size()) *
               static_cast<std::uint64_t>(mRoomA + mRoomB);
    }

private:
    struct Oriented {
        int kind = 0;
        double a = 0;
        double b = 0;
        bool turned = false;
        int unitsA = 0;  // a with the kerf after it, rounded up
    };

    double mKerf;
    bool mAAlongLength;
    int mRoomA = 0;  // the sheet along a with one kerf, rounded down
    int mRoomB = 0;
    std::vector<Oriented> mOriented;       // by b, ascending
    std::vector<double> mHeights;          // distinct b, ascending
    std::vector<int> mHeightUnits;         // with the kerf, rounded up
    std::vector<std::size_t> mFirstAbove;  // per height: the first oriented part taller
    std::vector<double> mWidths;           // distinct a, ascending: the strip widths tried
    std::vector<int> mWidthRoom;           // a row's room in a strip of that width
};

}  // namespace cutlist
