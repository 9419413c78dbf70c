#pragma once

#include "CutJob.h"
#include "LabelSheet.h"
#include "PlanDrawing.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace cutlist {

// What a writer may be told besides the plan.
struct WriterOptions {
    PlanTexts texts;
    LabelLayout labels;
};

// One output of a cutting plan. The command line and the window build their
// choices from planWriters(), so that a new format is one new writer and one
// line in the list.
class PlanWriter {
public:
    virtual ~PlanWriter() = default;
    // Short and lower-case: the command line's option is "--" + name.
    [[nodiscard]] virtual QString name() const = 0;
    // The file's extension without the dot; empty for a writer into a folder.
    [[nodiscard]] virtual QString extension() const = 0;
    // One line for a menu's hint or the usage text.
    [[nodiscard]] virtual QString description() const = 0;
    // The caption of its command in a menu, ending in "…" as it asks for the
    // file first.
    [[nodiscard]] virtual QString title() const = 0;
    // Why the job gives nothing to write, e.g. labels of a plan without
    // parts; nothing when it can be written. Asked before the file is.
    [[nodiscard]] virtual std::optional<QString> nothingToWrite(const CutJob&) const {
        return std::nullopt;
    }
    // Writes the job to path, which appears only when it is complete: a
    // failure leaves no half file. Throws ExportError naming the path and
    // the reason.
    virtual void write(const CutJob& job, const WriterOptions& options,
                       const QString& path) const = 0;
};

// Every writer, in the order the usage text and the menu list them.
[[nodiscard]] const std::vector<std::unique_ptr<PlanWriter>>& planWriters();
// Adds a writer that lives outside this library, e.g. a program's own
// workbook; a writer of the same name is replaced.
void addPlanWriter(std::unique_ptr<PlanWriter> writer);
// The writer of that name, or null.
[[nodiscard]] const PlanWriter* planWriter(const QString& name);

// Writes bytes to path through a temporary file and a rename. Throws
// ExportError naming the path and the reason.
void writeWholeFile(const QString& path, const QByteArray& bytes);

}  // namespace cutlist
