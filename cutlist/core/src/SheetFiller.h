#pragma once

#include "SheetLayout.h"

#include <cstdint>
#include <vector>

namespace cutlist {

// A part row of one board as the packer sees it.
struct PartKind {
    double length = 0;
    double width = 0;
    bool grain = false;
    int count = 0;
};

// Fills one sheet in one frame. In a row, the parts of most value per length
// that fit; in a strip, the rows whose heights together hold the most value,
// chosen as a knapsack over the strip's length; on the sheet, likewise the
// strips. Where parts run short of the chosen rows or strips, the rest is
// filled greedily, the fullest row or strip first. Value is given per kind,
// for one copy.
class SheetFiller {
public:
    SheetFiller(const std::vector<PartKind>& kinds, double sizeA, double sizeB, double kerf,
                int stages, bool aAlongLength);

    enum class Mode {
        // The strips whose widths together fill the sheet best.
        Fill,
        // Strip after strip, each the fullest: the least width for the parts,
        // for a last sheet whose rest is kept.
        Compact,
    };

    // Takes the parts it lays out from counts.
    [[nodiscard]] SheetLayout fill(std::vector<int>& counts, const std::vector<double>& value,
                                   Mode mode = Mode::Fill) const;

    [[nodiscard]] double sizeA() const { return mSizeA; }
    [[nodiscard]] double sizeB() const { return mSizeB; }
    [[nodiscard]] double kerf() const { return mKerf; }
    // The parts looked at so far in rows by the fillers of the calling
    // thread: a measure of work that does not depend on the machine.
    [[nodiscard]] static std::uint64_t work();
    [[nodiscard]] bool aAlongLength() const { return mAAlongLength; }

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
    std::size_t mMostSizes = 0;
    std::size_t mMostParts = 0;
};

}  // namespace cutlist
