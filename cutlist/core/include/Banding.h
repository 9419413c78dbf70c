#pragma once

#include "CutInput.h"

#include <optional>
#include <string>
#include <vector>

namespace cutlist {

// The band named on an edge of a part, or none: an empty name, or a name that
// is not among the settings' bands.
[[nodiscard]] const Band* edgeBand(const Part& part, Edge edge, const Settings& settings);

// The names on a part's edges that no band of the settings has, in edge order.
[[nodiscard]] std::vector<std::string> unknownBands(const Part& part, const Settings& settings);

// The size the saw cuts a part at: its finished length less the bands on its
// short edges, its width less those on its long edges, and the milling
// allowance on each banded edge. An edge naming no known band counts as bare.
struct CutSize {
    double length = 0;
    double width = 0;
};
[[nodiscard]] CutSize cutSize(const Part& part, const Settings& settings);

// What is wrong with a part's bands: a cut size that is not more than 0,
// naming the part, or nothing.
[[nodiscard]] std::optional<std::string> bandingError(const Part& part, const Settings& settings);

// How much of one band the parts need: the sum over its edges of the edge's
// finished length plus the overlength, times the part's quantity.
struct BandLength {
    std::string name;
    double thickness = 0;
    double length = 0;  // millimetres
    double cost = 0;    // by the band's price per metre; 0 when unpriced
};
// One entry per band of the settings that some part uses, in the settings'
// order.
[[nodiscard]] std::vector<BandLength> bandLengths(const std::vector<Part>& parts,
                                                  const Settings& settings);

}  // namespace cutlist
