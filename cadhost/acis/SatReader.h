#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Records.h"

namespace acis {

// The plain SAT text of DXF groups 1 and 3, one line per group 1 (each ended by
// a newline): following group 3 values continue a line; the caret escape "^ "
// stands for "^", and every other character but the space is stored as
// chr(0x9F - c). Text whose first group 1 starts with a digit is taken as
// plain SAT text already.
void decodeSat(const std::vector<std::pair<int, std::string>>& groups, std::string& text);

// Reads the records of SAT text (header included) into set (cleared first; its
// text views point into text). Throws Malformed.
void readSat(std::string_view text, RecordSet& set);

// Splits SAT record text into tokens (used for a transform SAB stores as text).
void tokenizeSatFields(std::string_view text, std::vector<Token>& out);

}  // namespace acis
