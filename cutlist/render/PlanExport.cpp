#include "PlanExport.h"

#include "SheetPages.h"

namespace cutlist {

int pdfPageCount(const Plan& plan) {
    return 1 + static_cast<int>(sheetPages(plan).size());
}

void writePlanPdf(const Plan&, const QString&, const PlanTexts&) {
    throw std::logic_error("writePlanPdf: not built yet");
}

QStringList writePlanSvgs(const Plan&, const QString&, const PlanTexts&) {
    throw std::logic_error("writePlanSvgs: not built yet");
}

}  // namespace cutlist
