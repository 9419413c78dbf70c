#pragma once

#include "CutInput.h"

#include <string>
#include <string_view>
#include <vector>

namespace cutlist {

// Reads the stock in the rack: UTF-8, comma-separated, a header row naming
// the columns Length, Width and Qty, and optionally Material, Thickness and
// Price, then one stock size per row. An empty Qty is as many as needed;
// Price is per piece. Throws CsvError, with the row, on the first fault.
[[nodiscard]] std::vector<StockItem> readStockCsv(std::string_view text);

// The same from a file; a file that cannot be read is a CsvError on row 0
// naming it.
[[nodiscard]] std::vector<StockItem> readStockCsvFile(const std::string& path);

}  // namespace cutlist
