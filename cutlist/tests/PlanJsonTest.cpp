/*
 * Checks planToJson against a full expected document for one hand-built sheet and for an empty
 * plan. Both sides are parsed JSON, so key order and spacing do not matter.
 */
#include "Packer.h"
#include "PlanJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace cutlist {
namespace {

TEST(PlanJson, HasTheDocumentedShapeAndTurnedSizes) {
    Plan plan;
    BoardPlan board;
    board.board = {"Oak", 18};
    Sheet sheet;
    sheet.length = 2800;
    sheet.width = 2070;
    // The Door is stored turned at its placed size, 396.5 x 716. It is written with those sizes
    // and with turned true.
    sheet.parts = {{0, "Side", {10, 10, 720, 560}, false, false},
                   {1, "Door", {734, 10, 396.5, 716}, true, false}};
    // Cuts are written numbered from 1 in list order, with a length taken from their end points:
    // 2070 - 0 = 2070 and 2060 - 10 = 2050.
    sheet.cuts = {{8, 0, 8, 2070, 0}, {732, 10, 732, 2060, 1}};
    sheet.stock = 2;
    // The offcut appears in the top-level offcuts list with sheet 1 for this first sheet and with
    // the board's material and thickness.
    sheet.offcuts = {{1134, 10, 1656, 2050}};
    // The parts, 687094 mm², cover 11.85 % of the sheet; beside the offcut
    // kept, 1145000 mm² are parts or waste, of which they are 60.01 %.
    sheet.usedArea = 720 * 560 + 396.5 * 716;
    // Waste is set so that used plus waste is 1145000. That gives use_percent = 687094 / 1145000 =
    // 60.01 % and parts_percent = 687094 / 5796000 = 11.85 %, both to two decimals.
    sheet.wasteArea = 1145000 - sheet.usedArea;
    board.sheets.push_back(sheet);
    board.areaBound = 0.25;
    board.lpBound = 0.5;
    board.bound = 1;
    plan.boards.push_back(board);
    // An unplaced entry with no further flag is reported as too large, and its quoted label tests
    // JSON escaping.
    plan.unplaced.push_back({2, "Huge \"one\"", 3000, 2500, {"Oak", 18}});

    const auto json = nlohmann::json::parse(planToJson(plan));
    const auto expected = nlohmann::json::parse(R"({
        "sheets": [{"material": "Oak", "thickness": 18, "stock": 2, "length": 2800, "width": 2070,
                    "parts": [{"label": "Side", "x": 10, "y": 10, "length": 720, "width": 560,
                               "turned": false},
                              {"label": "Door", "x": 734, "y": 10, "length": 396.5, "width": 716,
                               "turned": true}],
                    "cuts": [{"n": 1, "stage": 0, "x1": 8, "y1": 0, "x2": 8, "y2": 2070,
                              "length": 2070},
                             {"n": 2, "stage": 1, "x1": 732, "y1": 10, "x2": 732, "y2": 2060,
                              "length": 2050}]}],
        "unplaced": [{"label": "Huge \"one\"", "length": 3000, "width": 2500,
                      "reason": "too large"}],
        "offcuts": [{"sheet": 1, "x": 1134, "y": 10, "length": 1656, "width": 2050,
                     "material": "Oak", "thickness": 18}],
        "bound": 1,
        "boards": [{"material": "Oak", "thickness": 18, "sheets": 1, "parts_percent": 11.85,
                    "use_percent": 60.01, "area_bound": 0.25, "lp_bound": 0.5, "bound": 1}]})");
    // The top-level bound equals the single board's bound, and the board's bounds are copied
    // unchanged.
    EXPECT_EQ(json, expected) << json.dump(1);
    // Whole millimetres are integers, not 720.0.
    EXPECT_TRUE(json["sheets"][0]["parts"][0]["length"].is_number_integer());
}

TEST(PlanJson, AnEmptyPlanHasItsLists) {
    // Even an empty plan writes all three lists and the boards list, with a bound of 0.
    const auto json = nlohmann::json::parse(planToJson(Plan{}));
    EXPECT_EQ(json,
              nlohmann::json::parse(R"({"sheets": [], "unplaced": [], "offcuts": [], "bound": 0,
                                         "boards": []})"));
}

}  // namespace
}  // namespace cutlist
