#pragma once

#include "CutPlan.h"
#include "PlanDrawing.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace cutlist {

// A file that could not be written; the text names it.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The number of pages writePlanPdf() writes: the summary and one per page of
// sheetPages().
[[nodiscard]] int pdfPageCount(const Plan& plan);

// Writes the plan as PDF: the summary page first, then one A4 landscape page
// per group of identical sheets. The file appears only when complete. Throws
// ExportError.
void writePlanPdf(const Plan& plan, const QString& path, const PlanTexts& texts = {});
// The same with the parts' rows and prices: bands and the estimate on the
// summary, finished and cut sizes and a table of each sheet's cuts.
void writePlanPdf(const CutJob& job, const QString& path, const PlanTexts& texts = {});

// Writes one SVG file per group of identical sheets into folder, which must
// exist, named sheet-001.svg, sheet-002.svg, ... Returns the files' paths.
// Throws ExportError.
QStringList writePlanSvgs(const Plan& plan, const QString& folder, const PlanTexts& texts = {});
QStringList writePlanSvgs(const CutJob& job, const QString& folder, const PlanTexts& texts = {});

}  // namespace cutlist
