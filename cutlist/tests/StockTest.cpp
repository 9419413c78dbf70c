// Plans cut from a rack of stock: limited pieces before unlimited sheets,
// never more pieces than a row holds, and the rests worth keeping.
#include "Packer.h"
#include "PlanChecker.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cutlist {
namespace {

// Builds an 18 mm part of the given board; the two trailing fields hold the same values for every
// part these tests make.
Part part(double length, double width, int quantity, std::string label,
          std::string material = "Board") {
    return {length, width, quantity, std::move(label), std::move(material), 18, false, {}};
}

// Builds an 18 mm stock row priced 0; std::nullopt as the quantity makes the row unlimited, as in
// the first case below.
StockItem item(double length, double width, std::optional<int> quantity,
               std::string material = "Board") {
    return {{length, width}, {std::move(material), 18}, quantity, 0};
}

// Fails the test when pack gives no plan and for each fault planFaults finds, so every case is
// also held to the general plan rules; with no plan it returns an empty Plan so the caller's own
// checks can still run.
Plan checkedPack(const std::vector<Part>& parts, const Settings& settings) {
    const std::optional<Plan> plan = pack(parts, settings);
    EXPECT_TRUE(plan.has_value());
    if (!plan) {
        return {};
    }
    for (const std::string& fault : test::planFaults(parts, settings, *plan)) {
        ADD_FAILURE() << fault;
    }
    return *plan;
}

// The stock row of each sheet, in the plan's order.
std::vector<int> rowsOf(const Plan& plan) {
    // Sheet.stock numbers stock rows from 1: in the first case below, row 2 is the second item,
    // the 1000 x 600 offcut.
    std::vector<int> rows;
    for (const BoardPlan& board : plan.boards) {
        for (const Sheet& sheet : board.sheets) {
            rows.push_back(sheet.stock);
        }
    }
    return rows;
}

TEST(Stock, LimitedPiecesFirstAndNeverMoreThanTheyHold) {
    // First case: both 1000 x 600 offcuts (row 2) are cut before the unlimited row 1 sheet takes
    // the rest of the 40 shelves, giving rows 2, 2, 1. Third case: one offcut takes four 400 x 250
    // shelves, leaving 6 of the 10 copies unplaced.
    const struct {
        const char* what;
        std::vector<StockItem> stock;
        std::vector<Part> parts;
        // The rows of the sheets, and the copies left unplaced for want of stock.
        std::vector<int> rows;
        int noStock;
    } cases[] = {
        {"offcuts, then the full sheets",
         {item(2800, 2070, std::nullopt), item(1000, 600, 2)},
         {part(400, 250, 40, "Shelf")},
         {2, 2, 1},
         0},
        {"one offcut holds it all",
         {item(1000, 600, 5), item(2800, 2070, std::nullopt)},
         {part(400, 250, 2, "Shelf")},
         {1},
         0},
        {"only offcuts, too few", {item(1000, 600, 1)}, {part(400, 250, 10, "Shelf")}, {1}, 6},
        {"offcuts too small for the part are passed by",
         {item(300, 300, 3), item(2800, 2070, std::nullopt)},
         {part(700, 500, 2, "Side")},
         {2},
         0},
        {"no stock of the part's board",
         {item(2800, 2070, std::nullopt, "Oak")},
         {part(400, 250, 3, "Shelf", "Birch")},
         {},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings settings;
        settings.stock = c.stock;
        const Plan plan = checkedPack(c.parts, settings);
        EXPECT_EQ(rowsOf(plan), c.rows);
        int noStock = 0;
        // Each Unplaced entry is one copy, so the entry count must equal the noStock count: no
        // copy may be left out for being too large.
        for (const Unplaced& u : plan.unplaced) {
            noStock += u.noStock ? 1 : 0;
            EXPECT_EQ(u.label, c.parts.front().label);
        }
        EXPECT_EQ(noStock, c.noStock);
        EXPECT_EQ(static_cast<int>(plan.unplaced.size()), c.noStock);
    }
}

// Row 1 has only 3 pieces, so exactly 3 sheets may come from it; the Oak parts, every fourth, can
// only go on row 3.
TEST(Stock, EachSheetHasTheSizeOfItsRow) {
    Settings settings;
    settings.stock = {item(1200, 800, 3), item(2440, 1220, std::nullopt),
                      item(2800, 2070, std::nullopt, "Oak")};
    std::vector<Part> parts;
    // Sizes run from 150 x 90 up to 520 x 408 (i % 11 = 10, i % 7 = 6), all smaller than the 1200
    // x 800 offcut, so none is left unplaced for size.
    for (int i = 0; i < 30; ++i) {
        parts.push_back(part(150 + 37 * (i % 11), 90 + 53 * (i % 7), 1 + i % 3,
                             "P" + std::to_string(i), i % 4 == 0 ? "Oak" : "Board"));
    }
    const Plan plan = checkedPack(parts, settings);
    EXPECT_TRUE(plan.unplaced.empty());
    std::map<int, int> pieces;
    for (const BoardPlan& board : plan.boards) {
        for (const Sheet& sheet : board.sheets) {
            ++pieces[sheet.stock];
        }
    }
    // The limited row is used in full, and never beyond its quantity, before more sheets come from
    // the unlimited 2440 x 1220 row.
    EXPECT_EQ(pieces[1], 3);
    EXPECT_GT(pieces[2], 0);
    EXPECT_GT(pieces[3], 0);
}

TEST(Stock, RestsAtLeastTheKeepSizeAreOffcuts) {
    // One 600 x 600 part on a 1000 x 600 sheet without trim or kerf leaves a
    // rest of 400 x 600.
    const struct {
        SheetSize keep;
        bool kept;
    } cases[] = {
        {{300, 300}, true}, {{600, 400}, true},  // either way round
        {{400, 600}, true}, {{500, 500}, false}, {{700, 100}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.keep.length) + " x " + std::to_string(c.keep.width));
        Settings settings;
        settings.defaultSheet = {1000, 600};
        settings.kerf = 0;
        settings.trim = 0;
        settings.keep = c.keep;
        const Plan plan = checkedPack({part(600, 600, 1, "Side")}, settings);
        ASSERT_EQ(plan.boards.size(), 1u);
        const Sheet& sheet = plan.boards[0].sheets.at(0);
        // With kerf and trim at 0 the whole rest is one rectangle, so at most one offcut; when
        // kept it is also the sheet's leftover.
        ASSERT_EQ(sheet.offcuts.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_DOUBLE_EQ(sheet.offcuts[0].area(), 400 * 600);
            EXPECT_EQ(sheet.leftover, sheet.offcuts[0]);
        }
    }
}

// With a 200 x 200 keep the rest beside the part is kept on each offcut piece, and both sheets
// must carry it, not only the last one packed.
TEST(Stock, EverySheetKeepsItsOffcutsNotOnlyTheLast) {
    // Each 1500 x 1000 offcut holds one 1200 x 900 part and no more.
    Settings settings;
    settings.kerf = 4;
    settings.trim = 10;
    settings.stock = {item(1500, 1000, 2), item(2800, 2070, std::nullopt)};
    settings.keep = {200, 200};
    const Plan plan = checkedPack({part(1200, 900, 2, "Top")}, settings);
    // One part per offcut piece, both from row 1, so the unlimited row 2 is never opened.
    ASSERT_EQ(rowsOf(plan), (std::vector<int>{1, 1}));
    for (const Sheet& sheet : plan.boards[0].sheets) {
        EXPECT_FALSE(sheet.offcuts.empty());
    }
}

// settingsError must refuse each bad row with a message holding the expected word: the row number
// for a zero length, trim for a 15 mm length, the field name for a negative quantity or price.
TEST(Stock, BadStockIsRefusedNamingTheRow) {
    const struct {
        StockItem item;
        const char* word;
    } cases[] = {
        {item(0, 600, 1), "row 1"},
        {item(15, 600, 1), "trim"},
        {item(1000, 600, -1), "quantity"},
        {{{1000, 600}, {"Board", 18}, 1, -5}, "price"},
    };
    for (const auto& c : cases) {
        Settings settings;
        settings.stock = {c.item};
        const std::optional<std::string> error = settingsError(settings);
        ASSERT_TRUE(error.has_value()) << c.word;
        EXPECT_NE(error->find(c.word), std::string::npos) << *error;
    }
    // A keep size of zero in either direction is refused as well, with no stock rows at all.
    Settings settings;
    settings.keep = {0, 300};
    EXPECT_TRUE(settingsError(settings).has_value());
}

}  // namespace
}  // namespace cutlist
