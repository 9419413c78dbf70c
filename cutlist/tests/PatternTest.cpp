#include "CoverLp.h"
#include "Packer.h"
#include "PatternPlanner.h"
#include "PatternPricer.h"
#include "PlanChecker.h"
#include "PlanJson.h"
#include "SheetLayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>

namespace cutlist {
namespace {

// Two kinds, three patterns: (2, 0), (0, 3) and (1, 2) copies. For 4 and 6
// copies the best mix is 3 sheets of the third and half a sheet of the
// first; one more copy of each kind would cost 1/2 and 1/4 of a sheet.
TEST(CoverLp, FindsTheBestMixAndThePriceOfEachKind) {
    CoverLp lp(2);
    lp.addColumn({2, 0});
    lp.addColumn({0, 3});
    lp.addColumn({1, 2});
    lp.setDemand({4, 6});
    ASSERT_TRUE(lp.solve());
    EXPECT_NEAR(lp.objective(), 3.5, 1e-9);
    EXPECT_NEAR(lp.value(0), 0.5, 1e-9);
    EXPECT_NEAR(lp.value(1), 0, 1e-9);
    EXPECT_NEAR(lp.value(2), 3, 1e-9);
    const std::vector<double> price = lp.duals();
    EXPECT_NEAR(price[0], 0.5, 1e-9);
    EXPECT_NEAR(price[1], 0.25, 1e-9);

    // New demands on the same columns: only the second kind, two sheets.
    lp.setDemand({0, 6});
    ASSERT_TRUE(lp.solve());
    EXPECT_NEAR(lp.objective(), 2, 1e-9);

    // A kind no pattern cuts cannot be covered.
    CoverLp uncovered(2);
    uncovered.addColumn({1, 0});
    uncovered.setDemand({1, 1});
    EXPECT_FALSE(uncovered.solve());
    EXPECT_FALSE(CoverLp(2).solve());
}

int partsOn(const SheetLayout& layout) {
    int n = 0;
    for (const LayoutStrip& strip : layout.strips) {
        for (const LayoutRow& row : strip.rows) {
            n += static_cast<int>(row.items.size());
        }
    }
    return n;
}

// The best layout of one kind, each copy worth the same, on the trimmed
// 2780 x 2050 sheet with a 4 mm kerf, in both frames; the layout then made
// into a sheet and checked like any plan.
TEST(PatternPricer, FindsTheMostCopiesThatFitInEitherFrame) {
    const struct {
        PartKind kind;
        int most;
    } cases[] = {
        // 2 x 1388 + 4 = 2780 and 2 x 1023 + 4 = 2050.
        {{1388, 1023, false, 1}, 4},
        // One kerf more and only two fit.
        {{1389, 1024, false, 1}, 2},
        // 10 x 200 + 9 x 4 = 2036.
        {{2780, 200, false, 1}, 10},
        // Turned, two fit across the length; grain keeps them upright.
        {{2000, 1300, false, 1}, 2},
        {{2000, 1300, true, 1}, 1},
        // 4 x 690 + 3 x 4 = 2772 along, 3 x 680 + 2 x 4 = 2048 across.
        {{690, 680, false, 1}, 12},
    };
    const SheetGeometry geometry{2800, 2070, 4, 10};
    for (const auto& c : cases) {
        for (const bool alongLength : {true, false}) {
            SCOPED_TRACE(std::to_string(c.kind.length) + " x " + std::to_string(c.kind.width) +
                         (alongLength ? " along the length" : " along the width"));
            const double sizeA = alongLength ? 2780 : 2050;
            const double sizeB = alongLength ? 2050 : 2780;
            const PatternPricer pricer({c.kind}, sizeA, sizeB, 4, alongLength);
            const SheetLayout layout = pricer.best({1.0});
            const int n = partsOn(layout);
            EXPECT_EQ(n, c.most);

            Part part{c.kind.length, c.kind.width, n, "P", "Board", 18, c.kind.grain, {}};
            Plan plan;
            BoardPlan board{{"Board", 18}, {2800, 2070}, {}};
            board.sheets.push_back(
                sheetFromLayout(layout, geometry, {{0, "P", c.kind.grain}}, true));
            plan.boards.push_back(board);
            for (const std::string& fault : test::planFaults({part}, Settings{}, plan)) {
                ADD_FAILURE() << fault;
            }
        }
    }
}

// Layouts made into the sheets of a plan for the parts they hold, so that the
// checker can judge them.
std::vector<std::string> layoutFaults(const std::vector<SheetLayout>& layouts,
                                      const std::vector<PartKind>& kinds,
                                      const SheetGeometry& geometry, const Settings& settings) {
    std::vector<Part> parts;
    std::vector<KindName> names;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        parts.push_back({kinds[k].length,
                         kinds[k].width,
                         0,
                         "K" + std::to_string(k),
                         "Board",
                         18,
                         kinds[k].grain,
                         {}});
        names.push_back({k, parts.back().label, kinds[k].grain});
    }
    Plan plan;
    plan.boards.push_back({{"Board", 18}, settings.defaultSheet, {}});
    for (const SheetLayout& layout : layouts) {
        const std::vector<int> copies = copiesOf(layout, kinds.size());
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            parts[k].quantity += copies[k];
        }
        plan.boards.back().sheets.push_back(sheetFromLayout(layout, geometry, names, false));
    }
    return test::planFaults(parts, settings, plan);
}

// The planner started from the poorest plan there is, one part a sheet, so
// that it has every sheet to win: at each point where it hands over, its
// sheets and the parts it leaves are the parts asked for, each copy once,
// and its sheets pass the checker.
TEST(PatternPlanner, HandsOverSheetsThatHoldEachCopyOnce) {
    std::mt19937 random(1812);
    auto between = [&](int lo, int hi) { return lo + int(random() % unsigned(hi - lo + 1)); };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Settings settings;
        settings.kerf = round % 3 == 0 ? 0 : 4;
        settings.stages = 3 + round % 2;
        const SheetGeometry geometry{2800, 2070, settings.kerf, settings.trim};
        std::vector<PartKind> kinds;
        std::vector<int> demand;
        for (int i = between(1, 4); i > 0; --i) {
            kinds.push_back({double(between(2, 24) * 50), double(between(2, 16) * 50),
                             between(0, 2) == 0, between(5, 40)});
            demand.push_back(kinds.back().count);
        }
        const SheetFiller alongLength(kinds, 2780, 2050, settings.kerf, settings.stages, true);
        const SheetFiller alongWidth(kinds, 2050, 2780, settings.kerf, settings.stages, false);
        std::vector<SheetLayout> seeds;
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            for (int c = 0; c < kinds[k].count; ++c) {
                SheetLayout one;
                one.strips.push_back(
                    {kinds[k].length,
                     {{kinds[k].width, {{int(k), kinds[k].length, kinds[k].width, false}}}}});
                seeds.push_back(one);
            }
        }
        const PatternPlanner planner(kinds, {&alongLength, &alongWidth}, settings.stages);
        const std::atomic<bool> cancel{false};
        const std::vector<PatternStart> starts = planner.plan(demand, seeds, cancel);
        ASSERT_FALSE(starts.empty());
        for (const PatternStart& start : starts) {
            std::vector<int> held = start.rest;
            for (const SheetLayout& sheet : start.sheets) {
                const std::vector<int> copies = copiesOf(sheet, kinds.size());
                for (std::size_t k = 0; k < kinds.size(); ++k) {
                    held[k] += copies[k];
                }
            }
            EXPECT_EQ(held, demand);
            if (start.sheets.empty()) {
                continue;
            }
            for (const std::string& fault : layoutFaults(start.sheets, kinds, geometry, settings)) {
                ADD_FAILURE() << fault;
            }
        }
        // The last start has fixed sheets, each holding more than a seed.
        const PatternStart& last = starts.back();
        ASSERT_FALSE(last.sheets.empty());
        int onSheets = 0;
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            onSheets += demand[k] - last.rest[k];
        }
        EXPECT_GT(onSheets, static_cast<int>(last.sheets.size()));
    }
}

// Lists of a few sizes in large numbers, where the sheets are cut from
// patterns: every plan passes the checker, and packing the same list again
// gives the same plan, byte for byte.
TEST(PatternPacking, FewSizesInLargeNumbersPassTheCheckerAndRepeat) {
    std::mt19937 random(18);
    auto between = [&](int lo, int hi) { return lo + int(random() % unsigned(hi - lo + 1)); };
    for (int round = 0; round < 24; ++round) {
        Settings settings;
        settings.kerf = std::vector<double>{4, 3.2, 0, 6}[round % 4];
        settings.trim = round % 3 == 2 ? 0 : 10;
        settings.stages = round % 5 == 4 ? 2 : 3 + round % 2;
        if (round % 6 == 5) {
            settings.defaultSheet = {2440, 1220};
        }
        std::vector<Part> parts;
        const int kinds = between(1, 4);
        for (int i = 0; i < kinds; ++i) {
            Part part;
            part.label = "F" + std::to_string(round) + "-" + std::to_string(i);
            part.length = between(2, 24) * 50 + (between(0, 3) == 0 ? 0.5 : 0);
            part.width = between(2, 16) * 50;
            part.quantity = between(10, 60);
            part.grain = between(0, 2) == 0;
            part.material = "Board";
            part.thickness = 18;
            parts.push_back(part);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const std::optional<Plan> plan = pack(parts, settings);
        ASSERT_TRUE(plan.has_value());
        for (const std::string& fault : test::planFaults(parts, settings, *plan)) {
            ADD_FAILURE() << fault;
        }
        EXPECT_EQ(planToJson(*pack(parts, settings)), planToJson(*plan));
    }
}

}  // namespace
}  // namespace cutlist
