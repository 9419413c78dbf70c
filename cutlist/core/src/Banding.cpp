/*
 * Works out how a part's named edge bands change it: each name is matched against the settings'
 * bands, a banded edge's thickness plus the allowance is taken off the cut size, the cut size is
 * checked for something left to cut, and band lengths and costs are totalled over a parts list. A
 * name not among the bands takes nothing off and is reported by unknownBands.
 */
#include "Banding.h"

#include <algorithm>
#include <sstream>

namespace cutlist {

namespace {

// An empty name means no band. With duplicate names the first band wins, and the pointer returned
// points into settings.bands, which bandLengths relies on.
const Band* bandNamed(const std::string& name, const Settings& settings) {
    if (name.empty()) {
        return nullptr;
    }
    const auto found = std::find_if(settings.bands.begin(), settings.bands.end(),
                                    [&](const Band& band) { return band.name == name; });
    return found == settings.bands.end() ? nullptr : &*found;
}

// The thickness an edge takes off the cut size, allowance included.
double takenOff(const Part& part, Edge edge, const Settings& settings) {
    const Band* band = edgeBand(part, edge, settings);
    return band == nullptr ? 0.0 : band->thickness + settings.bandAllowance;
}

std::string number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

const Band* edgeBand(const Part& part, Edge edge, const Settings& settings) {
    return bandNamed(part.edges[edge], settings);
}

std::vector<std::string> unknownBands(const Part& part, const Settings& settings) {
    std::vector<std::string> unknown;
    for (const std::string& name : part.edges) {
        if (!name.empty() && bandNamed(name, settings) == nullptr) {
            unknown.push_back(name);
        }
    }
    return unknown;
}

// Bands on the W edges shorten the length and bands on the L edges narrow the width: 600 x 400
// with 1 mm bands on W1 and W2 and a 0.5 allowance cuts at 597 x 400.
CutSize cutSize(const Part& part, const Settings& settings) {
    return {part.length - takenOff(part, W1, settings) - takenOff(part, W2, settings),
            part.width - takenOff(part, L1, settings) - takenOff(part, L2, settings)};
}

std::optional<std::string> bandingError(const Part& part, const Settings& settings) {
    const CutSize cut = cutSize(part, settings);
    if (cut.length > 0 && cut.width > 0) {
        return std::nullopt;
    }
    std::string error = "The part ";
    error += part.label.empty() ? std::string("without a label") : "\"" + part.label + "\"";
    error += " of ";
    error += number(part.length);
    error += " x ";
    error += number(part.width);
    error += " mm leaves nothing to cut once its edge bands are taken off.";
    return error;
}

std::vector<BandLength> bandLengths(const std::vector<Part>& parts, const Settings& settings) {
    std::vector<double> lengths(settings.bands.size(), 0.0);
    std::vector<bool> used(settings.bands.size(), false);
    for (const Part& part : parts) {
        for (int edge = 0; edge < edgeCount; ++edge) {
            const Band* band = edgeBand(part, static_cast<Edge>(edge), settings);
            if (band == nullptr) {
                continue;
            }
            // The band's position in settings.bands, valid because edgeBand returns a pointer into
            // that vector.
            const auto index = static_cast<std::size_t>(band - settings.bands.data());
            const double edgeLength = edge == L1 || edge == L2 ? part.length : part.width;
            // L edges run the part's length and W edges its width, each with the overlength added,
            // times the quantity, a negative one counting as 0: a 600 mm L1 edge with 20 mm
            // overlength on 3 parts adds 1860.
            lengths[index] += (edgeLength + settings.bandOverlength) * std::max(part.quantity, 0);
            used[index] = true;
        }
    }
    std::vector<BandLength> result;
    for (std::size_t i = 0; i < settings.bands.size(); ++i) {
        // Only bands some edge uses are listed, in the settings' order; the cost takes the price
        // per 1000 mm of length.
        if (used[i]) {
            const Band& band = settings.bands[i];
            result.push_back(
                {band.name, band.thickness, lengths[i], lengths[i] / 1000.0 * band.price});
        }
    }
    return result;
}

}  // namespace cutlist
