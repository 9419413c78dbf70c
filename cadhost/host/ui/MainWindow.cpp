/*
 * Keeps one MDI sub-window per open drawing and ties the File and View menus and the status bar to
 * the host's document list. The list drives the window. Its opened signal makes a DrawingView
 * inside a DrawingSubWindow, recorded in mWindows by document. Its aboutToClose signal takes that
 * entry out and closes the sub-window without asking. The other way round, activating a sub-window
 * activates its document, and closing one by hand goes through confirmClose and then
 * Host::discard. Every save goes through save, which turns a changed-on-disk failure into an
 * Overwrite, Reload or Cancel question. Each drawing that is opened or saved under a new path is
 * pushed to RecentFiles and the Open Recent menu is refilled.
 */
#include "MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include "../Host.h"
#include "DrawingView.h"
#include "RecentFiles.h"

namespace cadhost {

namespace {

// A drawing's sub-window: closing it by hand asks about unsaved changes first.
class DrawingSubWindow : public QMdiSubWindow {
public:
    DrawingSubWindow(MainWindow& main, Host& host, Document& document)
        : mMain(main), mHost(host), mDocument(&document) {
        // The sub-window, with the view it holds, is deleted once it has closed, whether by hand
        // or through release.
        setAttribute(Qt::WA_DeleteOnClose);
    }

    // The drawing went away by other means; close without asking.
    void release() {
        // With the pointer cleared first, closeEvent neither asks nor discards, since the document
        // is already on its way out.
        mDocument = nullptr;
        close();
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        // mDocument is a QPointer, so it is also null once the document object is destroyed; the
        // close then goes through without a question.
        if (mDocument) {
            if (!mMain.confirmClose(*mDocument)) {
                event->ignore();
                return;
            }
            // Clearing the pointer before discard means any further close of this sub-window, such
            // as the one release makes, passes without asking or discarding a second time.
            Document* document = mDocument;
            mDocument = nullptr;
            mHost.discard(document);
        }
        QMdiSubWindow::closeEvent(event);
    }

private:
    MainWindow& mMain;
    Host& mHost;
    QPointer<Document> mDocument;
};

}  // namespace

MainWindow::MainWindow(Host& host)
    : mHost(host), mArea(new QMdiArea(this)), mStatus(new QLabel), mFitStatus(new QLabel) {
    setObjectName(QStringLiteral("cadhostMainWindow"));
    setWindowTitle(QStringLiteral("cadhost"));
    mArea->setViewMode(QMdiArea::SubWindowView);
    mArea->setBackground(QColor(60, 66, 74));
    setCentralWidget(mArea);
    mStatus->setObjectName(QStringLiteral("selectionStatus"));
    statusBar()->addWidget(mStatus, 1);
    mFitStatus->setObjectName(QStringLiteral("fitStatus"));
    statusBar()->addPermanentWidget(mFitStatus);
    resize(1100, 760);

    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Open..."), QKeySequence::Open, this, &MainWindow::chooseAndOpen);
    mRecent = file->addMenu(tr("Open &Recent"));
    mRecent->setObjectName(QStringLiteral("recentFiles"));
    connect(mRecent, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
    // Filled once now so the submenu's enabled state is right before it is first opened;
    // aboutToShow refills it every time after that.
    fillRecentMenu();
    // Save and Save As act on currentView's document, so they still work while the area has no
    // active sub-window.
    file->addAction(tr("&Save"), QKeySequence::Save, this, [this] {
        if (DrawingView* view = currentView()) {
            save(*view->document());
        }
    });
    file->addAction(tr("Save &As..."), QKeySequence::SaveAs, this, [this] {
        if (DrawingView* view = currentView()) {
            saveAs(*view->document());
        }
    });
    // Closing the active sub-window goes through DrawingSubWindow::closeEvent, so a modified
    // drawing is asked about first.
    file->addAction(tr("&Close"), QKeySequence::Close, this, [this] {
        if (QMdiSubWindow* sub = mArea->activeSubWindow()) {
            sub->close();
        }
    });
    file->addSeparator();
    // Closing the main window leads to closeEvent below, which asks about every drawing.
    file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->addAction(tr("&Top"), this, [this] { setPreset(ViewCamera::Preset::Top); });
    view->addAction(tr("&Front"), this, [this] { setPreset(ViewCamera::Preset::Front); });
    view->addAction(tr("&Side"), this, [this] { setPreset(ViewCamera::Preset::Side); });
    view->addAction(tr("&Isometric"), this, [this] { setPreset(ViewCamera::Preset::Isometric); });
    view->addSeparator();
    view->addAction(tr("Zoom &Extents"), QKeySequence(Qt::Key_Home), this, [this] {
        if (DrawingView* v = currentView()) {
            v->zoomExtents();
        }
    });
    view->addAction(tr("Zoom to &All"), QKeySequence(Qt::SHIFT | Qt::Key_Home), this, [this] {
        if (DrawingView* v = currentView()) {
            v->zoomAll();
        }
    });

    Documents& documents = mHost.documents();
    connect(&documents, &Documents::opened, this, &MainWindow::addDocument);
    connect(&documents, &Documents::aboutToClose, this, &MainWindow::removeDocument);
    // Follows the host when it activates a document. The check avoids re-activating a sub-window
    // that is already active, which would come back through subWindowActivated.
    connect(&documents, &Documents::activeChanged, this, [this](Document* document) {
        if (QMdiSubWindow* sub = mWindows.value(document)) {
            if (mArea->activeSubWindow() != sub) {
                mArea->setActiveSubWindow(sub);
            }
        }
    });
    connect(mArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // No active sub-window: both labels are cleared rather than left showing a drawing that is
        // no longer current.
        if (!sub) {
            mStatus->clear();
            mFitStatus->clear();
            return;
        }
        // Only a sub-window holding a DrawingView whose document still exists activates that
        // document and fills the labels.
        if (auto* v = qobject_cast<DrawingView*>(sub->widget()); v && v->document()) {
            mHost.documents().activate(v->document());
            mStatus->setText(v->selectionText());
            mFitStatus->setText(v->fitNote());
        }
    });
}

MainWindow::~MainWindow() {
    // The sub-windows go after this part of the object, and the area reports
    // their going; nothing here may hear of it any more.
    disconnect(mArea, nullptr, this, nullptr);
}

void MainWindow::setShown(bool shown) {
    if (!shown) {
        hide();
        return;
    }
    // Raising and activating brings the window to the front when it was already shown behind
    // others.
    show();
    raise();
    activateWindow();
}

void MainWindow::addDocument(Document* document) {
    // The view and the sub-window are made for a newly opened document, and the sub-window is
    // recorded in mWindows so that removeDocument and updateTitles can find it.
    auto* view = new DrawingView(*document);
    auto* sub = new DrawingSubWindow(*this, mHost, *document);
    sub->setWidget(view);
    mArea->addSubWindow(sub);
    mWindows.insert(document, sub);
    // A view's status and fit notes reach the labels only while it is the current view, so a
    // drawing in the background cannot overwrite them.
    connect(view, &DrawingView::statusChanged, this, [this, view](const QString& text) {
        if (currentView() == view) {
            mStatus->setText(text);
        }
    });
    connect(view, &DrawingView::fitNoteChanged, this, [this, view](const QString& note) {
        if (currentView() == view) {
            mFitStatus->setText(note);
        }
    });
    // A change may flip the modified mark or the name, so every title is recomputed.
    connect(document, &Document::changed, this, &MainWindow::updateTitles);
    // A drawing saved under a new name is found under that one next time.
    connect(document, &Document::changed, this,
            [this, document, path = document->path()]() mutable {
                // path is captured by value in a mutable lambda, so it holds the last path seen.
                // For example, after Save As from a.dxf to b.dxf, the next change sees b.dxf
                // differ, records it as recent and keeps it.
                if (document->path() != path) {
                    path = document->path();
                    RecentFiles::add(path);
                    fillRecentMenu();
                }
            });
    // Shown maximised; updateTitles then gives it its name.
    sub->showMaximized();
    updateTitles();
    RecentFiles::add(document->path());
    fillRecentMenu();
}

void MainWindow::fillRecentMenu() {
    // The menu is rebuilt from scratch, numbering entries from 1 as mnemonics. The third file
    // shows as "&3 part.dxf", with the full path as its tooltip and status tip.
    mRecent->clear();
    const QStringList files = RecentFiles::list();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& path = files[i];
        QAction* item =
            mRecent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()),
                               this, [this, path] {
                                   // A file that no longer exists is dropped from the list before
                                   // the open is tried. The failure box still appears, but the
                                   // entry does not return, because only a successful open adds it
                                   // again.
                                   if (!QFileInfo::exists(path)) {
                                       RecentFiles::remove(path);
                                   }
                                   openWithMessage(path);
                               });
        item->setToolTip(path);
        item->setStatusTip(path);
        item->setData(path);
    }
    mRecent->addSeparator();
    // Clear List only empties the stored list; the menu shows that the next time aboutToShow
    // refills it.
    mRecent->addAction(tr("&Clear List"), this, [] { RecentFiles::clear(); })
        ->setEnabled(!files.isEmpty());
    // With nothing to list, the whole submenu is disabled.
    mRecent->setEnabled(!files.isEmpty());
}

void MainWindow::removeDocument(Document* document) {
    // The host is about to close this document. Its entry leaves mWindows and its signals to this
    // window are cut first, so updateTitles and the recent-path watcher no longer touch it.
    QMdiSubWindow* sub = mWindows.take(document);
    disconnect(document, nullptr, this, nullptr);
    if (sub) {
        // The static_cast holds because addDocument puts only DrawingSubWindow objects into
        // mWindows.
        static_cast<DrawingSubWindow*>(sub)->release();
    }
}

void MainWindow::updateTitles() {
    for (auto it = mWindows.cbegin(); it != mWindows.cend(); ++it) {
        // A modified drawing gets a trailing "*": a drawing named "plan" shows as "plan*".
        it.value()->setWindowTitle(it.key()->name() + (it.key()->isModified() ? "*" : ""));
    }
}

DrawingView* MainWindow::currentView() const {
    // The active drawing's view, also while another program has the focus
    // (the area then has no active sub-window).
    QMdiSubWindow* sub = mWindows.value(mHost.documents().active());
    if (!sub) {
        // Falls back to the area's current sub-window when the active document has none in
        // mWindows.
        sub = mArea->currentSubWindow();
    }
    return sub ? qobject_cast<DrawingView*>(sub->widget()) : nullptr;
}

void MainWindow::openWithMessage(const QString& path) {
    try {
        const Document* document = mHost.open(path);
        // Already open, it is only brought forward: it still counts as opened now.
        RecentFiles::add(document->path());
        fillRecentMenu();
    } catch (const cad::LoadError& e) {
        const QString where =
            e.line() > 0 ? tr("Line %1: %2").arg(e.line()).arg(e.message()) : e.message();
        QMessageBox::critical(this, tr("Open drawing"),
                              tr("%1 cannot be read.\n%2").arg(e.file(), where));
    }
}

void MainWindow::chooseAndOpen() {
    const QString path = QFileDialog::getOpenFileName(this, tr("Open drawing"), QString(),
                                                      tr("Drawings (*.dxf *.DXF);;All files (*)"));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty()) {
        openWithMessage(path);
    }
}

bool MainWindow::save(Document& document) {
    // Returns true when the drawing was written. A file changed on disk since it was opened is
    // turned into a question for the user; any other save error shows a box and returns false.
    try {
        document.save();
        return true;
    } catch (const cad::SaveError& e) {
        if (e.reason() == cad::SaveError::Reason::ChangedOnDisk) {
            return resolveChangedOnDisk(document);
        }
        QMessageBox::critical(this, tr("Save drawing"), QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool MainWindow::resolveChangedOnDisk(Document& document) {
    QMessageBox box(QMessageBox::Warning, tr("Save drawing"),
                    tr("%1 was changed on disk by another program since it was opened.\n"
                       "Overwrite it with this version, or reload it and drop the changes made "
                       "here?")
                        .arg(document.path()),
                    QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("changedOnDiskBox"));
    QPushButton* overwrite = box.addButton(tr("&Overwrite"), QMessageBox::DestructiveRole);
    QPushButton* reload = box.addButton(tr("&Reload"), QMessageBox::AcceptRole);
    // Cancel is the default, so pressing Enter leaves both the file and the drawing as they are.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Overwrite writes regardless of the changed file, and Reload drops the changes made here;
    // either way nothing stays unsaved, hence true. Cancel, closing the box or a failure of either
    // step falls through to false.
    try {
        if (box.clickedButton() == overwrite) {
            document.save(cad::Drawing::IfChangedOnDisk::Overwrite);
            return true;
        }
        if (box.clickedButton() == reload) {
            document.reload();
            return true;
        }
    } catch (const cad::SaveError& e) {
        QMessageBox::critical(this, tr("Save drawing"), QString::fromLocal8Bit(e.what()));
    } catch (const cad::LoadError& e) {
        QMessageBox::critical(this, tr("Reload drawing"), QString::fromLocal8Bit(e.what()));
    }
    return false;
}

bool MainWindow::saveAs(Document& document) {
    // The dialog starts at the drawing's current path; an empty result means it was cancelled and
    // nothing is written.
    const QString path = QFileDialog::getSaveFileName(this, tr("Save drawing as"), document.path(),
                                                      tr("Drawings (*.dxf)"));
    if (path.isEmpty()) {
        return false;
    }
    try {
        document.saveAs(path);
        return true;
    } catch (const cad::SaveError& e) {
        QMessageBox::critical(this, tr("Save drawing"), QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool MainWindow::confirmClose(Document& document) {
    // Loops while the drawing stays modified. When Save fails, or the changed-on-disk box is
    // cancelled, the question comes back instead of closing with the changes lost. Discard returns
    // true without saving, and an unmodified drawing returns true at once.
    while (document.isModified()) {
        const auto answer = QMessageBox::question(
            this, tr("Close drawing"), tr("Save the changes to %1?").arg(document.name()),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        if (answer == QMessageBox::Cancel) {
            return false;
        }
        if (answer == QMessageBox::Discard || save(document)) {
            return true;
        }
    }
    return true;
}

void MainWindow::offerToSave(Document& document) {
    // The same loop without Cancel: any answer but Save ends it, as does a successful save, while
    // a failed save asks again.
    while (document.isModified()) {
        const auto answer = QMessageBox::question(
            this, tr("Close drawing"),
            tr("%1 is closing with unsaved changes. Save them?").arg(document.name()),
            QMessageBox::Save | QMessageBox::Discard, QMessageBox::Save);
        if (answer != QMessageBox::Save || save(document)) {
            return;
        }
    }
}

void MainWindow::setPreset(ViewCamera::Preset preset) {
    if (DrawingView* view = currentView()) {
        view->setPreset(preset);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Every drawing is asked about before any is discarded, so a Cancel on the third drawing
    // leaves all of them open.
    for (Document* document : mHost.documents().all()) {
        if (!confirmClose(*document)) {
            event->ignore();
            return;
        }
    }
    // Only once all may close are they discarded; each then leaves mWindows through
    // removeDocument.
    for (Document* document : mHost.documents().all()) {
        mHost.discard(document);
    }
    event->ignore();  // the host ends the program once the bus name is released
    mHost.quit();
}

}  // namespace cadhost
