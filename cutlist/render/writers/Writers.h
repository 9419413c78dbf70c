#pragma once

#include "PlanWriter.h"

#include <memory>

namespace cutlist {

// The writers of this library, one file each; PlanWriter.cpp lists them.
[[nodiscard]] std::unique_ptr<PlanWriter> makeJsonWriter();
[[nodiscard]] std::unique_ptr<PlanWriter> makePdfWriter();
[[nodiscard]] std::unique_ptr<PlanWriter> makeSvgWriter();
[[nodiscard]] std::unique_ptr<PlanWriter> makeLabelsWriter();
[[nodiscard]] std::unique_ptr<PlanWriter> makePtxWriter();
[[nodiscard]] std::unique_ptr<PlanWriter> makeCutListCsvWriter();

}  // namespace cutlist
