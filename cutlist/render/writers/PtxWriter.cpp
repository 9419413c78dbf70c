/*
 * Adds the PTX export for a beam saw to the list of writers: planToPtx() renders the job under a
 * title taken from the file's name, and writeWholeFile() stores the result.
 */
#include "Ptx.h"
#include "Writers.h"

#include <QFileInfo>

namespace cutlist {

namespace {

class PtxWriter : public PlanWriter {
public:
    QString name() const override { return QStringLiteral("ptx"); }
    QString extension() const override { return QStringLiteral("ptx"); }
    QString title() const override { return QStringLiteral("Export for saw (PTX)…"); }
    QString description() const override {
        return QStringLiteral(
            "the plan as a pattern exchange file (PTX) for a beam saw; it follows the "
            "format's public notes and has not been checked against a saw's reader");
    }
    void write(const CutJob& job, const WriterOptions&, const QString& path) const override {
        // completeBaseName() drops the folder and only the last suffix, so /out/kitchen.ptx gives
        // "kitchen" and a.b.ptx gives "a.b".
        const std::string title = QFileInfo(path).completeBaseName().toStdString();
        writeWholeFile(path, QByteArray::fromStdString(planToPtx(job, title)));
    }
};

}  // namespace

std::unique_ptr<PlanWriter> makePtxWriter() {
    return std::make_unique<PtxWriter>();
}

}  // namespace cutlist
