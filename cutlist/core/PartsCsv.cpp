#include "PartsCsv.h"

namespace cutlist {

CsvError::CsvError(int row, const std::string& message) : std::runtime_error(message), mRow(row) {}

std::vector<Part> readPartsCsv(std::string_view) {
    throw std::logic_error("readPartsCsv: not built yet");
}

std::vector<Part> readPartsCsvFile(const std::string&) {
    throw std::logic_error("readPartsCsvFile: not built yet");
}

}  // namespace cutlist
