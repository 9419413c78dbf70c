#include <QDBusObjectPath>

#include "BusError.h"
#include "BusPath.h"
#include "Document.h"
#include "MethodHandlers.h"

namespace cadhost {

QVariantList modelSpaceCount(const MethodCall& call) {
    return {call.document->drawing().count()};
}

cad::Entity& modelSpaceEntity(Document& document, int index) {
    cad::Entity* entity = document.drawing().entityAt(index);
    if (!entity) {
        throw BusError(errors::kOutOfRange,
                       QStringLiteral("Item(%1): the model space of %2 holds %3 entities")
                           .arg(index)
                           .arg(document.name())
                           .arg(document.drawing().count()));
    }
    return *entity;
}

QVariantList modelSpaceItem(const MethodCall& call) {
    Document& document = *call.document;
    const cad::Entity& entity = modelSpaceEntity(document, call.argument(0).toInt());
    return {
        QVariant::fromValue(QDBusObjectPath(BusPath::entityPath(document.id(), entity.handle())))};
}

}  // namespace cadhost
