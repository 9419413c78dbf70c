/*
 * Tests the packer end to end: cut lists go into pack, and every plan that comes out is run
 * through the plan checker, so each broken rule shows up as a test failure. Hand-counted golden
 * cases fix the sheet count. Other tests cover parts too large for any sheet, boards with their
 * own sheet sizes, the kept leftover, repeat runs on one or two threads, progress reports and
 * stopping, refused input, and random lists under many kerf, trim, stage and first-cut settings.
 * Small helpers build parts and settings tersely and count sheets over all boards.
 */
#include "Packer.h"
#include "PlanChecker.h"
#include "PlanJson.h"
#include "SheetPages.h"

#include <gtest/gtest.h>

#include <random>

namespace cutlist {
namespace {

// Fills the Part aggregate in its field order, with the empty braces leaving the last member at
// its default. Material and thickness default to empty and zero, so parts built without them all
// share one board.
Part part(double length, double width, int quantity, std::string label, bool grain = false,
          std::string material = "", double thickness = 0) {
    return {length, width, quantity, std::move(label), std::move(material), thickness, grain, {}};
}

// Packs and runs the checker; every plan made here goes through it.
Plan checkedPack(const std::vector<Part>& parts, const Settings& settings,
                 const PackOptions& options = {}) {
    // A missing plan fails the test here. An empty Plan is then returned so the caller can go on
    // with no boards.
    const std::optional<Plan> plan = pack(parts, settings, options);
    EXPECT_TRUE(plan.has_value());
    if (!plan) {
        return {};
    }
    // Each fault the checker names becomes its own failure, so one bad plan reports every fault at
    // once and the test keeps running.
    for (const std::string& fault : test::planFaults(parts, settings, *plan)) {
        ADD_FAILURE() << fault;
    }
    return *plan;
}

// Counts sheets over all boards, since a plan holds one BoardPlan for each material and thickness
// it packs.
std::size_t sheetCount(const Plan& plan) {
    std::size_t n = 0;
    for (const BoardPlan& board : plan.boards) {
        n += board.sheets.size();
    }
    return n;
}

// Only kerf, trim and the stage count change; sheet size and every other setting stay at what
// Settings gives by default.
Settings settingsWith(double kerf, double trim, int stages = 3) {
    Settings s;
    s.kerf = kerf;
    s.trim = trim;
    s.stages = stages;
    return s;
}

// One golden case. name becomes the test's name, so it must be unique and made of letters and
// digits. sheets is the count the packer must reach exactly.
struct Golden {
    const char* name;
    std::vector<Part> parts;
    Settings settings;
    std::size_t sheets;
};

// Cases whose best sheet count is known by hand. The usable sheet is
// 2780 x 2050 with trim 10.
class GoldenTest : public testing::TestWithParam<Golden> {};

// The sheet count and an empty unplaced list are both required, so dropping parts cannot pass for
// using fewer sheets.
TEST_P(GoldenTest, UsesTheBestNumberOfSheets) {
    const Golden& golden = GetParam();
    const Plan plan = checkedPack(golden.parts, golden.settings);
    EXPECT_EQ(sheetCount(plan), golden.sheets);
    EXPECT_TRUE(plan.unplaced.empty());
}

// The last argument names each instance after its case. In NoKerfNoTrim the whole sheet is used: 2
// x 1400 = 2800 along and 3 x 690 = 2070 across gives six parts on one sheet.
INSTANTIATE_TEST_SUITE_P(
    Packer, GoldenTest,
    testing::Values(
        // Two by two with exactly one kerf between: 2 x 1388 + 4 = 2780, 2 x 1023 + 4 = 2050.
        Golden{"FourFitWithTheKerf", {part(1388, 1023, 8, "Quarter")}, settingsWith(4, 10), 2},
        Golden{"OneMoreNeedsAnotherSheet",
               {part(1388, 1023, 8, "Quarter"), part(100, 100, 1, "Block")},
               settingsWith(4, 10),
               3},
        // Two would fit side by side without the kerf; with it only turned ones pair up.
        Golden{"KerfKeepsThemApart", {part(1390, 1025, 4, "Half")}, settingsWith(4, 10), 2},
        Golden{"NoKerfNoTrim", {part(1400, 690, 6, "Sixth")}, settingsWith(0, 0), 1},
        // Turned, two fit across; with grain only one fits a sheet.
        Golden{"TurnedTheyPair", {part(2000, 1300, 2, "Door")}, settingsWith(4, 10), 1},
        Golden{"GrainKeepsThemApart", {part(2000, 1300, 2, "Door", true)}, settingsWith(4, 10), 2},
        // Full-length strips: 10 x 200 + 9 x 4 = 2036.
        Golden{"FullLengthStrips", {part(2780, 200, 10, "Strip")}, settingsWith(4, 10), 1},
        // Each part is exactly the trimmed sheet.
        Golden{"ExactlyTheTrimmedSheet", {part(2780, 2050, 3, "Whole")}, settingsWith(4, 10), 3},
        Golden{
            "ExactlyTheTrimmedSheetTurned", {part(2050, 2780, 2, "Whole")}, settingsWith(4, 10), 2},
        // Two stages: rows of one part each; 3 x 680 + 2 x 4 = 2048 across, 4 x 690 + 12 = 2772.
        Golden{"TwoStages", {part(690, 680, 12, "Box")}, settingsWith(4, 10, 2), 1},
        // Few sizes in large numbers, where filling sheet after sheet takes a
        // sheet more than mixing the right patterns. Their area needs more
        // than 3 (3.30) and 5 (5.48) sheets.
        Golden{"TwoSizesMixedOnFourSheets",
               {part(1250, 450, 26, "Rail"), part(550, 850, 9, "Panel")},
               settingsWith(4, 10),
               4},
        Golden{
            "ThreeSizesMixedOnSixSheets",
            {part(600, 800, 25, "Shelf"), part(1200, 850, 17, "Top"), part(150, 450, 28, "Cleat")},
            settingsWith(4, 10),
            6}),
    [](const testing::TestParamInfo<Golden>& info) { return std::string(info.param.name); });

// All four expected unplaced parts fail the default sheet. A 2900 length is too long upright, and
// turned it is too wide. 2500 x 2060 is too wide upright and too long turned. The grain part fits
// only with its 2400 along the length, which needs a turn. Unplaced entries come one per copy, so
// "Too long" is expected twice.
TEST(Packer, ReportsPartsLargerThanTheSheetWithTheirLabels) {
    const std::vector<Part> parts = {
        part(720, 560, 2, "Side"),
        part(2900, 100, 2, "Too long"),
        part(2500, 2060, 1, "Too wide either way"),
        // Fits only turned, which its grain forbids.
        part(1000, 2400, 1, "Grain upright", true),
    };
    const Plan plan = checkedPack(parts, Settings{});
    ASSERT_EQ(plan.unplaced.size(), 4u);
    EXPECT_EQ(plan.unplaced[0].label, "Too long");
    EXPECT_EQ(plan.unplaced[1].label, "Too long");
    EXPECT_EQ(plan.unplaced[2].label, "Too wide either way");
    EXPECT_EQ(plan.unplaced[3].label, "Grain upright");
    // The sides are still packed onto one sheet; parts that cannot go anywhere do not stop the
    // rest.
    EXPECT_EQ(sheetCount(plan), 1u);
}

// Only Oak 18 has its own 1000 x 600 sheet. Oak 8 is a board apart from Oak 18 because thickness
// is part of the key. Long oak, 1200 long, exceeds that sheet either way, so it alone is unplaced.
// The expected board order is the order in which the boards first appear in the list.
TEST(Packer, KeepsBoardsApartWithTheirOwnSheets) {
    Settings settings;
    settings.sheets[{"Oak", 18}] = {1000, 600};
    const std::vector<Part> parts = {
        part(500, 300, 3, "Oak shelf", false, "Oak", 18),
        part(500, 300, 3, "Pine shelf", false, "Pine", 18),
        part(500, 300, 3, "Thin oak", false, "Oak", 8),
        part(1200, 300, 1, "Long oak", false, "Oak", 18),
    };
    const Plan plan = checkedPack(parts, settings);
    ASSERT_EQ(plan.boards.size(), 3u);
    EXPECT_EQ(plan.boards[0].board, (Board{"Oak", 18}));
    EXPECT_EQ(plan.boards[0].sheetSize, (SheetSize{1000, 600}));
    EXPECT_EQ(plan.boards[1].board, (Board{"Pine", 18}));
    // Pine 18 has no entry, so its sheet size must equal a default-built SheetSize.
    EXPECT_EQ(plan.boards[1].sheetSize, SheetSize{});
    ASSERT_EQ(plan.unplaced.size(), 1u);
    EXPECT_EQ(plan.unplaced[0].label, "Long oak");
}

TEST(Packer, KeepsTheLastSheetsRestAsOneRectangle) {
    // The parts cover 4 x 720 x 560 + 6 x 500 x 150 = 2,062,800, about 36% of the 2780 x 2050
    // trimmed sheet. The leftover must therefore hold over 55% of that area, and the waste must
    // stay under 1,031,400.
    const std::vector<Part> parts = {part(720, 560, 4, "Side"), part(500, 150, 6, "Drawer side")};
    const Plan plan = checkedPack(parts, Settings{});
    const Sheet& sheet = plan.boards.at(0).sheets.at(0);
    ASSERT_TRUE(sheet.leftover.has_value());
    // Nearly everything but the parts' strips is kept, not wasted.
    EXPECT_GT(sheet.leftover->area(), 0.55 * 2780 * 2050);
    EXPECT_LT(sheet.wasteArea, 0.5 * sheet.usedArea);
}

TEST(Packer, IdenticalInputGivesIdenticalPlans) {
    std::vector<Part> parts;
    // The fixed seed gives the same 30 kinds on every run: lengths 100 to 1599, widths 60 to 959
    // and quantities 1 to 5.
    std::mt19937 random(7);
    for (int i = 0; i < 30; ++i) {
        parts.push_back(part(double(100 + random() % 1500), double(60 + random() % 900),
                             int(1 + random() % 5), "P" + std::to_string(i)));
    }
    const Plan a = checkedPack(parts, Settings{});
    const Plan b = checkedPack(parts, Settings{});
    ASSERT_EQ(a.boards.size(), b.boards.size());
    for (std::size_t i = 0; i < a.boards.size(); ++i) {
        ASSERT_EQ(a.boards[i].sheets.size(), b.boards[i].sheets.size());
        for (std::size_t s = 0; s < a.boards[i].sheets.size(); ++s) {
            // Two packs of the same list in one process must lay out every sheet of every board
            // alike.
            EXPECT_TRUE(sameLayout(a.boards[i].sheets[s], b.boards[i].sheets[s]));
        }
    }
    // One thread or two: the same plan, to the last figure.
    for (const bool bound : {false, true}) {
        PackOptions one;
        one.threads = 1;
        one.bound = bound;
        PackOptions two = one;
        two.threads = 2;
        const std::optional<Plan> onOne = pack(parts, Settings{}, one);
        const std::optional<Plan> onTwo = pack(parts, Settings{}, two);
        ASSERT_TRUE(onOne && onTwo);
        // The JSON text carries every figure of the plan, so the two plans must agree beyond the
        // layout, with and without bound.
        EXPECT_EQ(planToJson(*onOne), planToJson(*onTwo)) << "bound " << bound;
    }
}

TEST(Packer, ReportsProgressAndStopsWhenAsked) {
    const std::vector<Part> parts = {part(720, 560, 40, "Side"), part(400, 300, 40, "Shelf")};
    std::vector<int> seen;
    int total = 0;
    // Every report passes how far the work has got and its total. The first report must be 0, the
    // last must equal the total, and the count never falls.
    const auto plan = pack(parts, Settings{}, [&](int done, int all) {
        seen.push_back(done);
        total = all;
        return true;
    });
    ASSERT_TRUE(plan.has_value());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), total);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    int calls = 0;
    // The callback says go on at its first call and stop at its second. Packing then returns no
    // plan, and calls equal to 2 shows that no report follows the refusal.
    const auto stopped = pack(parts, Settings{}, [&](int, int) { return ++calls < 2; });
    EXPECT_FALSE(stopped.has_value());
    EXPECT_EQ(calls, 2);
}

TEST(Packer, RefusesBadSettingsAndParts) {
    const std::vector<Part> good = {part(100, 100, 1, "A")};
    // Each case holds one bad value, and the PackError message must name the setting or the bad
    // part's label. A trim of 1500 on each side takes 3000, more than either side of the default
    // sheet. A quantity of -1 is refused, while zero copies are accepted elsewhere.
    const struct {
        Settings settings;
        std::vector<Part> parts;
        const char* says;
    } cases[] = {
        {settingsWith(-1, 10), good, "kerf"},
        {settingsWith(4, -1), good, "trim"},
        {settingsWith(4, 10, 0), good, "stages"},
        {settingsWith(4, 1500), good, "trim"},
        {Settings{}, {part(0, 100, 1, "Flat")}, "Flat"},
        {Settings{}, {part(100, -5, 1, "Negative")}, "Negative"},
        {Settings{}, {part(100, 100, -1, "Fewer")}, "Fewer"},
    };
    for (const auto& c : cases) {
        try {
            (void)pack(c.parts, c.settings);
            // pack returning at all fails the case; its result is dropped on purpose.
            ADD_FAILURE() << "accepted a case that names " << c.says;
        } catch (const PackError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
}

// Random cut lists, each checked: sizes, quantities, grain, two boards, a
// small sheet that some parts do not fit and some fill exactly, and the
// stage and kerf settings in turn.
TEST(Packer, RandomListsPassTheChecker) {
    std::mt19937 random(20261217);
    // between returns an int from lo to hi with both ends included, that is hi - lo + 1 values.
    auto between = [&](int lo, int hi) { return lo + int(random() % unsigned(hi - lo + 1)); };
    for (int round = 0; round < 60; ++round) {
        Settings settings;
        // Kerf changes every round over four values, trim and stages both follow round % 3, and
        // the first cut changes every third round. The 60 rounds therefore mix the settings,
        // though trim 0 always comes with 2 stages.
        settings.kerf = std::vector<double>{0, 3.2, 4, 6}[round % 4];
        settings.trim = round % 3 == 0 ? 0 : 10;
        settings.stages = 2 + round % 3;
        settings.firstCut = std::vector<FirstCut>{FirstCut::Any, FirstCut::Length,
                                                  FirstCut::Width}[(round / 3) % 3];
        // The small board gets a random sheet of 600 to 1400 by 400 to 900. Being the only entry
        // in the map, it is read back through begin().
        settings.sheets[{"Small", 16}] = {double(between(600, 1400)), double(between(400, 900))};
        const SheetSize small = settings.sheets.begin()->second;
        std::vector<Part> parts;
        const int kinds = between(1, 25);
        for (int i = 0; i < kinds; ++i) {
            Part part;
            part.label = "R" + std::to_string(round) + "-" + std::to_string(i);
            // Zero copies are allowed, so kinds that place nothing are exercised too.
            part.quantity = between(0, 8);
            part.grain = between(0, 3) == 0;
            if (between(0, 1)) {
                part.material = "Small";
                part.thickness = 16;
                // Small parts may run up to 200 longer and 100 wider than the small sheet, so some
                // cannot fit and must be reported unplaced.
                part.length = between(30, int(small.length) + 200);
                part.width = between(30, int(small.width) + 100);
            } else {
                part.material = "Board";
                part.thickness = 18;
                // Adding half of 0 or 1 makes some lengths end in .5, testing sizes that are not
                // whole numbers.
                part.length = between(40, 2000) + 0.5 * between(0, 1);
                part.width = between(40, 1200);
            }
            if (between(0, 9) == 0) {
                // A part that fills the trimmed small sheet exactly, maybe turned.
                part.material = "Small";
                part.thickness = 16;
                // The trimmed sheet loses the trim on both sides, hence 2 * trim off each
                // dimension.
                part.length = small.length - 2 * settings.trim;
                part.width = small.width - 2 * settings.trim;
                if (!part.grain && between(0, 1)) {
                    std::swap(part.length, part.width);
                }
            }
            parts.push_back(part);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        PackOptions options;
        // bound is switched on in even rounds only, so both paths pass the checker.
        options.bound = round % 2 == 0;
        const Plan plan = checkedPack(parts, settings, options);
        for (const BoardPlan& board : plan.boards) {
            // A board's bound must never exceed the sheets it actually uses.
            EXPECT_LE(board.bound, static_cast<int>(board.sheets.size()));
            for (const Sheet& sheet : board.sheets) {
                for (const Cut& cut : sheet.cuts) {
                    // The first cut along the length draws a line of one y.
                    if (cut.stage == 1 && settings.firstCut == FirstCut::Length) {
                        EXPECT_EQ(cut.y1, cut.y2);
                    }
                    // Likewise, a first cut across the width draws a line of one x.
                    if (cut.stage == 1 && settings.firstCut == FirstCut::Width) {
                        EXPECT_EQ(cut.x1, cut.x2);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace cutlist
