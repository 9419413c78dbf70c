/*
 * Keeps the list of plan writers that every caller shares: a function-local static vector, filled
 * from the built-in factories on first use, which planWriters(), addPlanWriter() and planWriter()
 * all read or change. writeWholeFile() serves the writers that produce their whole output as
 * bytes.
 */
#include "PlanWriter.h"

#include "PlanExport.h"
#include "writers/Writers.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>

namespace cutlist {

namespace {

// The push order here is the order the usage text and the menu show.
std::vector<std::unique_ptr<PlanWriter>> builtIn() {
    std::vector<std::unique_ptr<PlanWriter>> list;
    list.push_back(makeJsonWriter());
    list.push_back(makePdfWriter());
    list.push_back(makeSvgWriter());
    list.push_back(makeLabelsWriter());
    list.push_back(makePtxWriter());
    list.push_back(makeCutListCsvWriter());
    return list;
}

std::vector<std::unique_ptr<PlanWriter>>& writers() {
    // Built once, on the first call of any of the three public functions.
    static std::vector<std::unique_ptr<PlanWriter>> list = builtIn();
    return list;
}

}  // namespace

const std::vector<std::unique_ptr<PlanWriter>>& planWriters() {
    return writers();
}

void addPlanWriter(std::unique_ptr<PlanWriter> writer) {
    auto& list = writers();
    // A writer whose name is already listed takes the old writer's place and position; the old one
    // is destroyed, so pointers taken from planWriter() for that name no longer hold.
    const auto same = std::find_if(list.begin(), list.end(),
                                   [&](const auto& w) { return w->name() == writer->name(); });
    if (same != list.end()) {
        *same = std::move(writer);
    } else {
        list.push_back(std::move(writer));
    }
}

const PlanWriter* planWriter(const QString& name) {
    for (const auto& writer : writers()) {
        if (writer->name() == name) {
            return writer.get();
        }
    }
    return nullptr;
}

void writeWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // The checks short-circuit, so commit() runs only after all the bytes were written; on any
    // failure the uncommitted temporary file is discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw ExportError(QStringLiteral("Cannot write %1: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString())
                              .toStdString());
    }
}

}  // namespace cutlist
