#pragma once

#include <QMainWindow>

class CuttingDialog;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QStatusBar;
class QWidget;

namespace dbgrid {
class DBGrid;
}

// The main window: the parts grid, the progress bar, the strip with the link
// labels and the status bar with the totals.
class TNSpec : public QMainWindow {
    Q_OBJECT
public:
    explicit TNSpec(QWidget* parent = nullptr);

    // Binds the grid to the data module's table once both exist.
    void bindDataModule();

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
    void CuttingSettingsClick();
    void N18Click();
    void N19Click();
    void N21Click();
    void N22Click();
    void DBGrid1CellClick(int column);
    void DBGrid1KeyDown(int key, Qt::KeyboardModifiers shift);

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

    bool mShown = false;
    CuttingDialog* mCuttingDialog = nullptr;
};

extern TNSpec* NSpec;

// Operations of the main window's unit, used across the program.
void ScanDrawing();
void UpdateTotals();
void UpdateSelectionHint();
void HighlightEntity();
void RestoreEntity();
void StoreNameAndType();
