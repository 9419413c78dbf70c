#include "CutListWorkbookWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "CutList.h"
#include "CutListWorkbook.h"
#include "CuttingSettings.h"
#include "PlanExport.h"
#include "PlanWriter.h"
#include "SpreadsheetError.h"

namespace {

// The plan's parts as lines of the cut list: the caption the plan shows
// becomes the line's name.
CutList planLines(const cutlist::CutJob& job) {
    CutList list;
    for (const cutlist::Part& part : job.parts) {
        Part line;
        line.name = QString::fromStdString(part.label);
        line.amount = part.quantity;
        line.x = part.length;
        line.y = part.width;
        line.material = QString::fromStdString(part.material);
        line.thickness = part.thickness;
        line.grain = part.grain;
        for (std::size_t i = 0; i < kEdgeCount; ++i) {
            line.edges[i] = QString::fromStdString(part.edges[i]);
        }
        list.lines.push_back(std::move(line));
    }
    return list;
}

// The settings the workbook reads (the bands, to give cut sizes and the
// metres of each band), as the plan was made with them.
CuttingSettings workbookSettings(const cutlist::Settings& packing) {
    CuttingSettings settings;
    settings.bands.clear();
    for (const cutlist::Band& band : packing.bands) {
        settings.bands.push_back({QString::fromStdString(band.name), band.thickness,
                                  band.price > 0 ? std::optional(band.price) : std::nullopt});
    }
    settings.bandAllowance = packing.bandAllowance;
    settings.bandOverlength = packing.bandOverlength;
    return settings;
}

// The permissions a file the user saves gets: those of the file it
// replaces, or for a new file what the umask leaves of read and write for
// all, as for any file a program creates. (A temporary file is the owner's
// alone.)
std::filesystem::perms savedPermissions(const std::filesystem::path& target) {
    std::error_code error;
    const auto status = std::filesystem::status(target, error);
    if (!error && std::filesystem::exists(status)) {
        return status.permissions();
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<std::filesystem::perms>(0666 & ~mask);
}

[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw cutlist::ExportError(QStringLiteral("Cannot write %1: %2")
                                   .arg(QDir::toNativeSeparators(path), reason)
                                   .toStdString());
}

class CutListWorkbookWriter : public cutlist::PlanWriter {
public:
    QString name() const override { return QStringLiteral("xlsx"); }
    QString extension() const override { return QStringLiteral("xlsx"); }
    QString title() const override { return QStringLiteral("Cut-list workbook…"); }
    QString description() const override {
        return QStringLiteral("the plan's parts as a workbook, one sheet per board");
    }
    void write(const cutlist::CutJob& job, const cutlist::WriterOptions&,
               const QString& path) const override {
        // The workbook is made beside the target and renamed over it whole.
        const QFileInfo target(path);
        QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                 QStringLiteral(".XXXXXX"));
        if (!temporary.open()) {
            fail(path, temporary.errorString());
        }
        temporary.close();
        try {
            writeCutListWorkbook(planLines(job), workbookSettings(job.settings),
                                 temporary.fileName());
        } catch (const spreadsheet::Error& error) {
            fail(path, QString::fromUtf8(error.what()));
        }
        std::error_code error;
        std::filesystem::permissions(temporary.fileName().toStdString(),
                                     savedPermissions(target.absoluteFilePath().toStdString()),
                                     error);
        if (error) {
            fail(path, QString::fromStdString(error.message()));
        }
        std::filesystem::rename(temporary.fileName().toStdString(),
                                target.absoluteFilePath().toStdString(), error);
        if (error) {
            fail(path, QString::fromStdString(error.message()));
        }
        temporary.setAutoRemove(false);
    }
};

}  // namespace

void registerCutListWorkbookWriter() {
    cutlist::addPlanWriter(std::make_unique<CutListWorkbookWriter>());
}
