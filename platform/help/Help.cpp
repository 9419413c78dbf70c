#include "Help.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

#include <algorithm>

#include "HelpWindow.h"
#include "Placement.h"

namespace help {

namespace {

struct State {
    QString file;
    QString folder;
    QPointer<HelpWindow> window;
    bool placed = false;  // shown before: keep where the user put it
};

State& state() {
    static State s;
    return s;
}

// A shown window of the program, other than the help window, that floats
// above other programs (the main window), or null.
QWidget* floatingWindow(const HelpWindow* window) {
    const auto widgets = QApplication::topLevelWidgets();
    const auto it = std::find_if(widgets.begin(), widgets.end(), [window](const QWidget* widget) {
        return widget != window && widget->isVisible() &&
               widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
    return it == widgets.end() ? nullptr : *it;
}

// The window that asked for help: the modal dialog that runs, or else the
// program's active window. A help window that was just closed can still be
// the active one; the floating main window asks then.
QWidget* requester(const HelpWindow* window) {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active != window && active->isVisible()) {
        return active;
    }
    return floatingWindow(window);
}

// The help window opens in front of the window that asked for it: it belongs
// to that window, which window managers keep it above, and floats as high as
// the program's own windows do. Belonging to a modal dialog also lets it take
// clicks while the dialog runs, as the help viewer of a desktop does: a window
// is not blocked by a modal window that it belongs to.
void bringInFront(HelpWindow* window, QWidget* owner) {
    const bool onTop = floatingWindow(window) != nullptr;
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    }
    window->winId();
    QWindow* ownerHandle = nullptr;
    if (owner != nullptr) {
        owner->winId();
        ownerHandle = owner->windowHandle();
    }
    if (QWindow* handle = window->windowHandle()) {
        handle->setTransientParent(ownerHandle);
    }
}

void show(const QString& anchor) {
    emit requests().requested(anchor);
    const QString path = helpFilePath();
    State& s = state();
    if (s.window.isNull()) {
        s.window = new HelpWindow();
        s.placed = false;
        s.window->setAttribute(Qt::WA_QuitOnClose, false);
        // The window belongs to no other window, so it goes when the program does.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, s.window,
                         [] { delete state().window.data(); });
    }
    if (!s.window->load(path)) {
        QMessageBox::warning(
            QApplication::activeWindow(), QStringLiteral("Detalex Help"),
            QStringLiteral("Cannot open the help file %1.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (!anchor.isEmpty() && s.window->hasAnchor(anchor)) {
        s.window->jumpTo(anchor);
    }
    QWidget* owner = requester(s.window);
    bringInFront(s.window, owner);
    if (!s.window->isVisible()) {
        placeOnScreen(s.window, owner, !s.placed);
        s.placed = true;
    }
    s.window->show();
    s.window->raise();
    s.window->activateWindow();
    if (!anchor.isEmpty() && !s.window->hasAnchor(anchor)) {
        QMessageBox::information(s.window, QStringLiteral("Detalex Help"),
                                 QStringLiteral("The help file %1 has no topic \"%2\".")
                                     .arg(QDir::toNativeSeparators(path), anchor));
    }
}

}  // namespace

void setHelpFile(const QString& name) {
    state().file = name;
}

QString helpFile() {
    return state().file;
}

void setHelpFolder(const QString& folder) {
    state().folder = folder;
}

QString helpFilePath() {
    const QString folder =
        state().folder.isEmpty() ? QCoreApplication::applicationDirPath() : state().folder;
    return QDir(folder).absoluteFilePath(state().file);
}

QString contextAnchor(int context) {
    return QStringLiteral("context-%1").arg(context);
}

void showContents() {
    show(QString());
}

void showContext(int context) {
    show(contextAnchor(context));
}

void showTopic(const QString& topicId) {
    show(topicId);
}

HelpRequests& requests() {
    static HelpRequests instance;
    return instance;
}

HelpWindow* window() {
    return state().window;
}

}  // namespace help
