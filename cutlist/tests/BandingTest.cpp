/*
 * Tests how edge bands shape a part: each band's thickness comes off the dimension across its
 * edge, a part that banding reduces to nothing is an error, unknown band names are reported, and
 * band lengths to order are summed. bandSettings() defines three bands by name, thickness and a
 * third value that the last test uses as the price per 1000 units of length.
 */
#include "Banding.h"

#include <gtest/gtest.h>

namespace cutlist {
namespace {

// Each band has its name, its thickness and its price per 1000 units; ABS 1 has a price of 0.
Settings bandSettings(double allowance = 0) {
    Settings settings;
    settings.bands = {{"PVC 0.4", 0.4, 0.5}, {"PVC 2", 2, 1.2}, {"ABS 1", 1, 0}};
    settings.bandAllowance = allowance;
    return settings;
}

Part banded(double length, double width, std::array<std::string, edgeCount> edges,
            int quantity = 1) {
    Part part;
    part.length = length;
    part.width = width;
    part.quantity = quantity;
    part.label = "Door";
    part.edges = std::move(edges);
    return part;
}

TEST(Banding, CutSizeTakesEachBandOffItsOwnSide) {
    struct Case {
        const char* what;
        std::array<std::string, edgeCount> edges;
        double allowance;
        double length;
        double width;
    };
    // For example, in the mixed case L1 with 2 and L2 with 0.4 narrow the width to 400 - 2.4 =
    // 397.6, and W1 with 1 shortens the length to 699. The allowance of 0.5 applies only to banded
    // edges: 400 - 2 - 0.5 = 397.5 and 700 - 1 - 0.5 = 698.5.
    const Case cases[] = {
        {"no bands", {"", "", "", ""}, 0, 700, 400},
        {"long edge L1 narrows the width", {"PVC 2", "", "", ""}, 0, 700, 398},
        {"long edge L2 narrows the width", {"", "PVC 2", "", ""}, 0, 700, 398},
        {"short edge W1 shortens the length", {"", "", "PVC 2", ""}, 0, 698, 400},
        {"short edge W2 shortens the length", {"", "", "", "PVC 2"}, 0, 698, 400},
        {"all four", {"PVC 2", "PVC 2", "PVC 2", "PVC 2"}, 0, 696, 396},
        {"mixed thicknesses", {"PVC 2", "PVC 0.4", "ABS 1", ""}, 0, 699, 397.6},
        {"allowance per banded edge only", {"PVC 2", "", "ABS 1", ""}, 0.5, 698.5, 397.5},
        {"an unknown band counts as bare", {"Oak veneer", "", "", ""}, 0, 700, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CutSize cut = cutSize(banded(700, 400, c.edges), bandSettings(c.allowance));
        EXPECT_NEAR(cut.length, c.length, 1e-9);
        EXPECT_NEAR(cut.width, c.width, 1e-9);
    }
}

TEST(Banding, APartThatBandingLeavesNothingOfIsAnErrorNamingIt) {
    const Settings settings = bandSettings();
    // Banded all round, 700 × 400 still leaves 696 × 396, so there is no error.
    EXPECT_FALSE(bandingError(banded(700, 400, {"PVC 2", "PVC 2", "PVC 2", "PVC 2"}), settings));
    // A width of 4 less two 2 mm bands leaves 0, and a remainder of zero already counts as an
    // error.
    const auto error = bandingError(banded(700, 4, {"PVC 2", "PVC 2", "", ""}), settings);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("\"Door\""), std::string::npos) << *error;
    EXPECT_NE(error->find("700 x 4"), std::string::npos) << *error;
}

TEST(Banding, UnknownBandNamesAreReportedNotDropped) {
    const Part part = banded(700, 400, {"PVC 2", "Oak", "", "Walnut"});
    EXPECT_EQ(unknownBands(part, bandSettings()), (std::vector<std::string>{"Oak", "Walnut"}));
    // Reporting the unknown names does not change the part's edges.
    EXPECT_EQ(part.edges[L2], "Oak");
}

TEST(Banding, BandLengthsSumEdgesWithOverlengthTimesQuantity) {
    Settings settings = bandSettings();
    settings.bandOverlength = 30;
    const std::vector<Part> parts = {
        // Two doors banded all round in PVC 2: 2 x (2 x 730 + 2 x 430).
        banded(700, 400, {"PVC 2", "PVC 2", "PVC 2", "PVC 2"}, 2),
        // A shelf with its front edge in PVC 0.4 and its ends in PVC 2.
        banded(564, 300, {"PVC 0.4", "", "PVC 2", "PVC 2"}),
        // Bare, and an unknown band: neither adds to any length.
        banded(564, 300, {"", "Oak", "", ""}, 5),
    };
    // PVC 0.4 comes first although the first part uses PVC 2. The unused ABS 1 and the unknown Oak
    // add no entry.
    const std::vector<BandLength> lengths = bandLengths(parts, settings);
    ASSERT_EQ(lengths.size(), 2u);
    EXPECT_EQ(lengths[0].name, "PVC 0.4");
    // The shelf's front edge: 564 + 30.
    EXPECT_NEAR(lengths[0].length, 594, 1e-9);
    EXPECT_NEAR(lengths[0].cost, 0.594 * 0.5, 1e-9);
    EXPECT_EQ(lengths[1].name, "PVC 2");
    // The doors give 2 × 2320 = 4640 and the shelf's two ends 2 × (300 + 30) = 660, for 5300 in
    // all.
    EXPECT_NEAR(lengths[1].length, 2 * (2 * 730 + 2 * 430) + 2 * 330, 1e-9);
    EXPECT_NEAR(lengths[1].cost, lengths[1].length / 1000 * 1.2, 1e-9);
}

}  // namespace
}  // namespace cutlist
