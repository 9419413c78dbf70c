#pragma once

#include <QApplication>

#include <exception>

// The application object: title "Detalex", and the standard error box for
// every exception that an event handler lets escape.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Caption "Detalex", stop icon, OK, the error's text with a full stop
    // added when its last character sorts after ".".
    static void showException(const std::exception& error);
    static void showException(const QString& text);
    [[nodiscard]] static QString errorBoxText(const QString& text);
};

// Runs a step of start-up or of a handler, showing what it throws in the
// standard error box instead of letting it end the program.
template <typename F>
bool runReportingErrors(F&& step) {
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        Application::showException(error);
        return false;
    }
}
