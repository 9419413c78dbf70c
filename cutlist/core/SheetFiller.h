#pragma once

#include "SheetLayout.h"

#include <vector>

namespace cutlist {

// A part row of one board as the packer sees it.
struct PartKind {
    double length = 0;
    double width = 0;
    bool grain = false;
    int count = 0;
};

// Fills one sheet in one frame, greedily: strip after strip, each the one
// that holds the most value for its width; in a strip, row after row, each
// the one with the most value for its height; in a row, the parts of most
// value per length that fit. Value is given per kind, for one copy.
class SheetFiller {
public:
    SheetFiller(const std::vector<PartKind>& kinds, double sizeA, double sizeB, double kerf,
                int stages, bool aAlongLength);

    // Takes the parts it lays out from counts.
    [[nodiscard]] SheetLayout fill(std::vector<int>& counts,
                                   const std::vector<double>& value) const;

    [[nodiscard]] double sizeA() const { return mSizeA; }
    [[nodiscard]] double sizeB() const { return mSizeB; }

private:
    struct Oriented {
        int kind = 0;
        double a = 0;
        double b = 0;
        bool turned = false;
    };

    double fillRow(double width, double height, std::vector<int>& counts,
                   const std::vector<double>& value, LayoutRow& row) const;
    double fillStrip(double width, std::vector<int>& counts, const std::vector<double>& value,
                     LayoutStrip& strip) const;
    static void giveBack(const LayoutRow& row, std::vector<int>& counts);
    static void giveBack(const LayoutStrip& strip, std::vector<int>& counts);

    double mSizeA;
    double mSizeB;
    double mKerf;
    bool mOnePerRow;
    bool mAAlongLength;
    std::vector<Oriented> mOriented;
    std::vector<double> mWidths;   // distinct a, ascending
    std::vector<double> mHeights;  // distinct b, ascending
    mutable std::vector<int> mOrder;
};

}  // namespace cutlist
