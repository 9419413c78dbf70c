/*
 * Tests the plan checker against one hand-built two-stage plan and against copies of it, each
 * spoiled in one way. soundPlan builds the fixture, each FindsEachFault case changes one thing in
 * a fresh copy and expects at least one fault, and the pinwheel test expects exactly one fault
 * that names stages. The sound plan has to stay fault-free, or every spoiled case would pass
 * whatever the checker does.
 */
#include "PlanChecker.h"

#include <gtest/gtest.h>

#include <functional>

namespace cutlist {
namespace {

// The checker must see each kind of fault, or a passing packer test means
// nothing. A small sound plan, then one fault at a time.
struct Fixture {
    std::vector<Part> parts;
    Settings settings;
    Plan plan;
};

// The sheet is 1000 x 600 with trim 10 and kerf 4. The first A spans y 10..210 and the second
// starts at 214 = 210 + kerf. B starts at x 414 = 10 + 400 + kerf, so every gap is exactly one
// kerf.
Fixture soundPlan() {
    Fixture f;
    f.settings.defaultSheet = {1000, 600};
    f.settings.kerf = 4;
    f.settings.trim = 10;
    f.settings.stages = 2;
    // Only B has its seventh field set; the grain case below turns B and expects a fault.
    f.parts = {{400, 200, 2, "A", "", 0, false, {}}, {300, 500, 1, "B", "", 0, true, {}}};
    BoardPlan board;
    board.sheetSize = f.settings.defaultSheet;
    Sheet sheet;
    sheet.length = 1000;
    sheet.width = 600;
    // Strip one: two A stacked; strip two: B upright.
    sheet.parts = {{0, "A", {10, 10, 400, 200}, false, false},
                   {0, "A", {10, 214, 400, 200}, false, false},
                   {1, "B", {414, 10, 300, 500}, false, true}};
    // The used area is the placed rectangles, 2 x 400 x 200 + 300 x 500 = 310000, and the waste is
    // the rest of the 600000 sheet, so the figures add up.
    sheet.usedArea = 2 * 80000 + 150000;
    sheet.wasteArea = 1000 * 600 - sheet.usedArea;
    board.sheets.push_back(sheet);
    f.plan.boards.push_back(board);
    return f;
}

TEST(PlanChecker, PassesASoundPlan) {
    const Fixture f = soundPlan();
    EXPECT_TRUE(test::planFaults(f.parts, f.settings, f.plan).empty());
}

TEST(PlanChecker, FindsEachFault) {
    const struct {
        const char* fault;
        std::function<void(Fixture&)> spoil;
    } cases[] = {
        {"overlap", [](Fixture& f) { f.plan.boards[0].sheets[0].parts[1].rect.y = 150; }},
        {"closer than a kerf",
         [](Fixture& f) { f.plan.boards[0].sheets[0].parts[1].rect.y = 212; }},
        {"outside the trim", [](Fixture& f) { f.plan.boards[0].sheets[0].parts[0].rect.x = 5; }},
        {"grain turned",
         [](Fixture& f) {
             // B keeps grain, so swapping its rectangle to 500 x 300 and marking it turned must be
             // flagged, even though it still fits inside the trim (414 + 500 = 914).
             Placement& b = f.plan.boards[0].sheets[0].parts[2];
             b.turned = true;
             b.rect = {414, 10, 500, 300};
         }},
        {"wrong size", [](Fixture& f) { f.plan.boards[0].sheets[0].parts[0].rect.length = 390; }},
        {"a copy lost", [](Fixture& f) { f.parts[0].quantity = 3; }},
        {"fits but unplaced",
         [](Fixture& f) {
             f.parts.push_back({100, 100, 1, "C", "", 0, false, {}});
             f.plan.unplaced.push_back({2, "C", 100, 100, {}});
         }},
        {"three stages where two are allowed",
         [](Fixture& f) {
             // Two A side by side in a row of the first strip.
             Sheet& s = f.plan.boards[0].sheets[0];
             // The second A becomes two A2 pieces of 190 x 200 at x 10 and x 204 (10 + 190 +
             // kerf), so splitting that row needs a third cut direction.
             s.parts[1].rect = {10, 214, 190, 200};
             f.parts.push_back({190, 200, 1, "A2", "", 0, false, {}});
             s.parts.push_back({3, "A2", {204, 214, 190, 200}, false, false});
             s.parts[1] = {3, "A2", {10, 214, 190, 200}, false, false};
             f.parts[0].quantity = 1;
             // A's quantity drops to one and the areas are redone, 80000 + 2 x 38000 + 150000, so
             // that only the stage count is wrong.
             s.usedArea = 80000 + 2 * 38000 + 150000;
             s.wasteArea = 600000 - s.usedArea;
         }},
        {"a cut through a part",
         [](Fixture& f) {
             Sheet& s = f.plan.boards[0].sheets[0];
             // A vertical cut at x 200 runs from trim to trim through both copies of A. cutLength
             // is set to its 580 mm so the totals still agree.
             s.cuts.push_back({200, 10, 200, 590, 1});
             s.cutLength = 580;
         }},
        {"more pieces of a stock row than it holds",
         [](Fixture& f) {
             // The stock row's third field, 0 here, is the count it holds, and sheet.stock 1 names
             // the first row, so even one sheet is too many.
             f.settings.stock = {{{1000, 600}, {}, 0, 0}};
             f.plan.boards[0].sheets[0].stock = 1;
         }},
        {"a sheet not the size of its stock row",
         [](Fixture& f) {
             // The sheet is linked to row 1 in the same way, but that row is 1200 long while the
             // sheet is 1000.
             f.settings.stock = {{{1200, 600}, {}, std::nullopt, 0}};
             f.plan.boards[0].sheets[0].stock = 1;
         }},
        {"a sheet of no stock row where there is a stock",
         [](Fixture& f) {
             // The sheet keeps stock 0, which names no row, although a stock list now exists.
             f.settings.stock = {{{1000, 600}, {}, std::nullopt, 0}};
         }},
        {"an offcut over a part",
         [](Fixture& f) {
             // A 400 x 400 offcut from the trim corner covers the first A.
             f.plan.boards[0].sheets[0].offcuts = {{10, 10, 400, 400}};
         }},
        {"an offcut below the keep size",
         [](Fixture& f) {
             // This offcut fills the strip right of B, from 718 = 714 + kerf to the trim edge at
             // 990, and touches no part, so only its size can be at fault.
             f.plan.boards[0].sheets[0].offcuts = {{718, 10, 272, 580}};
         }},
        {"unplaced for want of stock where a piece is left",
         [](Fixture& f) {
             // The sheet is linked to a stock row whose count is left unset. Part C is marked
             // unplaced for want of stock (the last flag), yet it would still fit on a piece of
             // that row.
             f.settings.stock = {{{1000, 600}, {}, std::nullopt, 0}};
             f.plan.boards[0].sheets[0].stock = 1;
             f.parts.push_back({100, 100, 1, "C", "", 0, false, {}});
             f.plan.unplaced.push_back({2, "C", 100, 100, {}, true});
         }},
        {"a cut that stops inside the piece it splits",
         [](Fixture& f) {
             Sheet& s = f.plan.boards[0].sheets[0];
             // A first-stage cut at x 850, in the waste beyond B, reaches only y 300, so it does
             // not go across the piece it splits.
             s.cuts.push_back({850, 0, 850, 300, 1});
             s.cutLength = 300;
         }},
        {"a banded part placed at its finished size",
         [](Fixture& f) {
             // With a 2 mm band on B's L1 edge, B's cut width becomes 500 - 2 = 498, yet B stays
             // placed at 300 x 500.
             f.settings.bands = {{"PVC 2", 2, 0}};
             f.parts[1].edges[L1] = "PVC 2";
         }},
    };
    // Each case spoils a fresh copy, so faults never add up across cases, and the case name is
    // printed when a fault goes unseen.
    for (const auto& c : cases) {
        Fixture f = soundPlan();
        c.spoil(f);
        EXPECT_FALSE(test::planFaults(f.parts, f.settings, f.plan).empty()) << c.fault;
    }
}

TEST(PlanChecker, SeesAPinwheelIsNoGuillotineLayout) {
    Fixture f = soundPlan();
    // Stages are raised to 9, so the only fault left is that no straight cut splits the layout.
    // The arms sit one kerf apart around the hub, each arm's end against the next arm's side.
    f.settings.stages = 9;
    f.parts = {{300, 100, 4, "Arm", "", 0, false, {}}, {100, 100, 1, "Hub", "", 0, false, {}}};
    Sheet& s = f.plan.boards[0].sheets[0];
    // Four arms around a hub, each arm blocking the cut of the next.
    s.parts = {{0, "Arm", {10, 10, 300, 100}, false, false},
               {0, "Arm", {314, 10, 100, 300}, true, false},
               {0, "Arm", {114, 314, 300, 100}, false, false},
               {0, "Arm", {10, 114, 100, 300}, true, false},
               {1, "Hub", {114, 114, 100, 100}, false, false}};
    s.usedArea = 4 * 30000 + 10000;
    s.wasteArea = 600000 - s.usedArea;
    const auto faults = test::planFaults(f.parts, f.settings, f.plan);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("stages"), std::string::npos) << faults[0];
}

}  // namespace
}  // namespace cutlist
