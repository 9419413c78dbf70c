#include "BusError.h"
#include "CadBusContract.h"
#include "Document.h"
#include "EntityValues.h"
#include "MethodHandlers.h"

namespace cadhost {

namespace {

namespace members = cadbus::members;

[[noreturn]] void noExtents(const cad::Entity& entity, const QString& reason) {
    throw BusError(
        errors::kNoExtents,
        QStringLiteral("the %1 %2 has no extents: %3").arg(entity.type(), entity.handle(), reason));
}

// Colour and erasure would reach every reference to the block, so they are
// kept for entities of model space.
void refuseInDefinition(const MethodCall& call, const char* member) {
    if (call.document->drawing().inDefinition(*call.entity)) {
        throw BusError(errors::kInvalidArgument,
                       QStringLiteral("%1: the %2 %3 lies inside a block definition, shared by "
                                      "every reference to it")
                           .arg(QLatin1String(member), call.entity->type(), call.entity->handle()));
    }
}

}  // namespace

QVariantList entityGetBoundingBox(const MethodCall& call) {
    const cad::Extents extents = call.entity->extents();
    if (!extents.has()) {
        noExtents(*call.entity, extents.reason);
    }
    return boxReply(*extents.box);
}

QVariantList entityGetPartBox(const MethodCall& call) {
    const cad::PartExtents part = call.entity->partBox();
    if (!part.has()) {
        noExtents(*call.entity, part.reason);
    }
    return partBoxReply(*part.box);
}

QVariantList entityLayer(const MethodCall& call) {
    return {call.entity->layer()};
}

QVariantList entityHandle(const MethodCall& call) {
    return {call.entity->handle()};
}

QVariantList entityGetXData(const MethodCall& call) {
    const QString application = call.argument(0).toString();
    return xdataReply(application, call.entity->xdata(application));
}

QVariantList entitySetXData(const MethodCall& call) {
    const XDataArguments arguments = readXDataArguments(call.arguments);
    const QString error = call.document->setXData(*call.entity, arguments.codes, arguments.values);
    if (!error.isEmpty()) {
        throw BusError(errors::kInvalidArgument, QStringLiteral("SetXData: %1").arg(error));
    }
    return {};
}

QVariantList entityColor(const MethodCall& call) {
    refuseInDefinition(call, members::kColor);
    const QString error = call.document->setColor(*call.entity, call.argument(0).toInt());
    if (!error.isEmpty()) {
        throw BusError(errors::kInvalidArgument, QStringLiteral("Color: %1").arg(error));
    }
    return {};
}

QVariantList entityGetColor(const MethodCall& call) {
    return {call.entity->color()};
}

QVariantList entityDelete(const MethodCall& call) {
    refuseInDefinition(call, members::kDelete);
    call.document->erase(*call.entity);
    return {};
}

}  // namespace cadhost
