#include "CuttingCommands.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

#include <memory>

#include "CutListRows.h"
#include "CutListWorkbook.h"
#include "CutPlanWindow.h"
#include "CuttingDialog.h"
#include "CuttingSettings.h"
#include "ExportCommands.h"
#include "ExportFolder.h"
#include "Packer.h"
#include "SettingValues.h"
#include "d_zak_pod.h"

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

CuttingCommands::CuttingCommands(Tbase& parts, QWidget& window) : mParts(parts), mWindow(window) {}

CutPlanWindow* CuttingCommands::planWindow() const {
    return mPlanWindow;
}

void CuttingCommands::setWorkbookOptions(spreadsheet::XlsxOptions options) {
    mWorkbookOptions = std::move(options);
}

void CuttingCommands::showPlan() {
    const CuttingSettings settings = readCuttingSettings(settingsPath());
    const CutList list = readCutList(mParts.tableFile(), settings);
    std::optional<cutlist::Plan> plan =
        packWithProgress(packParts(list), packSettings(settings), &mWindow);
    if (!plan) {
        return;
    }
    if (!mPlanWindow) {
        mPlanWindow = new CutPlanWindow(&mWindow);
    }
    mPlanWindow->setPlan(std::move(*plan), list.leftOut);
    mPlanWindow->show();
    mPlanWindow->raise();
    mPlanWindow->activateWindow();
}

void CuttingCommands::exportCutList() {
    const CuttingSettings settings = readCuttingSettings(settingsPath());
    const CutList list = readCutList(mParts.tableFile(), settings);
    const spreadsheet::XlsxOptions& options = mWorkbookOptions;
    const QString folder =
        options.folder.isEmpty() ? spreadsheet::defaultExportFolder() : options.folder;
    spreadsheet::ensurePrivateFolder(folder);
    const QString path = spreadsheet::reserveWorkbookFile(folder, QDateTime::currentDateTime());
    writeCutListWorkbook(list, path);
    try {
        if (options.opener) {
            options.opener(path);
        } else {
            spreadsheet::openWithDesktop(path);
        }
    } catch (const spreadsheet::OpenError& error) {
        showWorkbookSaved(mWindow, error);
    }
}

void CuttingCommands::editSettings() {
    if (!mDialog) {
        mDialog = new CuttingDialog(&mWindow);
    }
    mDialog->exec();
}
