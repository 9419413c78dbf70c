#include "AutomationServer.h"

#include <QDBusMessage>

#include "BusError.h"
#include "CadBusContract.h"
#include "Documents.h"
#include "HostActions.h"
#include "MethodTable.h"

namespace cadhost {

namespace {

using K = BusPath::Kind;

// Splits a signature into its complete types ("anav" -> "an", "av";
// "aia(sav)" -> "ai", "a(sav)").
QStringList splitSignature(const QString& signature) {
    QStringList parts;
    QString current;
    int depth = 0;
    for (QChar c : signature) {
        current += c;
        if (c == u'(' || c == u'{') {
            ++depth;
        } else if (c == u')' || c == u'}') {
            --depth;
        }
        if (c != u'a' && depth == 0) {
            parts.append(current);
            current.clear();
        }
    }
    return parts;
}

QString argumentXml(const char* signature, const char* names, const char* direction) {
    const QStringList types = splitSignature(QLatin1String(signature));
    const QStringList labels = QString::fromLatin1(names).split(u' ', Qt::SkipEmptyParts);
    QString xml;
    for (qsizetype i = 0; i < types.size(); ++i) {
        xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"%3\"/>\n")
                   .arg(labels.value(i, QStringLiteral("arg%1").arg(i)), types[i],
                        QLatin1String(direction));
    }
    return xml;
}

cad::Entity& entityOf(Document& document, const QString& handle) {
    if (cad::Entity* entity = document.drawing().entity(handle)) {
        return *entity;
    }
    if (cad::Entity* entity = document.drawing().definitionEntity(handle)) {
        return *entity;
    }
    if (document.wasErased(handle)) {
        throw BusError(
            errors::kEntityErased,
            QStringLiteral("the entity %1 of %2 was erased").arg(handle, document.name()));
    }
    throw BusError(errors::kNoSuchObject,
                   QStringLiteral("%1 has no entity with handle %2").arg(document.name(), handle));
}

}  // namespace

AutomationServer::AutomationServer(Documents& documents, HostActions& actions, QObject* parent)
    : QDBusVirtualObject(parent),
      mDocuments(documents),
      mActions(actions),
      mAnswer([this](const QString& path, const QString& interface, const QString& member,
                     const QString& signature, const QVariantList& arguments) {
          return answer(path, interface, member, signature, arguments);
      }) {}

bool AutomationServer::registerOn(QDBusConnection& connection) {
    return connection.registerVirtualObject(BusPath::applicationPath(), this,
                                            QDBusConnection::SingleNode) &&
           connection.registerVirtualObject(QString::fromLatin1(cadbus::paths::kDocumentRoot), this,
                                            QDBusConnection::SubPath);
}

void AutomationServer::unregisterFrom(QDBusConnection& connection) {
    connection.unregisterObject(BusPath::applicationPath());
    connection.unregisterObject(QString::fromLatin1(cadbus::paths::kDocumentRoot),
                                QDBusConnection::UnregisterTree);
}

bool AutomationServer::handleMessage(const QDBusMessage& message,
                                     const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage ||
        message.interface().startsWith(QLatin1String("org.freedesktop.DBus."))) {
        return false;  // introspection and properties are answered by QtDBus
    }
    const CallAnswer result = answer(message.path(), message.interface(), message.member(),
                                     message.signature(), message.arguments());
    connection.send(result.errorName.isEmpty()
                        ? message.createReply(result.values)
                        : message.createErrorReply(result.errorName, result.errorMessage));
    return true;
}

CallAnswer AutomationServer::answer(const QString& objectPath, const QString& interface,
                                    const QString& member, const QString& signature,
                                    const QVariantList& arguments) {
    return answerOf([&] {
        const std::optional<BusPath> target = BusPath::parse(objectPath);
        if (!target) {
            throw BusError(errors::kNoSuchObject,
                           QStringLiteral("there is no object at %1").arg(objectPath));
        }
        return call(*target, {objectPath, interface, member, signature, arguments});
    });
}

QVariantList AutomationServer::call(const BusPath& target, const Request& request) {
    const QString interface = BusPath::interfaceOf(target.kind);
    if (!request.interface.isEmpty() && request.interface != interface) {
        throw BusError(errors::kUnknownInterface,
                       QStringLiteral("%1 answers %2, not %3")
                           .arg(request.path, interface, request.interface));
    }
    const Method* method = findMethod(target.kind, request.member);
    if (!method) {
        throw BusError(errors::kUnknownMethod,
                       QStringLiteral("%1 has no method %2").arg(interface, request.member));
    }
    if (request.signature != QLatin1String(method->in)) {
        throw BusError(errors::kInvalidArgument,
                       QStringLiteral("%1 takes arguments (%2), not (%3)")
                           .arg(request.member, QLatin1String(method->in), request.signature));
    }
    MethodCall call{request.arguments, mDocuments, mActions, mAnswer};
    if (target.kind != K::Application) {
        call.document = &documentAt(target.document);
    }
    if (target.kind == K::Entity) {
        call.entity = &entityOf(*call.document, target.handle);
    }
    return method->handler(call);
}

Document& AutomationServer::documentAt(int id) const {
    if (Document* document = mDocuments.find(id)) {
        return *document;
    }
    const QString closed = mDocuments.closedName(id);
    if (!closed.isEmpty()) {
        throw BusError(
            errors::kDocumentClosed,
            QStringLiteral("the drawing %1 (document %2) was closed").arg(closed).arg(id));
    }
    throw BusError(errors::kNoSuchObject, QStringLiteral("there is no document %1").arg(id));
}

QString AutomationServer::introspect(const QString& objectPath) const {
    const std::optional<BusPath> target = BusPath::parse(objectPath);
    if (!target) {
        // /Document itself: list the open drawings as children.
        QString children;
        if (objectPath == QLatin1String(cadbus::paths::kDocumentRoot)) {
            for (const Document* document : mDocuments.all()) {
                children += QStringLiteral("  <node name=\"%1\"/>\n").arg(document->id());
            }
        }
        return children;
    }
    QString xml =
        QStringLiteral("  <interface name=\"%1\">\n").arg(BusPath::interfaceOf(target->kind));
    for (const Method& m : methods()) {
        if (m.kind == target->kind && isOffered(m)) {
            xml += QStringLiteral("    <method name=\"%1\">\n").arg(QLatin1String(m.name));
            xml += argumentXml(m.in, m.inNames, "in");
            xml += argumentXml(m.out, m.outNames, "out");
            xml += QStringLiteral("    </method>\n");
        }
    }
    xml += QStringLiteral("  </interface>\n");
    if (target->kind == K::Document) {
        xml += QStringLiteral("  <node name=\"%1\"/>\n")
                   .arg(QLatin1String(cadbus::paths::kModelSpace));
    }
    return xml;
}

}  // namespace cadhost
