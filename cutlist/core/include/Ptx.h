#pragma once

#include "CutJob.h"

#include <string>
#include <string_view>
#include <vector>

namespace cutlist {

// The pattern exchange file that beam-saw controllers and optimisers trade
// parts, boards and patterns in: comma-separated text, one record a line,
// the record's name first. The layout follows the vendor's public notes on
// the format, which name the records, the least a file holds and some of the
// fields; the full field layout is in a guide that is not public. Every
// field this writer puts in a record, in order, is in the table below: a
// field whose position the notes leave open is marked as a choice, so that
// the layout can be corrected in this one place. It has not been checked
// against a saw's reader.
struct PtxField {
    std::string_view name;
    // Where the value comes from.
    std::string_view source;
    // Whether its position (or its meaning) is this writer's choice.
    bool choice = false;
};

struct PtxRecord {
    std::string_view name;
    // After the record's name.
    std::vector<PtxField> fields;
};

// The records in the order the notes give them.
[[nodiscard]] const std::vector<PtxRecord>& ptxLayout();

// The job as a pattern exchange file. Each group of identical sheets is one
// pattern; its CUTS give the pieces depth first, level by level (see the
// table): a level's pieces, the kerfs between them and the trims of MATERIALS
// make up the piece they are cut from, the last kerf taking what is left
// when that is less than a kerf.
[[nodiscard]] std::string planToPtx(const CutJob& job, const std::string& title);

}  // namespace cutlist
