#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "CadBusContract.h"
#include "ExtentsCommand.h"
#include "Host.h"
#include "Options.h"
#include "PluralForms.h"
#include "RuntimeDir.h"
#include "TerminationSignals.h"
#include "ui/MainWindow.h"

namespace {

const QString kService = QString::fromLatin1(cadbus::kService);

void printError(const QString& text) {
    std::fprintf(stderr, "cadhost: %s\n", text.toLocal8Bit().constData());
}

// Hands the files to the host that owns the name already; 0 when it took them.
int handOver(QDBusConnection& bus, const QStringList& files) {
    auto callHost = [&bus](const char* method, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kService, QString::fromLatin1(cadbus::paths::kApplication),
            QString::fromLatin1(cadbus::interfaces::kApplication), QString::fromLatin1(method));
        call.setAutoStartService(false);
        call.setArguments(arguments);
        return bus.call(call, QDBus::Block, 120000);
    };
    int result = 0;
    for (const QString& file : files) {
        const QDBusMessage reply =
            callHost(cadbus::members::kOpen, {QFileInfo(file).absoluteFilePath()});
        if (reply.type() == QDBusMessage::ErrorMessage) {
            printError(reply.errorMessage());
            result = 1;
        }
    }
    const QDBusMessage shown = callHost(cadbus::members::kVisible, {true});
    if (shown.type() == QDBusMessage::ErrorMessage) {
        printError(shown.errorMessage());
        result = 1;
    }
    return result;
}

bool nameIsOwned(QDBusConnection& bus) {
    return bus.interface() && bus.interface()->isServiceRegistered(kService).value();
}

}  // namespace

#ifdef CADHOST_TEST_HOOKS
#include "TestHooks.h"
#endif

int main(int argc, char** argv) {
#ifdef CADHOST_TEST_HOOKS
    cadhost::test::installTestHooks();
#endif
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const cadhost::Options options = cadhost::Options::parse(arguments);
    if (!options.error.isEmpty()) {
        printError(options.error);
        std::fputs(cadhost::Options::usage().toLocal8Bit().constData(), stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(cadhost::Options::usage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!options.extentsFile.isEmpty()) {
        return cad::runExtentsCommand(options.extentsFile, stdout, stderr);
    }

    session::ensureRuntimeDir();
    // Headless needs no display at all, so it does without the widget classes.
    std::unique_ptr<QCoreApplication> app = options.withWindow
                                                ? std::make_unique<QApplication>(argc, argv)
                                                : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cadhost"));
    plurals::installPluralForms();

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        printError(QStringLiteral("cannot reach the session bus: %1")
                       .arg(bus.lastError().message().isEmpty()
                                ? QStringLiteral("DBUS_SESSION_BUS_ADDRESS is not set")
                                : bus.lastError().message()));
        return 1;
    }
    if (nameIsOwned(bus)) {
        return handOver(bus, options.files);
    }

    cadhost::Host host(options.withWindow);
    // A signal to end takes the same way out as Quit, so that nothing is left behind.
    cadhost::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &cadhost::TerminationSignals::received, &host,
                     [&host] { host.quit(); });
    for (const QString& file : options.files) {
        if (host.window()) {
            host.window()->openWithMessage(file);
            continue;
        }
        try {
            (void)host.open(file);
        } catch (const cad::LoadError& e) {
            printError(QString::fromLocal8Bit(e.what()));
            return 1;
        }
    }
    const QString published = host.publish(bus);
    if (!published.isEmpty()) {
        // Another host took the name meanwhile: it gets the files.
        if (nameIsOwned(bus)) {
            return handOver(bus, options.files);
        }
        printError(published);
        return 1;
    }
    if (host.window()) {
        host.window()->setShown(true);
    }
    return app->exec();
}
