/*
 * Runs the cutting menu's commands over the table's parts. Each plan reads the cutting settings,
 * builds the cut list, turns parts with banding errors into notes and packs the rest behind a
 * progress dialog that can cancel. The plan window is made on the first plan and reused;
 * mPlanWindow is a QPointer, so a destroyed window reads as null and the next plan makes a new
 * one. Row changes mark the window out of date and, when the last plan was quick and the window is
 * visible, queue a single zero-delay re-plan. mListener receives all these signals, so the
 * connections end with the commands.
 */
#include "CuttingCommands.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <memory>

#include "Application.h"
#include "Banding.h"
#include "CutList.h"
#include "CutListWorkbook.h"
#include "CutPlanWindow.h"
#include "CuttingDialog.h"
#include "CuttingSettings.h"
#include "ExportCommands.h"
#include "ExportFolder.h"
#include "Packer.h"
#include "PartStore.h"
#include "SettingValues.h"
#include "d_zak_pod.h"

// cutlist::pack calls progress with done and total. The dialog appears on the first call at or
// after delayMs, so a quick plan never shows one, and each call answers false once Cancel was
// pressed.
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
            // max(total, 1) keeps the range real when total is 0, and done is clamped into it:
            // done 7 of total 5 shows 5.
            dialog->setMaximum(std::max(total, 1));
            dialog->setValue(std::clamp(done, 0, std::max(total, 1)));
            // Lets the dialog paint and take the Cancel click while the packer runs on this
            // thread. This happens at most every 30 ms, plus on the call that just showed the
            // dialog.
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        return !dialog->wasCanceled();
    };
    return cutlist::pack(parts, settings, progress);
}

CuttingCommands::CuttingCommands(Tbase& parts, QWidget& window) : mParts(parts), mWindow(window) {
    // Every way the rows change: a post (an edit, a typed-in row, each row of
    // a scan), the end of a scan (also one that kept no row), a delete.
    QObject::connect(&mParts, &Tbase::afterPost, &mListener, [this] { listChanged(); });
    QObject::connect(&mParts, &Tbase::refillEnded, &mListener, [this] { listChanged(); });
    QObject::connect(&mParts.spec, &dataset::Table::recordDeleted, &mListener,
                     [this] { listChanged(); });
}

CutPlanWindow* CuttingCommands::planWindow() const {
    return mPlanWindow;
}

void CuttingCommands::setWorkbookOptions(spreadsheet::XlsxOptions options) {
    mWorkbookOptions = std::move(options);
}

void CuttingCommands::showPlan() {
    // plan() is false when the user cancelled; then nothing is shown, and a window from an earlier
    // plan keeps its plan.
    if (!plan()) {
        return;
    }
    mPlanWindow->show();
    mPlanWindow->raise();
    mPlanWindow->activateWindow();
}

bool CuttingCommands::plan() {
    QElapsedTimer clock;
    clock.start();
    const CuttingSettings settings = readCuttingSettings(settingsPath());
    const CutList list = makeCutList(mParts.store().readParts(), settings.grainTypes);
    const cutlist::Settings packing = packSettings(settings);
    // Bands the list lacks are reported and their edges taken as bare; a
    // part that its bands leave no size is reported and not placed.
    QStringList notes = list.leftOut;
    std::vector<cutlist::Part> parts;
    for (cutlist::Part& part : cutParts(list)) {
        for (const std::string& band : cutlist::unknownBands(part, packing)) {
            notes << QStringLiteral("%1: the band '%2' is not in the list; its edge is cut bare")
                         .arg(QString::fromStdString(part.label), QString::fromStdString(band));
        }
        // A part with a banding error is left out, with the error as its note.
        if (const auto error = cutlist::bandingError(part, packing)) {
            notes << QString::fromStdString(*error);
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::optional<cutlist::Plan> plan = packWithProgress(parts, packing, &mWindow);
    if (!plan) {
        return false;
    }
    if (!mPlanWindow) {
        // Made once, as a child of the main window. Its Plan again button calls showPlan, which
        // plans again and brings the window forward.
        mPlanWindow = new CutPlanWindow(&mWindow);
        QObject::connect(mPlanWindow, &CutPlanWindow::planAgainRequested, &mListener,
                         [this] { runReportingErrors([this] { showPlan(); }); });
    }
    mPlanWindow->setPlan(std::move(*plan), notes);
    // The time covers reading the settings and parts as well as packing, and listChanged compares
    // it with the re-plan limit.
    mLastPlanMs = clock.elapsed();
    return true;
}

void CuttingCommands::listChanged() {
    if (!mPlanWindow) {
        return;
    }
    mPlanWindow->markOutOfDate();
    // A scan tells its end once more.
    if (mParts.refilling()) {
        return;
    }
    // Once for a run of changes (a delete of many rows), after the command
    // that made them.
    if (!mReplanQueued && mPlanWindow->isVisible() && mLastPlanMs < mReplanLimitMs) {
        mReplanQueued = true;
        QTimer::singleShot(0, &mListener, [this] { replanIfCheap(); });
    }
}

void CuttingCommands::replanIfCheap() {
    // The flag is cleared first so later changes can queue again. The checks repeat because,
    // between queueing and this call, a scan may have begun, the window may have been hidden or a
    // plan may have been made.
    mReplanQueued = false;
    if (!mPlanWindow || !mPlanWindow->outOfDate() || mParts.refilling() ||
        !mPlanWindow->isVisible()) {
        return;
    }
    // The result is ignored: a cancelled re-plan leaves the window marked out of date.
    runReportingErrors([this] { (void)plan(); });
}

void CuttingCommands::exportCutList() {
    const CuttingSettings settings = readCuttingSettings(settingsPath());
    const CutList list = makeCutList(mParts.store().readParts(), settings.grainTypes);
    const spreadsheet::XlsxOptions& options = mWorkbookOptions;
    const QString folder =
        options.folder.isEmpty() ? spreadsheet::defaultExportFolder() : options.folder;
    spreadsheet::ensurePrivateFolder(folder);
    // The workbook's path comes from reserveWorkbookFile for this folder and the current time,
    // then the workbook is written there.
    const QString path = spreadsheet::reserveWorkbookFile(folder, QDateTime::currentDateTime());
    writeCutListWorkbook(list, settings, path);
    // Only opening the file is caught here. An OpenError becomes a message that the workbook was
    // saved, while an error in writing goes on to the caller.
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
        // Made once with the main window as parent and reused; it reloads the settings whenever it
        // is shown.
        mDialog = new CuttingDialog(&mWindow);
    }
    mDialog->exec();
}
