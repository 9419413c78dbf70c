#pragma once

#include <string>

namespace flatsample {

// A cutting sheet drawn flat, as a router's or a saw's drawing is: panels
// side by side, each an outline of single LINEs with two tabs on its upper
// side and a notched hole inside, every third line drawn backwards.
struct FlatSheet {
    int panels = 5000;
    int columns = 100;
    const char* layer = "BOARD_18MM";
};

// The sides of each panel, the larger first, and the lines each one takes.
inline constexpr double kPanelX = 600;
inline constexpr double kPanelY = 410;
inline constexpr int kLinesPerPanel = 20;
inline constexpr int kOutlineLines = 12;  // the rest are its hole's

// The drawing as DXF 2000 text; handles count up from 0x100, the panel's
// lowest line first, so that panel k's own handle is 0x100 + 20 k.
[[nodiscard]] std::string flatSheetDxf(const FlatSheet& sheet);

}  // namespace flatsample
