#pragma once

#include "CutJob.h"

#include <string>

namespace cutlist {

// The cut list for a cutting service that takes parts rather than patterns:
// a header, then one row per part of the job with copies, giving its label,
// finished and cut size, quantity, material, thickness, grain (0 or 1) and
// the band on each edge. Fields with commas, quotes or line breaks are
// quoted.
[[nodiscard]] std::string cutListCsv(const CutJob& job);

// A field as CSV writes it: quoted, with quotes doubled, where it needs to be.
[[nodiscard]] std::string csvField(const std::string& text);

}  // namespace cutlist
