#include "Application.h"

#include <QMessageBox>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Detalex"));
    setApplicationDisplayName(QStringLiteral("Detalex"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showException(error);
    }
    return true;
}

QString Application::errorBoxText(const QString& text) {
    if (!text.isEmpty() && text.back() > QLatin1Char('.')) {
        return text + QLatin1Char('.');
    }
    return text;
}

void Application::showException(const std::exception& error) {
    showException(QString::fromUtf8(error.what()));
}

void Application::showException(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Detalex"), errorBoxText(text),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}
