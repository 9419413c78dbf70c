#pragma once

#include <QString>

#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>

#include "CutInput.h"
#include "CutPlan.h"
#include "Spreadsheet.h"

class CutPlanWindow;
class CuttingDialog;
class QWidget;
class Tbase;

// Makes the plan on the user-interface thread. When it takes longer than
// delayMs, a progress dialog over parent shows how far it is and lets the
// user cancel; a cancelled plan gives nothing.
[[nodiscard]] std::optional<cutlist::Plan> packWithProgress(const std::vector<cutlist::Part>& parts,
                                                            const cutlist::Settings& settings,
                                                            QWidget* parent, int delayMs = 500);

// The commands of the "Cutting" menu: the plan, the cut-list workbook and the
// settings, over the parts of the table file.
//
// An open plan follows the parts list: when the list changes (a scan, a
// delete, an edit), the plan is made again by itself if the last one took
// less than the re-plan limit; otherwise its window is marked out of date
// and waits for "Plan again".
class CuttingCommands {
public:
    CuttingCommands(Tbase& parts, QWidget& window);

    // Makes the plan of the table's parts and shows it in front.
    void showPlan();
    void exportCutList();
    void editSettings();

    // The window of the last plan, or null before the first.
    [[nodiscard]] CutPlanWindow* planWindow() const;

    // Where the cut-list workbooks go and what shows them; a test names its own.
    void setWorkbookOptions(spreadsheet::XlsxOptions options);

    // Plans that took less than this many milliseconds are made again by
    // themselves; 0 always waits for the button.
    static constexpr int kDefaultReplanLimitMs = 500;
    void setReplanLimitMs(int limit) { mReplanLimitMs = limit; }

private:
    // Makes the plan into the window; false when the user cancelled it.
    bool plan();
    void listChanged();
    void replanIfCheap();
    Tbase& mParts;
    QWidget& mWindow;
    QPointer<CutPlanWindow> mPlanWindow;
    spreadsheet::XlsxOptions mWorkbookOptions;
    CuttingDialog* mDialog = nullptr;
    int mReplanLimitMs = kDefaultReplanLimitMs;
    qint64 mLastPlanMs = 0;
    bool mReplanQueued = false;
    // The receiver of the list's and the window's signals, gone with this.
    QObject mListener;
};
