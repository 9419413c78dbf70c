/*
 * Adds the plan in JSON form to the list of writers: planToJson() renders the whole job, and
 * writeWholeFile() puts that text at the path in one go.
 */
#include "PlanJson.h"
#include "Writers.h"

namespace cutlist {

namespace {

class JsonWriter : public PlanWriter {
public:
    QString name() const override { return QStringLiteral("json"); }
    QString extension() const override { return QStringLiteral("json"); }
    QString title() const override { return QStringLiteral("Plan as JSON…"); }
    QString description() const override {
        return QStringLiteral("the plan as JSON: sheets, parts, numbered cuts, bands, estimate");
    }
    // The options are ignored, so the JSON does not depend on the texts or on the label layout.
    void write(const CutJob& job, const WriterOptions&, const QString& path) const override {
        writeWholeFile(path, QByteArray::fromStdString(planToJson(job)));
    }
};

}  // namespace

std::unique_ptr<PlanWriter> makeJsonWriter() {
    return std::make_unique<JsonWriter>();
}

}  // namespace cutlist
