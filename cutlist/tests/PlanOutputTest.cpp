/*
 * Tests the outputs built from a job: JSON with edge bands and prices, the price estimate, reading
 * edges from a parts CSV, and the cut list CSV. packed runs the real packer, so the placed sizes
 * checked are the cut sizes pack derives from the band thicknesses.
 */
#include "CutListCsv.h"
#include "Estimate.h"
#include "Packer.h"
#include "PartsCsv.h"
#include "PlanJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace cutlist {
namespace {

CutJob packed(std::vector<Part> parts, Settings settings) {
    CutJob job;
    job.parts = std::move(parts);
    job.settings = std::move(settings);
    // pack's result is taken as present, so every job built here must pack.
    job.plan = *pack(job.parts, job.settings);
    return job;
}

// Every part is Oak 18 and sets only its sizes, count, label and edge bands.
Part part(double length, double width, int quantity, std::string label,
          std::array<std::string, edgeCount> edges = {}) {
    Part p;
    p.length = length;
    p.width = width;
    p.quantity = quantity;
    p.label = std::move(label);
    p.material = "Oak";
    p.thickness = 18;
    p.edges = std::move(edges);
    return p;
}

// Placed parts keep the placed (cut) size and gain the finished size and
// their edges; the bands to order are listed at the top level.
TEST(PlanOutput, JsonShowsBandsOnlyWhereThePartsNameThem) {
    Settings settings;
    settings.defaultSheet = {1000, 600};
    settings.trim = 0;
    settings.bands = {{"PVC 2", 2, 0}, {"ABS 1", 1, 0}};
    const struct {
        const char* what;
        std::array<std::string, edgeCount> edges;
        nlohmann::json edgesJson;
        double cutLength;
        double cutWidth;
        nlohmann::json bands;
    } cases[] = {
        {"no bands", {}, nullptr, 500, 300, nullptr},
        {"one long edge",
         {"PVC 2", "", "", ""},
         {{"L1", "PVC 2"}, {"L2", nullptr}, {"W1", nullptr}, {"W2", nullptr}},
         500,
         298,
         // (500 + 30) x 2 copies.
         {{{"name", "PVC 2"}, {"thickness", 2}, {"length", 1060}}}},
        {"mixed thicknesses",
         {"PVC 2", "PVC 2", "ABS 1", ""},
         {{"L1", "PVC 2"}, {"L2", "PVC 2"}, {"W1", "ABS 1"}, {"W2", nullptr}},
         499,
         296,
         {{{"name", "PVC 2"}, {"thickness", 2}, {"length", 2120}},
          {{"name", "ABS 1"}, {"thickness", 1}, {"length", 660}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Part door = part(500, 300, 2, "Door", c.edges);
        // Grain keeps the door from being turned, so the first placed part's length and width line
        // up with the cut sizes expected.
        door.grain = true;
        const auto json = nlohmann::json::parse(planToJson(packed({door}, settings)));
        const auto& placed = json["sheets"][0]["parts"][0];
        // Each band takes its thickness off the side across it. L1 and L2 bands shrink the width
        // (300 - 2 - 2 = 296), and a W1 band shrinks the length (500 - 1 = 499).
        EXPECT_EQ(placed["length"], c.cutLength);
        EXPECT_EQ(placed["width"], c.cutWidth);
        if (c.bands.is_null()) {
            EXPECT_FALSE(placed.contains("finish_length")) << placed.dump();
            EXPECT_FALSE(placed.contains("edges"));
            EXPECT_FALSE(json.contains("bands"));
        } else {
            EXPECT_EQ(placed["finish_length"], 500);
            EXPECT_EQ(placed["finish_width"], 300);
            EXPECT_EQ(placed["edges"], c.edgesJson);
            // Band lengths use the finished edge plus 30 per edge per copy. PVC 2 on two 500 edges
            // of two doors gives 4 x 530 = 2120, and ABS 1 on one 300 edge gives 2 x 330 = 660.
            EXPECT_EQ(json["bands"], c.bands);
        }
        // No prices are set, so no estimate is written.
        EXPECT_FALSE(json.contains("estimate"));
    }
}

TEST(PlanOutput, EstimateAddsWholeSheetsBandsAndCutting) {
    const struct {
        const char* what;
        std::vector<StockItem> stock;
        double bandPrice;
        double cutPrice;
        double boards;
        double bands;
        double total;
    } cases[] = {
        // One 1000 x 600 sheet, whatever part of it the plan uses.
        {"a priced sheet", {{{1000, 600}, {"Oak", 18}, std::nullopt, 40}}, 0, 0, 40, 0, 40},
        // Two 530 mm edges of PVC at 1.5 a metre.
        {"a priced band", {}, 1.5, 0, 0, 1.59, 1.59},
        {"everything", {{{1000, 600}, {"Oak", 18}, std::nullopt, 40}}, 1.5, 2, 40, 1.59, -1},
        {"an unpriced offcut is free", {{{1000, 600}, {"Oak", 18}, 1, 0}}, 1.5, 0, 0, 1.59, 1.59},
    };
    // An expected total of -1 means boards + bands + the cutting cost computed from the packed
    // plan's cut length.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings settings;
        settings.defaultSheet = {1000, 600};
        settings.stock = c.stock;
        // Band cost is metres times price: 2 doors x 530 mm = 1.06 m at 1.5 gives 1.59.
        settings.bands = {{"PVC 2", 2, c.bandPrice}};
        CutJob job = packed({part(500, 300, 2, "Door", {"PVC 2", "", "", ""})}, settings);
        job.cutPrice = c.cutPrice;
        // The sheets say which stock row they are cut from.
        for (BoardPlan& board : job.plan.boards) {
            for (Sheet& sheet : board.sheets) {
                // Stock rows count from 1 and 0 names none, so with a stock list each sheet points
                // at the only row.
                sheet.stock = c.stock.empty() ? 0 : 1;
            }
        }
        // In the last case only the band is priced. Its stock row has count 1 and price 0, so the
        // sheet costs nothing, yet the job still has prices.
        ASSERT_TRUE(hasPrices(job));
        const Estimate e = estimate(job);
        ASSERT_EQ(e.boards.size(), 1u);
        EXPECT_EQ(e.boards[0].sheets, 1);
        EXPECT_NEAR(e.boards[0].cost, c.boards, 1e-9);
        // A band priced at 0 may have no entry in the estimate; an empty list counts as 0.
        EXPECT_NEAR(e.bands.empty() ? 0 : e.bands[0].cost, c.bands, 1e-9);
        const double cutting = job.plan.boards[0].cutLength() / 1000 * c.cutPrice;
        EXPECT_NEAR(e.cutCost, cutting, 1e-9);
        EXPECT_NEAR(e.total, c.total >= 0 ? c.total : c.boards + c.bands + cutting, 1e-9);
        const auto json = nlohmann::json::parse(planToJson(job));
        // The tolerance of 0.006 leaves room for the JSON total being rounded to hundredths.
        EXPECT_NEAR(json["estimate"]["total"].get<double>(), e.total, 0.006);
        EXPECT_EQ(json["estimate"]["boards"][0]["sheets"], 1);
    }
}

TEST(PlanOutput, PartsCsvReadsEdgesAndRefusesAnUndefinedBandWithItsRow) {
    const std::vector<Band> bands = {{"PVC 2", 2, 0}, {"ABS 1", 1, 0}};
    const auto parts = readPartsCsv(
        "Length,Width,Qty,Label,Material,Thickness,Grain,L1,L2,W1,W2\n"
        "700,400,1,Door,Oak,18,1,PVC 2,PVC 2,ABS 1,\n"
        "500,300,2,Shelf,Oak,18,0,,,,\n",
        bands);
    ASSERT_EQ(parts.size(), 2u);
    // Empty edge fields stay empty strings, and a part with no band columns filled has all four
    // edges empty.
    EXPECT_EQ(parts[0].edges, (std::array<std::string, edgeCount>{"PVC 2", "PVC 2", "ABS 1", ""}));
    EXPECT_EQ(parts[1].edges, (std::array<std::string, edgeCount>{}));
    // The second file names only some edge columns. Its blank third line still counts, so the
    // undefined Veneer on the Back row is reported at row 4, with the header as row 1.
    try {
        (void)readPartsCsv(
            "Length,Width,Qty,Label,L1,W2\n"
            "700,400,1,Door,PVC 2,\n"
            "\n"
            "500,300,1,Back,,Veneer\n",
            bands);
        FAIL() << "no error";
    } catch (const CsvError& error) {
        EXPECT_EQ(error.row(), 4);
        EXPECT_NE(std::string(error.what()).find("Veneer"), std::string::npos) << error.what();
    }
}

TEST(PlanOutput, CutListCsvHasOneQuotedRowPerPart) {
    Settings settings;
    settings.bands = {{"PVC 2", 2, 0}};
    CutJob job;
    job.settings = settings;
    // The door's L1 band takes 2 off its width (398) and its W1 band takes 2 off its length (698).
    // Its label holds a comma and quotes, so it is written quoted, with the quotes doubled.
    job.parts = {part(700, 400, 2, "Door, \"left\"", {"PVC 2", "", "PVC 2", ""}),
                 part(300, 200, 0, "None"), part(500, 300, 1, "Shelf")};
    // The part with quantity 0 gets no row, and the job is never packed, so the cut list comes
    // from parts and settings alone.
    EXPECT_EQ(cutListCsv(job),
              "Label,Finish length,Finish width,Cut length,Cut width,Qty,Material,Thickness,"
              "Grain,L1,L2,W1,W2\n"
              "\"Door, \"\"left\"\"\",700,400,698,398,2,Oak,18,0,PVC 2,,PVC 2,\n"
              "Shelf,500,300,500,300,1,Oak,18,0,,,,\n");
}

}  // namespace
}  // namespace cutlist
