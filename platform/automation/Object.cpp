#include "Object.h"

#include <QDBusMessage>
#include <QDBusPendingReply>

#include "BusValues.h"

namespace automation {

Object::Object(QDBusConnection connection, QString service, QString path, QString interface)
    : mConnection(std::move(connection)),
      mService(std::move(service)),
      mPath(std::move(path)),
      mInterface(std::move(interface)) {}

Object Object::as(const QString& interface) const {
    return Object(mConnection, mService, mPath, interface);
}

QDBusMessage Object::message(const QString& member, const QVariantList& arguments) const {
    if (isNull()) {
        throw Error(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                    QStringLiteral("\"%1\" was called on an empty object reference").arg(member));
    }
    QDBusMessage message = QDBusMessage::createMethodCall(mService, mPath, mInterface, member);
    // A reference never starts a program: the one it talks to must be running.
    message.setAutoStartService(false);
    QVariantList busArguments;
    busArguments.reserve(arguments.size());
    for (const QVariant& argument : arguments) {
        busArguments << toBus(argument);
    }
    message.setArguments(busArguments);
    return message;
}

QVariantList Object::results(const QDBusMessage& reply) const {
    if (reply.type() == QDBusMessage::ErrorMessage) {
        throw Error(reply.errorName(), reply.errorMessage());
    }
    if (reply.type() != QDBusMessage::ReplyMessage) {
        throw Error(QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                    QStringLiteral("No answer from \"%1\" at %2").arg(mService, mPath));
    }
    QVariantList values;
    for (const QVariant& value : reply.arguments()) {
        values << fromBus(value, *this);
    }
    return values;
}

QVariantList Object::callValues(const QString& member, const QVariantList& arguments) const {
    return results(mConnection.call(message(member, arguments)));
}

QVariant Object::call(const QString& member, const QVariantList& arguments) const {
    const QVariantList values = callValues(member, arguments);
    return values.isEmpty() ? QVariant() : values.first();
}

Object Object::callObject(const QString& member, const QVariantList& arguments) const {
    return toObject(call(member, arguments), member);
}

PendingResult Object::callAsync(const QString& member, const QVariantList& arguments) const {
    return PendingResult(*this, mConnection.asyncCall(message(member, arguments)));
}

bool PendingResult::isFinished() const {
    const auto* waiting = std::get_if<std::shared_ptr<const Waiting>>(&mState);
    return !waiting || (*waiting)->call.isFinished();
}

bool PendingResult::failed() const {
    if (std::holds_alternative<std::shared_ptr<const Error>>(mState)) {
        return true;
    }
    const auto* waiting = std::get_if<std::shared_ptr<const Waiting>>(&mState);
    if (!waiting) {
        return false;
    }
    QDBusPendingCall call = (*waiting)->call;
    call.waitForFinished();
    return call.isError() || call.reply().type() != QDBusMessage::ReplyMessage;
}

QVariantList PendingResult::values() const {
    if (const auto* values = std::get_if<QVariantList>(&mState)) {
        return *values;
    }
    if (const auto* error = std::get_if<std::shared_ptr<const Error>>(&mState)) {
        throw **error;
    }
    const Waiting& waiting = *std::get<std::shared_ptr<const Waiting>>(mState);
    QDBusPendingCall call = waiting.call;
    call.waitForFinished();
    return waiting.target.results(call.reply());
}

QVariant PendingResult::value() const {
    const QVariantList all = values();
    return all.isEmpty() ? QVariant() : all.first();
}

Object PendingResult::object() const {
    return toObject(value(), QString());
}

Object toObject(const QVariant& value, const QString& member) {
    if (value.metaType() != QMetaType::fromType<Object>()) {
        throw Error(QStringLiteral("org.freedesktop.DBus.Error.InvalidSignature"),
                    QStringLiteral("\"%1\" gave no object reference").arg(member));
    }
    return value.value<Object>();
}

}  // namespace automation
