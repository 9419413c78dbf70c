#pragma once

#include <QMainWindow>

#include <memory>

class CuttingCommands;
class DrawingLink;
class EdgeCommands;
class ExportCommands;
class GrainCommands;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QStatusBar;
class QWidget;
class SelectionCommands;
class TAbout;
class WorkshopColumns;
class Tbase;
class Tsetting;

namespace dbgrid {
class DBGrid;
}

// The main window: the parts grid, the progress bar, the strip with the link
// labels and the status bar with the totals. It runs the commands and shows
// what the parts list and the drawing link report.
class TNSpec : public QMainWindow {
    Q_OBJECT
public:
    explicit TNSpec(QWidget* parent = nullptr);
    ~TNSpec() override;

    // Binds the grid to the data module's table and listens to the data
    // module and the drawing link, once they exist.
    void bindDataModule(Tbase& parts, DrawingLink& link);
    // The dialogs that the menu opens.
    void bindDialogs(Tsetting& settings, TAbout& about);

    dbgrid::DBGrid* DBGrid1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* discon = nullptr;
    QLabel* con = nullptr;
    QLabel* Label3 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QMenu* PopupMenu1 = nullptr;

    // Command handlers, run by the menus and the actions.
    void GetDataExecute();
    void SelectExecute();
    void UnSelectExecute();
    void InvertExecute();
    void DelRecExecute();
    void ExcelAllExecute();
    void ExcelSelExecute();
    void CuttingPlanExecute();
    void CutListExecute();
    void GrainOnExecute();
    void GrainOffExecute();
    void EdgesExecute();
    void PartTypeExecute();
    void WorkshopColumnsExecute();
    void CuttingSettingsClick();
    void N18Click();
    void N19Click();
    void N21Click();
    void N22Click();
    void DBGrid1CellClick(int column);
    void DBGrid1KeyDown(int key, Qt::KeyboardModifiers shift);

    // The totals line of the status bar, and the selection summary in the
    // grid's hint.
    void UpdateTotals();
    void UpdateSelectionHint();

    // The command groups, for a test or a tool to point elsewhere.
    [[nodiscard]] ExportCommands& exports() { return *mExports; }
    [[nodiscard]] CuttingCommands& cutting() { return *mCutting; }
    [[nodiscard]] EdgeCommands& edges() { return *mEdges; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    // Runs a command; what it lets escape is shown in the standard error box
    // here, before it can reach the toolkit's event dispatch.
    void runCommand(void (TNSpec::*handler)());
    void buildControls();
    void buildActions();
    void buildMenus();
    QAction* addAction(QMenu* menu, const QString& name, const QString& caption,
                       void (TNSpec::*handler)());
    QAction* addDivider(QMenu* menu, const QString& name);
    void listenToLink();
    void showLinkMessage();

    bool mShown = false;
    // The caption of the totals while a scan refills the table, read from
    // the message catalogue when the scan starts rather than at every row.
    QString mRefillTotalsCaption;
    Tbase* mParts = nullptr;
    DrawingLink* mLink = nullptr;
    Tsetting* mSettings = nullptr;
    TAbout* mAbout = nullptr;
    std::unique_ptr<SelectionCommands> mSelection;
    std::unique_ptr<ExportCommands> mExports;
    std::unique_ptr<CuttingCommands> mCutting;
    std::unique_ptr<GrainCommands> mGrain;
    std::unique_ptr<EdgeCommands> mEdges;
    std::unique_ptr<WorkshopColumns> mWorkshop;
};
