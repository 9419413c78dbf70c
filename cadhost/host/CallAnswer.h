#pragma once

#include <QString>
#include <QVariantList>
#include <exception>
#include <functional>

#include "BusError.h"

namespace cadhost {

// The answer of one call exactly as a client on the bus would get it: the
// error name and message (both empty on success) and the out values.
struct CallAnswer {
    QString errorName;
    QString errorMessage;
    QVariantList values;
};

// Answers one call made to the host: object path, interface, member, the
// signature of the arguments and the arguments as they arrive from the bus.
using AnswerCall =
    std::function<CallAnswer(const QString& path, const QString& interface, const QString& member,
                             const QString& signature, const QVariantList& arguments)>;

// What `work` gives as the answer of a call: its values, its BusError, or
// any other failure of the engine as AutoCAD.Error.Failed, so that a failure
// reaches the caller and never ends the host.
template <typename Work>
[[nodiscard]] CallAnswer answerOf(Work&& work) {
    try {
        return {{}, {}, work()};
    } catch (const BusError& e) {
        return {e.name(), e.message(), {}};
    } catch (const std::exception& e) {
        return {QString::fromLatin1(errors::kFailed), QString::fromLocal8Bit(e.what()), {}};
    }
}

}  // namespace cadhost
