#pragma once

#include "CutInput.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cutlist {

// Bad parts text. row() is the line of the file the fault is on, 1 for the
// header, 0 when it concerns the file as a whole.
class CsvError : public std::runtime_error {
public:
    CsvError(int row, const std::string& message);
    [[nodiscard]] int row() const { return mRow; }

private:
    int mRow;
};

// Reads a parts list: UTF-8, comma-separated, a header row naming the
// columns Length, Width, Qty and Label, and optionally Material, Thickness
// and Grain (0 or 1), and the edges L1, L2, W1 and W2 (a band name, empty for
// none), then one part per row. Fields may be quoted with ". A band that is
// not among bands is a fault. Throws CsvError on the first fault.
[[nodiscard]] std::vector<Part> readPartsCsv(std::string_view text,
                                             const std::vector<Band>& bands = {});

// The same from a file; a file that cannot be read is a CsvError on row 0
// naming it.
[[nodiscard]] std::vector<Part> readPartsCsvFile(const std::string& path,
                                                 const std::vector<Band>& bands = {});

// One record of comma-separated text: its fields, and the line it starts on.
struct CsvRecord {
    int line = 0;
    std::vector<std::string> fields;
};

// Splits UTF-8 comma-separated text, with or without a byte order mark, into
// records as the parts list is read, blank lines left out. Throws CsvError
// for text that is not UTF-8 or a quoted field that is not closed.
[[nodiscard]] std::vector<CsvRecord> readCsvRecords(std::string_view text);

}  // namespace cutlist
