#pragma once

#include <QHash>
#include <QMainWindow>

#include "ViewCamera.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace cadhost {

class Document;
class DrawingView;
class Host;

// The host's window: a sub-window per drawing (the current one is the active
// drawing), the File and View menus, and a status bar for the selection.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Host& host);
    ~MainWindow() override;

    void setShown(bool shown);
    // Asks whether to save a drawing that is closing anyway (closed by a script,
    // or the host quits): Save or Discard, no way back.
    void offerToSave(Document& document);
    // Asks Save, Discard or Cancel for a modified drawing; true when it may close.
    [[nodiscard]] bool confirmClose(Document& document);
    [[nodiscard]] DrawingView* currentView() const;
    // Opens a drawing and shows a box naming the file and line when it fails.
    void openWithMessage(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void addDocument(Document* document);
    void removeDocument(Document* document);
    void updateTitles();
    void chooseAndOpen();
    void fillRecentMenu();
    bool save(Document& document);
    // Save met a file that another program changed: asks Overwrite, Reload or
    // Cancel; true when the drawing holds no unsaved changes afterwards.
    bool resolveChangedOnDisk(Document& document);
    bool saveAs(Document& document);
    void setPreset(ViewCamera::Preset preset);

    Host& mHost;
    QMdiArea* mArea;
    QLabel* mStatus;
    QLabel* mFitStatus;  // what the current view's fit left out
    QMenu* mRecent = nullptr;
    QHash<Document*, QMdiSubWindow*> mWindows;
};

}  // namespace cadhost
