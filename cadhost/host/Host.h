#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <memory>

#include "AutomationServer.h"
#include "Documents.h"
#include "HostActions.h"

namespace cadhost {

class MainWindow;
class PeerServer;

// The running drawing host: its drawings, the automation objects on the bus,
// and (unless headless) the main window. Headless it never asks anything: a
// drawing closed or a host quit by a script drops unsaved changes.
class Host : public QObject, public HostActions {
    Q_OBJECT
public:
    explicit Host(bool withWindow);
    ~Host() override;

    [[nodiscard]] Documents& documents() { return mDocuments; }
    [[nodiscard]] bool hasWindow() const { return mWithWindow; }
    [[nodiscard]] MainWindow* window() const { return mWindow; }

    // Puts the objects on the connection and takes the name AutoCAD.Application;
    // an error text when the name is owned already or the bus refuses.
    [[nodiscard]] QString publish(QDBusConnection connection);

    void setVisible(bool visible) override;
    Document* open(const QString& path) override;
    void close(Document* document) override;
    void quit() override;
    QString peerAddress() override;

    // Closes a drawing now; the window has asked about unsaved changes already.
    void discard(Document* document);

private:
    void finish();
    // Ends the host once its bus has gone: nobody could reach it any more.
    void watchBus();

    bool mWithWindow;
    bool mVisible = false;
    bool mQuitting = false;
    Documents mDocuments;
    AutomationServer mServer;
    std::unique_ptr<PeerServer> mPeer;
    QDBusConnection mBus{QString()};
    bool mOwnsName = false;
    QPointer<MainWindow> mWindow;
};

}  // namespace cadhost
