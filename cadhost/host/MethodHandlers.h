#pragma once

#include "MethodTable.h"

namespace cadhost {

// The handlers of the method table, one file per kind of object. Each one
// answers the method it is named after.

// AutoCAD.IAcadApplication (ApplicationMethods.cpp)
[[nodiscard]] QVariantList applicationVisible(const MethodCall& call);
[[nodiscard]] QVariantList applicationActiveDocument(const MethodCall& call);
[[nodiscard]] QVariantList applicationOpen(const MethodCall& call);
[[nodiscard]] QVariantList applicationQuit(const MethodCall& call);
[[nodiscard]] QVariantList applicationPeerAddress(const MethodCall& call);

// AutoCAD.IAcadDocument (DocumentMethods.cpp)
[[nodiscard]] QVariantList documentModelSpace(const MethodCall& call);
[[nodiscard]] QVariantList documentName(const MethodCall& call);
[[nodiscard]] QVariantList documentRegen(const MethodCall& call);
[[nodiscard]] QVariantList documentSave(const MethodCall& call);
[[nodiscard]] QVariantList documentSaveAs(const MethodCall& call);
[[nodiscard]] QVariantList documentClose(const MethodCall& call);

// AutoCAD.IAcadModelSpace (ModelSpaceMethods.cpp)
[[nodiscard]] QVariantList modelSpaceCount(const MethodCall& call);
[[nodiscard]] QVariantList modelSpaceItem(const MethodCall& call);
// (BatchReads.cpp)
[[nodiscard]] QVariantList modelSpaceReadItems(const MethodCall& call);
// (ColumnReads.cpp)
[[nodiscard]] QVariantList modelSpaceReadColumns(const MethodCall& call);
// (LeafReads.cpp)
[[nodiscard]] QVariantList modelSpaceReadLeaves(const MethodCall& call);
// (OutlineReads.cpp)
[[nodiscard]] QVariantList modelSpaceReadOutlines(const MethodCall& call);
// The entity Item(index) gives, or the OutOfRange error it answers with.
[[nodiscard]] cad::Entity& modelSpaceEntity(Document& document, int index);

// AutoCAD.IAcadEntity (EntityMethods.cpp)
[[nodiscard]] QVariantList entityGetBoundingBox(const MethodCall& call);
[[nodiscard]] QVariantList entityGetPartBox(const MethodCall& call);
[[nodiscard]] QVariantList entityLayer(const MethodCall& call);
[[nodiscard]] QVariantList entityHandle(const MethodCall& call);
[[nodiscard]] QVariantList entityGetXData(const MethodCall& call);
[[nodiscard]] QVariantList entitySetXData(const MethodCall& call);
[[nodiscard]] QVariantList entityColor(const MethodCall& call);
[[nodiscard]] QVariantList entityGetColor(const MethodCall& call);
[[nodiscard]] QVariantList entityDelete(const MethodCall& call);
// (LeafReads.cpp)
[[nodiscard]] QVariantList entityHighlightInstance(const MethodCall& call);

}  // namespace cadhost
