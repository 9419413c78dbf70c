#include "MethodTable.h"

#include "CadBusContract.h"
#include "MethodHandlers.h"

namespace cadhost {

namespace {

using K = BusPath::Kind;
namespace members = cadbus::members;

// The contract, method by method; PeerAddress is the host's own addition.
constexpr auto kMethods = checkedMethods(std::array{
    Method{K::Application, members::kVisible, "b", "", "visible", "", applicationVisible},
    Method{K::Application, members::kActiveDocument, "", "o", "", "document",
           applicationActiveDocument},
    Method{K::Application, members::kOpen, "s", "o", "path", "document", applicationOpen},
    Method{K::Application, members::kQuit, "", "", "", "", applicationQuit},
    Method{K::Application, members::kPeerAddress, "", "s", "", "address", applicationPeerAddress},
    Method{K::Document, members::kModelSpace, "", "o", "", "modelSpace", documentModelSpace},
    Method{K::Document, members::kName, "", "s", "", "name", documentName},
    Method{K::Document, members::kRegen, "i", "", "viewports", "", documentRegen},
    Method{K::Document, members::kSave, "", "", "", "", documentSave},
    Method{K::Document, members::kSaveAs, "s", "", "path", "", documentSaveAs},
    Method{K::Document, members::kClose, "", "", "", "", documentClose},
    Method{K::ModelSpace, members::kCount, "", "i", "", "count", modelSpaceCount},
    Method{K::ModelSpace, members::kItem, "i", "o", "index", "entity", modelSpaceItem},
    Method{K::ModelSpace, members::kReadItems, "aia(sav)", "a(ssoa(ssav))", "indices reads",
           "answers", modelSpaceReadItems},
    Method{K::ModelSpace, members::kReadColumns, "aias", "a(iiss)av", "indices members",
           "failures columns", modelSpaceReadColumns},
    Method{K::ModelSpace, members::kReadLeaves, "aias", "a(iss)ayayayayas", "indices applications",
           "failures counts paths picks boxes texts", modelSpaceReadLeaves},
    Method{K::ModelSpace, members::kReadOutlines, "dasasbasi", "iidadayaysasa(iianav)",
           "gap layers leftOut axes applications first",
           "total openChains largestGap gapAt numbers counts handles layers xdata",
           modelSpaceReadOutlines},
    Method{K::Entity, members::kGetBoundingBox, "", "adad", "", "lower upper",
           entityGetBoundingBox},
    Method{K::Entity, members::kGetPartBox, "", "adadad", "", "corner axes size", entityGetPartBox},
    Method{K::Entity, members::kLayer, "", "s", "", "layer", entityLayer},
    Method{K::Entity, members::kHandle, "", "s", "", "handle", entityHandle},
    Method{K::Entity, members::kGetXData, "s", "anav", "application", "codes values",
           entityGetXData},
    Method{K::Entity, members::kSetXData, "anav", "", "codes values", "", entitySetXData},
    Method{K::Entity, members::kColor, "i", "", "color", "", entityColor},
    Method{K::Entity, members::kGetColor, "", "i", "", "color", entityGetColor},
    Method{K::Entity, members::kDelete, "", "", "", "", entityDelete},
    Method{K::Entity, members::kHighlightInstance, "as", "", "path", "", entityHighlightInstance},
});

}  // namespace

std::span<const Method> methods() {
    return kMethods;
}

bool isOffered(const Method& method) {
    const std::string_view name(method.name);
    if (name == members::kReadItems) {
        return batchReadsOffered();
    }
    if (name == members::kReadColumns) {
        return columnReadsOffered();
    }
    if (name == members::kReadLeaves) {
        return batchReadsOffered();
    }
    return true;
}

const Method* findMethod(BusPath::Kind kind, const QString& name) {
    for (const Method& m : kMethods) {
        if (m.kind == kind && name == QLatin1String(m.name) && isOffered(m)) {
            return &m;
        }
    }
    return nullptr;
}

}  // namespace cadhost
