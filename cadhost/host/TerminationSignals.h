#pragma once

#include <QObject>

class QSocketNotifier;

namespace cadhost {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal, so that the program ends
// through its event loop and its clean-up runs (the socket folder of the
// direct connection is removed) instead of dying where it stands.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    QSocketNotifier* mNotifier = nullptr;
};

}  // namespace cadhost
