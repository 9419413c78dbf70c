/*
 * Adds the cut list in CSV form to the list of writers: the job's text from cutListCsv() is
 * written to the path in one go through writeWholeFile().
 */
#include "CutListCsv.h"
#include "Writers.h"

namespace cutlist {

namespace {

class CutListCsvWriter : public PlanWriter {
public:
    QString name() const override { return QStringLiteral("csv"); }
    QString extension() const override { return QStringLiteral("csv"); }
    QString title() const override { return QStringLiteral("Cut list as CSV…"); }
    QString description() const override {
        return QStringLiteral(
            "the cut list as CSV, one row per part: finished and cut size, edges");
    }
    // The options are ignored; the CSV comes from the job alone.
    void write(const CutJob& job, const WriterOptions&, const QString& path) const override {
        writeWholeFile(path, QByteArray::fromStdString(cutListCsv(job)));
    }
};

}  // namespace

std::unique_ptr<PlanWriter> makeCutListCsvWriter() {
    return std::make_unique<CutListCsvWriter>();
}

}  // namespace cutlist
