/*
 * Adds the SVG drawings to the list of writers; they go into a folder rather than a single file,
 * which is why extension() is empty.
 */
#include "PlanExport.h"
#include "Writers.h"

#include <QDir>

namespace cutlist {

namespace {

class SvgWriter : public PlanWriter {
public:
    QString name() const override { return QStringLiteral("svg"); }
    QString extension() const override { return {}; }
    QString title() const override { return QStringLiteral("Sheets as SVG drawings…"); }
    QString description() const override {
        return QStringLiteral("one SVG drawing per sheet into a folder, made where missing");
    }
    void write(const CutJob& job, const WriterOptions& options,
               const QString& path) const override {
        // mkpath() also creates any missing parent folders and succeeds when the folder already
        // exists.
        if (!QDir().mkpath(path)) {
            throw ExportError("Cannot make the folder " + path.toStdString() + ".");
        }
        (void)writePlanSvgs(job, path, options.texts);
    }
};

}  // namespace

std::unique_ptr<PlanWriter> makeSvgWriter() {
    return std::make_unique<SvgWriter>();
}

}  // namespace cutlist
