#pragma once

#include <QString>
#include <stdexcept>

namespace cad {

// A drawing that cannot be read: what() says "FILE:LINE: message", or
// "FILE: message" when no line applies (line 0: the file as a whole, or a
// binary file, whose message names the byte offset instead).
class LoadError : public std::runtime_error {
public:
    LoadError(const QString& file, long long line, const QString& message)
        : std::runtime_error(
              (line > 0 ? QStringLiteral("%1:%2: %3").arg(file, QString::number(line), message)
                        : QStringLiteral("%1: %2").arg(file, message))
                  .toStdString()),
          mFile(file),
          mLine(line),
          mMessage(message) {}

    [[nodiscard]] const QString& file() const { return mFile; }
    [[nodiscard]] long long line() const { return mLine; }
    [[nodiscard]] const QString& message() const { return mMessage; }

private:
    QString mFile;
    long long mLine;
    QString mMessage;
};

// A drawing that could not be written; what() names the file and the cause.
class SaveError : public std::runtime_error {
public:
    enum class Reason {
        Failed,
        // Another program wrote the file after it was read; saving would
        // replace that program's version.
        ChangedOnDisk,
    };

    explicit SaveError(const QString& message, Reason reason = Reason::Failed)
        : std::runtime_error(message.toStdString()), mReason(reason) {}

    [[nodiscard]] Reason reason() const { return mReason; }

private:
    Reason mReason;
};

}  // namespace cad
