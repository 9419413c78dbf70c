// The commands of the "Cutting" menu: the plan, the cut-list workbook and the
// settings.
#include "CuttingCommands.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

#include <memory>

#include "AppPaths.h"
#include "CutListRows.h"
#include "CutListWorkbook.h"
#include "CutPlanWindow.h"
#include "CuttingDialog.h"
#include "CuttingSettings.h"
#include "ExportFolder.h"
#include "Packer.h"
#include "d_zak_pod.h"
#include "u_nspec.h"
#include "u_setting.h"

namespace {

QPointer<CutPlanWindow>& windowSlot() {
    static QPointer<CutPlanWindow> window;
    return window;
}

spreadsheet::XlsxOptions& workbookOptions() {
    static spreadsheet::XlsxOptions options;
    return options;
}

QString tableFile() {
    return dataFolder() + base->spec.tableName();
}

}  // namespace

std::optional<cutlist::Plan> packWithProgress(const std::vector<cutlist::Part>& parts,
                                              const cutlist::Settings& settings, QWidget* parent,
                                              int delayMs) {
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    std::unique_ptr<QProgressDialog> dialog;
    const auto progress = [&](int done, int total) {
        bool justShown = false;
        if (!dialog && clock.elapsed() >= delayMs) {
            justShown = true;
            dialog = std::make_unique<QProgressDialog>(QStringLiteral("Making the cutting plan..."),
                                                       QStringLiteral("Cancel"), 0, total, parent);
            dialog->setObjectName(QStringLiteral("CutPlanProgress"));
            dialog->setWindowTitle(QStringLiteral("Detalex"));
            dialog->setWindowModality(Qt::WindowModal);
            dialog->setMinimumDuration(0);
            dialog->setAutoReset(false);
            dialog->setAutoClose(false);
            dialog->show();
        }
        if (!dialog) {
            return true;
        }
        // The dialog is kept answering without spending the plan's time on it.
        if (justShown || sinceEvents.elapsed() >= 30) {
            dialog->setMaximum(std::max(total, 1));
            dialog->setValue(std::clamp(done, 0, std::max(total, 1)));
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        return !dialog->wasCanceled();
    };
    return cutlist::pack(parts, settings, progress);
}

CutPlanWindow* cutPlanWindow() {
    return windowSlot();
}

void setCutListWorkbookOptions(spreadsheet::XlsxOptions options) {
    workbookOptions() = std::move(options);
}

void TNSpec::CuttingPlanExecute() {
    const CuttingSettings settings = readCuttingSettings(Tsetting::settingsPath());
    const CutList list = readCutList(tableFile(), settings);
    std::optional<cutlist::Plan> plan =
        packWithProgress(packParts(list), packSettings(settings), this);
    if (!plan) {
        return;
    }
    QPointer<CutPlanWindow>& window = windowSlot();
    if (!window) {
        window = new CutPlanWindow(this);
    }
    window->setPlan(std::move(*plan), list.leftOut);
    window->show();
    window->raise();
    window->activateWindow();
}

void TNSpec::CutListExecute() {
    const CuttingSettings settings = readCuttingSettings(Tsetting::settingsPath());
    const CutList list = readCutList(tableFile(), settings);
    const spreadsheet::XlsxOptions& options = workbookOptions();
    const QString folder =
        options.folder.isEmpty() ? spreadsheet::defaultExportFolder() : options.folder;
    spreadsheet::ensurePrivateFolder(folder);
    const QString path = spreadsheet::reserveWorkbookFile(folder, QDateTime::currentDateTime());
    writeCutListWorkbook(list, path);
    if (options.opener) {
        options.opener(path);
    } else {
        spreadsheet::openWithDesktop(path);
    }
}

void TNSpec::CuttingSettingsClick() {
    if (!mCuttingDialog) {
        mCuttingDialog = new CuttingDialog(this);
    }
    mCuttingDialog->exec();
}
