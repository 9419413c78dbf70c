#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DrawingData.h"

namespace cad {

// The box of an ACIS body entity (3DSOLID, REGION, BODY, SURFACE...), from its
// SAT text or, from 2013 on, the SAB data of its ACDSDATA record.
[[nodiscard]] std::optional<Box> acisBox(const DrawingData& data, std::uint32_t record);
// The entity's ACIS data as stored: its SAT groups (1 and 3) or, when it has
// none, the SAB bytes of its ACDSDATA record.
struct AcisSource {
    std::vector<std::pair<int, std::string>> sat;
    std::vector<unsigned char> sab;
};
[[nodiscard]] AcisSource acisSource(const DrawingData& data, std::uint32_t record);
// Why acisBox() gave nothing.
[[nodiscard]] QString acisReason(const DrawingData& data, std::uint32_t record);

}  // namespace cad
