/*
 * Adds sticker sheets of part labels, written as a PDF, to the list of writers, and refuses a job
 * that gives no labels before any file is asked for.
 */
#include "LabelSheet.h"
#include "Writers.h"

namespace cutlist {

namespace {

class LabelsWriter : public PlanWriter {
public:
    QString name() const override { return QStringLiteral("labels"); }
    QString extension() const override { return QStringLiteral("pdf"); }
    QString title() const override { return QStringLiteral("Print labels…"); }
    QString description() const override {
        return QStringLiteral(
            "a label with a QR code for every part copy, as a PDF of sticker sheets");
    }
    // An empty list from partLabels() means there is nothing to print, so the caller can show this
    // message instead of writing a PDF with no labels.
    std::optional<QString> nothingToWrite(const CutJob& job) const override {
        if (partLabels(job).empty()) {
            return QStringLiteral("The plan places no parts, so there are no labels to print.");
        }
        return std::nullopt;
    }
    void write(const CutJob& job, const WriterOptions& options,
               const QString& path) const override {
        // Only the label layout from the options is used; the plan's texts play no part.
        writeLabelsPdf(job, options.labels, path);
    }
};

}  // namespace

std::unique_ptr<PlanWriter> makeLabelsWriter() {
    return std::make_unique<LabelsWriter>();
}

}  // namespace cutlist
