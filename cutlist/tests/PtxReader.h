#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cutlist::test {

// What a strict reader of the writer's layout table finds in a pattern
// exchange file.
struct PtxReading {
    // Every fault, one sentence each: an unknown record, a wrong field
    // count, an index that resolves to nothing, pieces that do not add up to
    // the piece they are cut from, a part piece of the wrong size.
    std::vector<std::string> faults;
    // Per PART_INDEX: the copies wanted, and the copies the patterns' runs
    // cut.
    std::map<int, int> wanted;
    std::map<int, int> cut;
    // The text fields of PARTS_REQ's CODE by PART_INDEX, unquoted.
    std::map<int, std::string> codes;
    int patterns = 0;
};

[[nodiscard]] PtxReading readPtx(std::string_view text);

}  // namespace cutlist::test
