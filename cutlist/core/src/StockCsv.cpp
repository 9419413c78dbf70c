/*
 * Turns the text of a stock CSV into stock items, with a row number in every error. The header is
 * matched to known columns case-insensitively, and each column is placed by its position. Each
 * later row is then read field by field through that map, so columns may come in any order.
 * readStockCsvFile loads a whole file and hands its text to readStockCsv.
 */
#include "StockCsv.h"

#include "PartsCsv.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace cutlist {

namespace {

// The order here is the order of kColumnNames; Length, Width and Qty come first so that
// kRequiredColumns can count them.
enum Column { kLength, kWidth, kQty, kMaterial, kThickness, kPrice, kColumnCount };

constexpr std::array<const char*, kColumnCount> kColumnNames = {"Length",   "Width",     "Qty",
                                                                "Material", "Thickness", "Price"};
// Length, Width and Qty must appear in the header; Material, Thickness and Price may be left out.
constexpr int kRequiredColumns = kQty + 1;
// The most pieces of one row, as the most copies of a part.
constexpr int kMaxQuantity = 1000000;

// Lower-cases byte by byte through unsigned char, so bytes above 127 never reach std::tolower as
// negative values.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A number of 0 or more, or more than 0 where positive.
double parseNumber(const std::string& text, int row, const char* column, bool positive) {
    // Each message names the column and the row, e.g. "Width on row 4".
    const std::string where = std::string(column) + " on row " + std::to_string(row);
    if (text.empty()) {
        throw CsvError(row, where + " is empty.");
    }
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Beyond what strtod checks, only digits, signs, points and exponents may appear; this rejects
    // words such as "inf" or "nan", hexadecimal forms and any surrounding space.
    const bool plain = text.find_first_not_of("0123456789.+-eE") == std::string::npos;
    // end must reach the text's end, so "12mm" fails; ERANGE and the isfinite test reject values
    // strtod cannot hold as a finite double.
    if (!plain || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) {
        throw CsvError(row, where + " is not a number: \"" + text + "\".");
    }
    if (positive ? value <= 0 : value < 0) {
        throw CsvError(row, where + (positive ? " must be more than 0" : " must not be negative") +
                                ", not " + text + ".");
    }
    return value;
}

}  // namespace

std::vector<StockItem> readStockCsv(std::string_view text) {
    const std::vector<CsvRecord> rows = readCsvRecords(text);
    if (rows.empty()) {
        throw CsvError(0, "The stock file is empty.");
    }
    std::array<int, kColumnCount> where;
    where.fill(-1);
    const CsvRecord& header = rows.front();
    // Every header field must name a known column, and no column may be named twice; where then
    // holds each column's field index, or -1 if the header leaves it out.
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const std::string name = lower(header.fields[i]);
        const auto found = std::find_if(kColumnNames.begin(), kColumnNames.end(),
                                        [&](const char* column) { return name == lower(column); });
        if (found == kColumnNames.end()) {
            throw CsvError(header.line,
                           "Unknown column \"" + header.fields[i] + "\" in the header.");
        }
        auto& column = where[static_cast<std::size_t>(found - kColumnNames.begin())];
        if (column >= 0) {
            throw CsvError(header.line,
                           "The column " + std::string(*found) + " appears twice in the header.");
        }
        column = static_cast<int>(i);
    }
    for (int c = 0; c < kRequiredColumns; ++c) {
        if (where[static_cast<std::size_t>(c)] < 0) {
            throw CsvError(header.line, "The header has no column " +
                                            std::string(kColumnNames[static_cast<std::size_t>(c)]) +
                                            ".");
        }
    }

    std::vector<StockItem> items;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const CsvRecord& record = rows[r];
        const int row = record.line;
        // A row may be shorter than the header but never longer.
        if (record.fields.size() > header.fields.size()) {
            throw CsvError(row, "Row " + std::to_string(row) + " has more fields than the header.");
        }
        // A field left out at the end of a row is empty.
        auto field = [&](Column c) -> std::string {
            const int i = where[static_cast<std::size_t>(c)];
            if (i < 0 || static_cast<std::size_t>(i) >= record.fields.size()) {
                return {};
            }
            return record.fields[static_cast<std::size_t>(i)];
        };
        StockItem item;
        item.size.length = parseNumber(field(kLength), row, "Length", true);
        item.size.width = parseNumber(field(kWidth), row, "Width", true);
        // An empty Qty leaves the item's own quantity as it is; "1e3" passes as 1000, while "2.5"
        // and "1000001" are rejected.
        if (const std::string qty = field(kQty); !qty.empty()) {
            const double value = parseNumber(qty, row, "Qty", false);
            if (value != std::floor(value) || value > kMaxQuantity) {
                throw CsvError(row, "Qty on row " + std::to_string(row) +
                                        " must be a whole number from 0 to " +
                                        std::to_string(kMaxQuantity) + ", or empty, not " + qty +
                                        ".");
            }
            item.quantity = static_cast<int>(value);
        }
        // Material is taken as written, with no check, and may be empty.
        item.board.material = field(kMaterial);
        if (const std::string thickness = field(kThickness); !thickness.empty()) {
            item.board.thickness = parseNumber(thickness, row, "Thickness", false);
        }
        if (const std::string price = field(kPrice); !price.empty()) {
            item.price = parseNumber(price, row, "Price", false);
        }
        items.push_back(std::move(item));
    }
    // A header with no data rows is an error, as an empty file is.
    if (items.empty()) {
        throw CsvError(0, "The stock file has no rows of stock.");
    }
    return items;
}

std::vector<StockItem> readStockCsvFile(const std::string& path) {
    // Binary mode hands the bytes to the parser unchanged, with no newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw CsvError(0, "Cannot read the stock file " + path + ": " + std::strerror(errno) + ".");
    }
    std::ostringstream text;
    text << in.rdbuf();
    // bad() catches a failed read part way through, which opening the file cannot show.
    if (in.bad()) {
        throw CsvError(0, "Cannot read the stock file " + path + ".");
    }
    return readStockCsv(text.str());
}

}  // namespace cutlist
