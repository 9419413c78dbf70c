#pragma once

#include "CutPlan.h"

#include <cstddef>
#include <string>
#include <vector>

namespace cutlist {

// A three-level guillotine layout in its own frame: strips side by side along
// axis a, each strip the full trimmed sheet along b; in a strip, rows one
// after another along b; in a row, parts side by side along a. When
// aAlongLength, a is the sheet's length (x), otherwise its width (y).
// Positions count from the trimmed corner.
struct LayoutItem {
    int kind = 0;  // index into the packer's part kinds
    double a = 0;
    double b = 0;
    bool turned = false;  // against the part's row
};

struct LayoutRow {
    double height = 0;  // along b
    std::vector<LayoutItem> items;
};

struct LayoutStrip {
    double width = 0;  // along a
    std::vector<LayoutRow> rows;
};

struct SheetLayout {
    bool aAlongLength = true;
    std::vector<LayoutStrip> strips;

    // How far along a the strips reach, kerfs between them included.
    [[nodiscard]] double usedA(double kerf) const;
};

struct SheetGeometry {
    double length = 0;
    double width = 0;
    double kerf = 0;
    double trim = 0;
};

// What a kind of part is called in the output.
struct KindName {
    std::size_t part = 0;
    std::string label;
    bool grain = false;
};

// The placed parts, the cuts in saw order and the areas of a laid-out sheet.
// With keepLeftover the rest beyond the last strip is kept as one rectangle
// instead of being counted as waste. The rests at least keep in size, either
// way round, are the sheet's offcuts.
[[nodiscard]] Sheet sheetFromLayout(const SheetLayout& layout, const SheetGeometry& geometry,
                                    const std::vector<KindName>& kinds, bool keepLeftover,
                                    const SheetSize& keep = Settings{}.keep);

}  // namespace cutlist
