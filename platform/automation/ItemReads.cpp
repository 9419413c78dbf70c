#include "ItemReads.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QXmlStreamReader>

#include "BusValues.h"
#include "CadBusContract.h"
#include "ObjectKinds.h"

namespace automation {

namespace {

// A read as it travels: (member, arguments as variants).
struct WireRead {
    QString member;
    QVariantList arguments;
};

QDBusArgument& operator<<(QDBusArgument& out, const WireRead& read) {
    out.beginStructure();
    out << read.member;
    out.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const QVariant& argument : read.arguments) {
        out << QDBusVariant(toBus(argument));
    }
    out.endArray();
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, WireRead&) {
    return in;  // only ever sent
}

void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<WireRead>();
        qDBusRegisterMetaType<QList<WireRead>>();
        return true;
    }();
    (void)registered;
}

[[noreturn]] void malformed() {
    throw Error(QStringLiteral("org.freedesktop.DBus.Error.InvalidSignature"),
                QStringLiteral("The answer of \"%1\" cannot be read")
                    .arg(QLatin1String(cadbus::members::kReadItems)));
}

// (error name, error message) as an Error, or nothing for success.
std::optional<Error> errorOf(const QDBusArgument& in) {
    QString name;
    QString message;
    in >> name >> message;
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return Error(name, message);
}

// One read's (error name, error message, out values), the values made plain
// as a single call's reply values are.
PendingResult readAnswer(const QDBusArgument& in, const Object& entity) {
    in.beginStructure();
    std::optional<Error> error = errorOf(in);
    QVariantList values;
    in.beginArray();
    while (!in.atEnd()) {
        QDBusVariant value;
        in >> value;
        values.append(fromBus(value.variant(), entity));
    }
    in.endArray();
    in.endStructure();
    return error ? PendingResult(*error) : PendingResult(std::move(values));
}

}  // namespace

QDBusMessage batchReply(const QDBusPendingCall& pending, const Object& modelSpace) {
    QDBusPendingCall call = pending;
    call.waitForFinished();
    QDBusMessage reply = call.reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
        throw Error(reply.errorName(), reply.errorMessage());
    }
    if (reply.type() != QDBusMessage::ReplyMessage) {
        throw Error(QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                    QStringLiteral("No answer from \"%1\" at %2")
                        .arg(modelSpace.service(), modelSpace.path()));
    }
    return reply;
}

std::vector<ItemAnswers> PendingItems::answers() const {
    const QDBusMessage reply = batchReply(mCall, mModelSpace);
    if (reply.signature() != QLatin1String("a(ssoa(ssav))")) {
        malformed();
    }
    const auto in = reply.arguments().value(0).value<QDBusArgument>();
    std::vector<ItemAnswers> answers;
    answers.reserve(static_cast<std::size_t>(mCount));
    // The entities as single Item calls would give them: on the model space's
    // connection and service, through the interface of their kind, which is
    // the same for all.
    QString entityInterface;
    in.beginArray();
    while (!in.atEnd()) {
        in.beginStructure();
        std::optional<Error> error = errorOf(in);
        QDBusObjectPath path;
        in >> path;
        if (!error && entityInterface.isEmpty()) {
            entityInterface = interfaceForPath(path.path());
        }
        const Object entity(mModelSpace.connection(), mModelSpace.service(), path.path(),
                            error ? QString() : entityInterface);
        ItemAnswers item{error ? PendingResult(*error)
                               : PendingResult(QVariantList{QVariant::fromValue(entity)}),
                         {}};
        in.beginArray();
        while (!in.atEnd()) {
            item.reads.push_back(readAnswer(in, entity));
        }
        in.endArray();
        in.endStructure();
        answers.push_back(std::move(item));
    }
    in.endArray();
    if (static_cast<qsizetype>(answers.size()) != mCount) {
        malformed();
    }
    return answers;
}

PendingItems readItemsAsync(const Object& modelSpace, const QList<int>& indices,
                            const std::vector<EntityRead>& reads) {
    if (modelSpace.isNull()) {
        throw Error(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                    QStringLiteral("\"%1\" was called on an empty object reference")
                        .arg(QLatin1String(cadbus::members::kReadItems)));
    }
    registerTypes();
    QList<WireRead> wire;
    wire.reserve(static_cast<qsizetype>(reads.size()));
    for (const EntityRead& read : reads) {
        wire.append(WireRead{read.member, read.arguments});
    }
    const QVariantList arguments{QVariant::fromValue(indices), QVariant::fromValue(wire)};
    QDBusMessage message = QDBusMessage::createMethodCall(
        modelSpace.service(), modelSpace.path(), modelSpace.interface(),
        QLatin1String(cadbus::members::kReadItems));
    // Never starts a program: the host must be running.
    message.setAutoStartService(false);
    message.setArguments(arguments);
    return PendingItems(modelSpace, modelSpace.connection().asyncCall(message), indices.size());
}

bool offersItemReads(const Object& modelSpace) {
    return offersModelSpaceMember(modelSpace, cadbus::members::kReadItems);
}

bool offersModelSpaceMember(const Object& modelSpace, const char* member) {
    if (modelSpace.isNull()) {
        return false;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        modelSpace.service(), modelSpace.path(),
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    message.setAutoStartService(false);
    const QDBusMessage reply = modelSpace.connection().call(message);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return false;
    }
    QXmlStreamReader xml(reply.arguments().value(0).toString());
    bool inModelSpace = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("interface")) {
            inModelSpace = xml.attributes().value(QLatin1String("name")) ==
                           QLatin1String(cadbus::interfaces::kModelSpace);
        } else if (xml.isEndElement() && xml.name() == QLatin1String("interface")) {
            inModelSpace = false;
        } else if (inModelSpace && xml.isStartElement() && xml.name() == QLatin1String("method") &&
                   xml.attributes().value(QLatin1String("name")) == QLatin1String(member)) {
            return true;
        }
    }
    return false;
}

bool offersNoBatch(const Error& error) {
    return error.name().endsWith(QLatin1String(".UnknownMethod"));
}

}  // namespace automation
