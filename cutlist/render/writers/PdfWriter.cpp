/*
 * Adds the plan in PDF form to the list of writers by handing the job to writePlanPdf(), which
 * writes the summary page and then the sheet pages with their cut tables.
 */
#include "PlanExport.h"
#include "Writers.h"

namespace cutlist {

namespace {

class PdfWriter : public PlanWriter {
public:
    QString name() const override { return QStringLiteral("pdf"); }
    QString extension() const override { return QStringLiteral("pdf"); }
    QString title() const override { return QStringLiteral("Plan as PDF…"); }
    QString description() const override {
        return QStringLiteral(
            "a PDF: a summary page, then one page per sheet with its cuts numbered and listed");
    }
    void write(const CutJob& job, const WriterOptions& options,
               const QString& path) const override {
        // Only the texts from the options reach the PDF; the label layout is not used.
        writePlanPdf(job, path, options.texts);
    }
};

}  // namespace

std::unique_ptr<PlanWriter> makePdfWriter() {
    return std::make_unique<PdfWriter>();
}

}  // namespace cutlist
