/*
 * Tests readPartsCsv on inline text. It covers a full file with quoting, blank rows and short
 * rows, header names found in any order and case, and a table of bad inputs that must each throw
 * CsvError naming the row and the fault. Rows count from 1 with the header as row 1, and 0 is the
 * row given for faults of the whole text.
 */
#include "PartsCsv.h"

#include <gtest/gtest.h>

namespace cutlist {
namespace {

TEST(PartsCsv, ReadsAllColumnsQuotesAndDefaults) {
    // A byte prefix comes before the header and must not spoil the first column's name. The
    // endings mix \r\n and \n. The blank row is skipped rather than counted as a part. The quoted
    // label holds a comma and doubled quotes, and the second quoted label holds a newline.
    const std::vector<Part> parts = readPartsCsv(
        "\xEF\xBB\xBFLength,Width,Qty,Label,Material,Thickness,Grain\r\n"
        "720,560,2,Side,Oak,18,0\r\n"
        "716.5, 396 ,1,\"Door, left \"\"A\"\"\",Oak,18,1\r\n"
        "\r\n"
        "500,150,4,\"Two\nlines\"\n"
        "300,200,0,Шкаф,,,\n");
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].length, 720);
    EXPECT_EQ(parts[0].quantity, 2);
    EXPECT_EQ(parts[0].material, "Oak");
    EXPECT_EQ(parts[0].thickness, 18);
    EXPECT_FALSE(parts[0].grain);
    // " 396 " is read as 396, so spaces around a number are allowed.
    EXPECT_EQ(parts[1].length, 716.5);
    EXPECT_EQ(parts[1].width, 396);
    EXPECT_EQ(parts[1].label, "Door, left \"A\"");
    EXPECT_TRUE(parts[1].grain);
    // Columns after Label left out of the row: no material, no thickness, no grain.
    EXPECT_EQ(parts[2].label, "Two\nlines");
    EXPECT_EQ(parts[2].material, "");
    EXPECT_EQ(parts[2].thickness, 0);
    EXPECT_EQ(parts[3].label, "Шкаф");
    // A Qty of 0 is accepted, unlike the negative and fractional Qty values refused below.
    EXPECT_EQ(parts[3].quantity, 0);
}

TEST(PartsCsv, TakesTheColumnsByNameInAnyOrder) {
    // Header names match without regard to case, and Material, Thickness and Grain may be left out
    // of the header altogether.
    const std::vector<Part> parts = readPartsCsv("label,qty,WIDTH,Length\nShelf,3,300,800\n");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].label, "Shelf");
    EXPECT_EQ(parts[0].length, 800);
    EXPECT_EQ(parts[0].width, 300);
    EXPECT_EQ(parts[0].quantity, 3);
}

// Each case gives the expected row and a piece of the message. Header faults, such as a missing
// Qty or an unknown column, fall on row 1. A quote left open is reported at the row where it
// opened. nan, hex and fractional counts are refused, and so are bytes that do not form UTF-8.
TEST(PartsCsv, NamesTheRowOfEachFault) {
    const std::string header = "Length,Width,Qty,Label,Material,Thickness,Grain\n";
    const struct {
        std::string text;
        int row;
        const char* says;
    } cases[] = {
        {"", 0, "empty"},
        {"\n\n", 0, "empty"},
        {"Length,Width,Label\n100,100,A\n", 1, "Qty"},
        {"Length,Width,Qty,Label,Colour\n", 1, "Colour"},
        {header + "100,100,1,A\n100,abc,1,B\n", 3, "Width on row 3 is not a number"},
        {header + "100,,1,A\n", 2, "Width on row 2 is empty"},
        {header + "-100,100,1,A\n", 2, "Length on row 2 must be more than 0"},
        {header + "0,100,1,A\n", 2, "Length on row 2"},
        {header + "100,100,-2,A\n", 2, "Qty on row 2"},
        {header + "100,100,1.5,A\n", 2, "Qty on row 2"},
        {header + "100,100,1,A,Oak,-18\n", 2, "Thickness on row 2"},
        {header + "100,100,1,A,Oak,18,yes\n", 2, "Grain on row 2"},
        {header + "100,100,1\n", 2, "Row 2 has no Label"},
        {header + "100,100,1,A,Oak,18,0,extra\n", 2, "more fields"},
        {header + "nan,100,1,A\n", 2, "not a number"},
        {header + "0x10,100,1,A\n", 2, "not a number"},
        {header + "100,100,1,A\n100,100,1,\"open\n", 3, "not closed"},
        {header + "100,100,1,A\n100,100,1,B\n100,100,1,\xFF\n", 4, "Row 4 is not UTF-8"},
        {header + "100,100,1,\xC0\xAF\n", 2, "not UTF-8"},
        {header + "100,100,1,\xE2\x82\n", 2, "not UTF-8"},
    };
    for (const auto& c : cases) {
        try {
            (void)readPartsCsv(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const CsvError& error) {
            EXPECT_EQ(error.row(), c.row) << c.text;
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos)
                << error.what() << " / wanted: " << c.says;
        }
    }
}

}  // namespace
}  // namespace cutlist
