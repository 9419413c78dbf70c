/*
 * Checks that readStockCsv turns a stock CSV into StockItem rows, and that a bad value raises a
 * CsvError carrying the row it was found on.
 */
#include "PartsCsv.h"
#include "StockCsv.h"

#include <gtest/gtest.h>

namespace cutlist {
namespace {

TEST(StockCsv, ReadsSizesQuantitiesBoardsAndPrices) {
    // The header starts with a UTF-8 byte order mark and a lower-case name, one material holds a
    // quoted comma, and the blank row is skipped rather than read as a stock item.
    const std::vector<StockItem> items = readStockCsv(
        "\xEF\xBB\xBFlength,Width,Qty,Material,Thickness,Price\n"
        "2800,2070,,\"Oak, veneered\",18,45.5\n"
        "\n"
        "900,450,3,Oak,18\n"
        "1200,600,0\n");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].size, (SheetSize{2800, 2070}));
    EXPECT_FALSE(items[0].quantity.has_value());  // as many as needed
    EXPECT_EQ(items[0].board, (Board{"Oak, veneered", 18}));
    EXPECT_DOUBLE_EQ(items[0].price, 45.5);
    EXPECT_EQ(items[1].quantity, 3);
    EXPECT_DOUBLE_EQ(items[1].price, 0);
    // Fields left out at the end of a row are empty.
    EXPECT_EQ(items[2].quantity, 0);
    EXPECT_EQ(items[2].board, (Board{"", 0}));
}

TEST(StockCsv, AFaultNamesItsLine) {
    try {
        (void)readStockCsv("Length,Width,Qty\n1000,600,\n\n1000,-2,\n");
        FAIL() << "no error";
    } catch (const CsvError& error) {
        // Rows are counted from the header as 1, and the blank line counts too: header 1, first
        // item 2, blank 3, so the width of -2 is on row 4.
        EXPECT_EQ(error.row(), 4);
        EXPECT_NE(std::string(error.what()).find("Width on row 4"), std::string::npos)
            << error.what();
    }
}

}  // namespace
}  // namespace cutlist
