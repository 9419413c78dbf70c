#include "AutomationServer.h"

#include <QDBusObjectPath>
#include <QDir>
#include <QFileInfo>
#include <array>

#include "BusError.h"
#include "BusValues.h"
#include "Documents.h"
#include "HostActions.h"

namespace cadhost {

namespace {

struct Method {
    BusPath::Kind kind;
    const char* name;
    const char* in;   // D-Bus signature of the arguments
    const char* out;  // D-Bus signature of the reply
    const char* inNames;
    const char* outNames;
};

using K = BusPath::Kind;

// The contract, method by method; PeerAddress is the host's own addition.
constexpr std::array kMethods{
    Method{K::Application, "Visible", "b", "", "visible", ""},
    Method{K::Application, "ActiveDocument", "", "o", "", "document"},
    Method{K::Application, "Open", "s", "o", "path", "document"},
    Method{K::Application, "Quit", "", "", "", ""},
    Method{K::Application, "PeerAddress", "", "s", "", "address"},
    Method{K::Document, "ModelSpace", "", "o", "", "modelSpace"},
    Method{K::Document, "Name", "", "s", "", "name"},
    Method{K::Document, "Regen", "i", "", "viewports", ""},
    Method{K::Document, "Save", "", "", "", ""},
    Method{K::Document, "SaveAs", "s", "", "path", ""},
    Method{K::Document, "Close", "", "", "", ""},
    Method{K::ModelSpace, "Count", "", "i", "", "count"},
    Method{K::ModelSpace, "Item", "i", "o", "index", "entity"},
    Method{K::Entity, "GetBoundingBox", "", "adad", "", "lower upper"},
    Method{K::Entity, "GetPartBox", "", "adadad", "", "corner axes size"},
    Method{K::Entity, "Layer", "", "s", "", "layer"},
    Method{K::Entity, "Handle", "", "s", "", "handle"},
    Method{K::Entity, "GetXData", "s", "anav", "application", "codes values"},
    Method{K::Entity, "SetXData", "anav", "", "codes values", ""},
    Method{K::Entity, "Color", "i", "", "color", ""},
    Method{K::Entity, "GetColor", "", "i", "", "color"},
    Method{K::Entity, "Delete", "", "", "", ""},
};

const Method* findMethod(K kind, const QString& name) {
    for (const Method& m : kMethods) {
        if (m.kind == kind && name == QLatin1String(m.name)) {
            return &m;
        }
    }
    return nullptr;
}

// Splits a signature into its complete types ("anav" -> "an", "av").
QStringList splitSignature(const QString& signature) {
    QStringList parts;
    QString current;
    for (QChar c : signature) {
        current += c;
        if (c != u'a') {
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

QVariantList path(const QString& objectPath) {
    return {QVariant::fromValue(QDBusObjectPath(objectPath))};
}

}  // namespace

AutomationServer::AutomationServer(Documents& documents, HostActions& actions, QObject* parent)
    : QDBusVirtualObject(parent), mDocuments(documents), mActions(actions) {}

bool AutomationServer::registerOn(QDBusConnection& connection) {
    return connection.registerVirtualObject(BusPath::applicationPath(), this,
                                            QDBusConnection::SingleNode) &&
           connection.registerVirtualObject(QStringLiteral("/Document"), this,
                                            QDBusConnection::SubPath);
}

void AutomationServer::unregisterFrom(QDBusConnection& connection) {
    connection.unregisterObject(BusPath::applicationPath());
    connection.unregisterObject(QStringLiteral("/Document"), QDBusConnection::UnregisterTree);
}

bool AutomationServer::handleMessage(const QDBusMessage& message,
                                     const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage ||
        message.interface().startsWith(QLatin1String("org.freedesktop.DBus."))) {
        return false;  // introspection and properties are answered by QtDBus
    }
    QDBusMessage reply;
    try {
        const std::optional<BusPath> target = BusPath::parse(message.path());
        if (!target) {
            throw BusError(errors::kNoSuchObject,
                           QStringLiteral("there is no object at %1").arg(message.path()));
        }
        reply = message.createReply(call(*target, message));
    } catch (const BusError& e) {
        reply = message.createErrorReply(e.name(), e.message());
    } catch (const std::exception& e) {
        // An engine failure must reach the caller, never end the host.
        reply = message.createErrorReply(QStringLiteral("AutoCAD.Error.Failed"),
                                         QString::fromLocal8Bit(e.what()));
    }
    connection.send(reply);
    return true;
}

QVariantList AutomationServer::call(const BusPath& target, const QDBusMessage& message) {
    const QString interface = BusPath::interfaceOf(target.kind);
    if (!message.interface().isEmpty() && message.interface() != interface) {
        throw BusError(errors::kUnknownInterface,
                       QStringLiteral("%1 answers %2, not %3")
                           .arg(message.path(), interface, message.interface()));
    }
    const Method* method = findMethod(target.kind, message.member());
    if (!method) {
        throw BusError(errors::kUnknownMethod,
                       QStringLiteral("%1 has no method %2").arg(interface, message.member()));
    }
    if (message.signature() != QLatin1String(method->in)) {
        throw BusError(errors::kInvalidArgument,
                       QStringLiteral("%1 takes arguments (%2), not (%3)")
                           .arg(message.member(), QLatin1String(method->in), message.signature()));
    }
    switch (target.kind) {
        case K::Application:
            return callApplication(message.member(), message);
        case K::Document:
            return callDocument(documentAt(target.document), message.member(), message);
        case K::ModelSpace:
            return callModelSpace(documentAt(target.document), message.member(), message);
        case K::Entity:
            return callEntity(documentAt(target.document), target.handle, message.member(),
                              message);
    }
    return {};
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

QVariantList AutomationServer::callApplication(const QString& member, const QDBusMessage& message) {
    if (member == QLatin1String("Visible")) {
        mActions.setVisible(message.arguments().value(0).toBool());
        return {};
    }
    if (member == QLatin1String("ActiveDocument")) {
        Document* document = mDocuments.active();
        if (!document) {
            throw BusError(errors::kNoDocument, QStringLiteral("no drawing is open"));
        }
        return path(BusPath::documentPath(document->id()));
    }
    if (member == QLatin1String("Open")) {
        const QString file = message.arguments().value(0).toString();
        if (file.isEmpty()) {
            throw BusError(errors::kInvalidArgument, QStringLiteral("Open: no file name given"));
        }
        try {
            return path(BusPath::documentPath(mActions.open(file)->id()));
        } catch (const cad::LoadError& e) {
            throw BusError(errors::kLoadFailed, QString::fromLocal8Bit(e.what()));
        }
    }
    if (member == QLatin1String("Quit")) {
        mActions.quit();
        return {};
    }
    return {mActions.peerAddress()};
}

QVariantList AutomationServer::callDocument(Document& document, const QString& member,
                                            const QDBusMessage& message) {
    if (member == QLatin1String("ModelSpace")) {
        return path(BusPath::modelSpacePath(document.id()));
    }
    if (member == QLatin1String("Name")) {
        return {document.name()};
    }
    if (member == QLatin1String("Regen")) {
        const int which = message.arguments().value(0).toInt();
        if (which != 0 && which != 1) {
            throw BusError(errors::kInvalidArgument,
                           QStringLiteral("Regen: %1 is neither 0 (active viewport) nor 1 (all "
                                          "viewports)")
                               .arg(which));
        }
        document.regen();
        return {};
    }
    if (member == QLatin1String("Save") || member == QLatin1String("SaveAs")) {
        try {
            if (member == QLatin1String("Save")) {
                document.save();
            } else {
                const QString target = message.arguments().value(0).toString();
                if (target.isEmpty()) {
                    throw BusError(errors::kInvalidArgument,
                                   QStringLiteral("SaveAs: no file name given"));
                }
                // A bare name goes beside the drawing, as the caller cannot know
                // the host's working folder.
                const QDir folder = QFileInfo(document.path()).absoluteDir();
                document.saveAs(QDir::cleanPath(folder.absoluteFilePath(target)));
            }
        } catch (const cad::SaveError& e) {
            throw BusError(errors::kSaveFailed, QString::fromLocal8Bit(e.what()));
        }
        return {};
    }
    mActions.close(&document);
    return {};
}

QVariantList AutomationServer::callModelSpace(Document& document, const QString& member,
                                              const QDBusMessage& message) {
    if (member == QLatin1String("Count")) {
        return {document.drawing().count()};
    }
    const int index = message.arguments().value(0).toInt();
    const cad::Entity* entity = document.drawing().entityAt(index);
    if (!entity) {
        throw BusError(errors::kOutOfRange,
                       QStringLiteral("Item(%1): the model space of %2 holds %3 entities")
                           .arg(index)
                           .arg(document.name())
                           .arg(document.drawing().count()));
    }
    return path(BusPath::entityPath(document.id(), entity->handle()));
}

QVariantList AutomationServer::callEntity(Document& document, const QString& handle,
                                          const QString& member, const QDBusMessage& message) {
    cad::Entity* entity = document.drawing().entity(handle);
    if (!entity) {
        if (document.wasErased(handle)) {
            throw BusError(
                errors::kEntityErased,
                QStringLiteral("the entity %1 of %2 was erased").arg(handle, document.name()));
        }
        throw BusError(
            errors::kNoSuchObject,
            QStringLiteral("%1 has no entity with handle %2").arg(document.name(), handle));
    }
    if (member == QLatin1String("Layer")) {
        return {entity->layer()};
    }
    if (member == QLatin1String("Handle")) {
        return {entity->handle()};
    }
    if (member == QLatin1String("GetBoundingBox")) {
        const cad::Extents extents = entity->extents();
        if (!extents.has()) {
            throw BusError(errors::kNoExtents, QStringLiteral("the %1 %2 has no extents: %3")
                                                   .arg(entity->type(), handle, extents.reason));
        }
        return boxReply(*extents.box);
    }
    if (member == QLatin1String("GetPartBox")) {
        const cad::PartExtents part = entity->partBox();
        if (!part.has()) {
            throw BusError(errors::kNoExtents, QStringLiteral("the %1 %2 has no extents: %3")
                                                   .arg(entity->type(), handle, part.reason));
        }
        return partBoxReply(*part.box);
    }
    if (member == QLatin1String("GetXData")) {
        const QString application = message.arguments().value(0).toString();
        return xdataReply(application, entity->xdata(application));
    }
    if (member == QLatin1String("SetXData")) {
        const XDataArguments arguments = readXDataArguments(message);
        const QString error = document.setXData(*entity, arguments.codes, arguments.values);
        if (!error.isEmpty()) {
            throw BusError(errors::kInvalidArgument, QStringLiteral("SetXData: %1").arg(error));
        }
        return {};
    }
    if (member == QLatin1String("Color")) {
        const QString error = document.setColor(*entity, message.arguments().value(0).toInt());
        if (!error.isEmpty()) {
            throw BusError(errors::kInvalidArgument, QStringLiteral("Color: %1").arg(error));
        }
        return {};
    }
    if (member == QLatin1String("GetColor")) {
        return {entity->color()};
    }
    document.erase(*entity);
    return {};
}

QString AutomationServer::introspect(const QString& objectPath) const {
    const std::optional<BusPath> target = BusPath::parse(objectPath);
    if (!target) {
        // /Document itself: list the open drawings as children.
        QString children;
        if (objectPath == QLatin1String("/Document")) {
            for (const Document* document : mDocuments.all()) {
                children += QStringLiteral("  <node name=\"%1\"/>\n").arg(document->id());
            }
        }
        return children;
    }
    QString xml =
        QStringLiteral("  <interface name=\"%1\">\n").arg(BusPath::interfaceOf(target->kind));
    for (const Method& m : kMethods) {
        if (m.kind == target->kind) {
            xml += QStringLiteral("    <method name=\"%1\">\n").arg(QLatin1String(m.name));
            xml += argumentXml(m.in, m.inNames, "in");
            xml += argumentXml(m.out, m.outNames, "out");
            xml += QStringLiteral("    </method>\n");
        }
    }
    xml += QStringLiteral("  </interface>\n");
    if (target->kind == K::Document) {
        xml += QStringLiteral("  <node name=\"ModelSpace\"/>\n");
    }
    return xml;
}

}  // namespace cadhost
