#pragma once

// The automation contract between the drawing host (server) and its clients:
// the bus name, the object paths, the interfaces, the members and the error
// names. Both sides spell every name from here and nowhere else.
//
// Plain character constants, so the header needs nothing but the compiler;
// wrap them in QLatin1String or QString::fromLatin1 where Qt wants a string.

namespace cadbus {

// The name the running host owns on the session bus.
inline constexpr char kService[] = "AutoCAD.Application";

namespace paths {
inline constexpr char kApplication[] = "/Application";
// "/Document/N", "/Document/N/ModelSpace" and "/Document/N/Entity/HANDLE".
inline constexpr char kDocumentRoot[] = "/Document";
inline constexpr char kDocumentPrefix[] = "/Document/";
inline constexpr char kModelSpace[] = "ModelSpace";
inline constexpr char kEntity[] = "Entity";
}  // namespace paths

namespace interfaces {
inline constexpr char kApplication[] = "AutoCAD.IAcadApplication";
inline constexpr char kDocument[] = "AutoCAD.IAcadDocument";
inline constexpr char kModelSpace[] = "AutoCAD.IAcadModelSpace";
inline constexpr char kEntity[] = "AutoCAD.IAcadEntity";
}  // namespace interfaces

namespace members {
// AutoCAD.IAcadApplication
inline constexpr char kVisible[] = "Visible";
inline constexpr char kActiveDocument[] = "ActiveDocument";
inline constexpr char kOpen[] = "Open";
inline constexpr char kQuit[] = "Quit";
// The host's own addition: the address of a private peer-to-peer connection.
inline constexpr char kPeerAddress[] = "PeerAddress";
// AutoCAD.IAcadDocument
inline constexpr char kModelSpace[] = "ModelSpace";
inline constexpr char kName[] = "Name";
inline constexpr char kRegen[] = "Regen";
inline constexpr char kSave[] = "Save";
inline constexpr char kSaveAs[] = "SaveAs";
inline constexpr char kClose[] = "Close";
// AutoCAD.IAcadModelSpace
inline constexpr char kCount[] = "Count";
inline constexpr char kItem[] = "Item";
// ReadItems(ai indices, a(sav) reads) -> a(ssoa(ssav) answers): the reads of a
// run of entities in one reply, for a client that would otherwise make
// several calls per entity. One answer per index, in the order given:
// (error name, error message, entity, results). When Item(index) fails, the
// error name and message are those Item answers, the entity is "/" and there
// are no results. Otherwise the entity is the one Item(index) gives, and
// results[k] is what the call reads[k] = (member, arguments) on that entity
// answers: (error name, error message, out values), the name empty on
// success. Each answer, errors included, is exactly that of the single call.
// Only members that change nothing may be read (kReadableInBatch); another
// member, or more than kMaxReadItems indices, fails the whole call with
// InvalidArgument, naming the value. A host without it answers UnknownMethod.
inline constexpr char kReadItems[] = "ReadItems";
inline constexpr int kMaxReadItems = 4096;
// AutoCAD.IAcadEntity
inline constexpr char kGetBoundingBox[] = "GetBoundingBox";
inline constexpr char kGetPartBox[] = "GetPartBox";
inline constexpr char kLayer[] = "Layer";
inline constexpr char kHandle[] = "Handle";
inline constexpr char kGetXData[] = "GetXData";
inline constexpr char kSetXData[] = "SetXData";
inline constexpr char kColor[] = "Color";
inline constexpr char kGetColor[] = "GetColor";
inline constexpr char kDelete[] = "Delete";
// The entity members ReadItems may call.
inline constexpr const char* kReadableInBatch[] = {kGetBoundingBox, kGetPartBox, kLayer,
                                                   kHandle,         kGetXData,   kGetColor};

// AutoCAD.IAcadModelSpace again:
// ReadColumns(ai indices, as members) -> (a(iiss) failures, av columns):
// what ReadItems answers for reads without arguments that answer numbers or
// one text, laid out member by member, so that a long run of entities travels
// as a few arrays. Every answer, errors included, is exactly that of the
// single call; the entities themselves are not answered (Item gives them).
// columns[k] holds the answers of members[k] on the entity Item(index) gives,
// in the order of the indices. Its arrays of numbers travel as arrays of
// bytes, which the bus carries as one block: 32-bit integers and 64-bit IEEE
// doubles, each in little-endian byte order.
//  - a member of kNumberColumns (out values all "ad"): (ay shape, ay numbers).
//    shape holds integers: index by index, the number of out values (0 when
//    Item or the read failed) followed by the length of each; numbers holds
//    the doubles of all those values one after another.
//  - a member of kTextColumns (out value "s"): (ay picks, as texts). picks
//    holds an integer per index: the position in texts of the answer, -1 when
//    Item or the read failed; texts holds each distinct answer once.
// failures lists every Item and read that failed, in the order of the
// indices: (position in indices, -1 for Item or the position in members,
// error name, error message). When Item fails, its reads are not made. A
// member outside both lists, or more than kMaxReadItems indices, fails the
// whole call with InvalidArgument, naming the value. A host without it
// answers UnknownMethod.
inline constexpr char kReadColumns[] = "ReadColumns";
inline constexpr const char* kNumberColumns[] = {kGetBoundingBox, kGetPartBox};
inline constexpr const char* kTextColumns[] = {kLayer, kHandle};
inline constexpr char kNumberColumnSignature[] = "(ayay)";
inline constexpr char kTextColumnSignature[] = "(ayas)";

// ---- Parts inside block references ----
// AutoCAD.IAcadModelSpace:
// ReadLeaves(ai indices, as applications) -> (a(iss) failures, ay counts,
// ay paths, ay picks, ay boxes, as texts): for a run of model-space entities,
// every part that each block reference among them holds at any depth, one
// instance per copy of every reference on the way down. A part is any entity
// of a block definition but a reference that has a box where the references
// put it. Integers and doubles are packed as in ReadColumns; picks are
// positions in texts, which holds each distinct text once.
//  - counts: an integer per index, the number of parts listed for the entity
//    Item(index) gives; kNotAReference when it is no block reference or Item
//    failed, kNotRead when the reply was full before it (ask again from it).
//  - paths: per part, the number of steps, then a pick per step: the handles
//    of the references from the model-space one down, then the part's own
//    handle in its block definition; copy K of a MINSERT (K = row * columns
//    + column) is "HANDLE:K" (kCopySeparator).
//  - picks: per part, 2 + applications.size() picks: its entity type, the
//    layer it shows on (a part on layer "0" takes the layer of the reference
//    holding it, level by level), then per application the text GetXData
//    gives as value 1 on the part, -1 when it stores nothing there.
//  - boxes: per part kLeafBoxNumbers doubles: the world box (lower, upper)
//    as GetBoundingBox answers, then the box along its own axes (corner,
//    axes, size) as GetPartBox answers, with every placement applied.
// failures: (position in indices, error name, error message) for each Item
// that failed and each reference that could not be read whole: a block that
// inserts itself, a missing block, a zero scale, more parts than kMaxLeaves.
// Such a reference still lists the parts that could be read. More than
// kMaxReadItems indices fail the whole call with InvalidArgument.
inline constexpr char kReadLeaves[] = "ReadLeaves";
inline constexpr int kMaxLeaves = 100'000;
inline constexpr int kNotAReference = -1;
inline constexpr int kNotRead = -2;
inline constexpr int kLeafBoxNumbers = 21;
inline constexpr char kCopySeparator = ':';
// AutoCAD.IAcadEntity, on a model-space block reference:
// HighlightInstance(as path): the view shows the one instance of a part that
// the path (as ReadLeaves gives it, starting at this reference) names,
// highlighted, without changing the drawing; it replaces the instance shown
// before. An empty path clears it, and so does Color on this reference.
// NoSuchObject when the path leads to no part, naming the step that fails.
// A part inside a block definition is itself an entity: GetXData and SetXData
// on it (by its handle) read and write what every instance shares; Color and
// Delete on it answer InvalidArgument.
inline constexpr char kHighlightInstance[] = "HighlightInstance";

// --- Parts drawn flat ---
// AutoCAD.IAcadModelSpace again:
// ReadOutlines(d gap, as layers, as leftOut, b axes, as applications, i first)
//   -> (i total, i openChains, d largestGap, ad gapAt, ay numbers, ay counts,
//       s handles, as layers, a(iianav) xdata)
// The parts the model space holds as closed outlines in one plane, read in
// batches of at most kMaxReadItems from the part numbered `first`. Ends meet
// within `gap` (drawing units, kOutlineGap by default); only outlines on
// `layers` are taken (any case), or, when it is empty, on every layer whose
// name holds none of the words of `leftOut` (kAnnotationLayerWords by
// default). With `axes` the sides come from the smallest rectangle around an
// outline, else from its box in its plane. The host keeps the answer until
// the options change or an entity is erased, so that the batches agree.
//  - total: the parts in all; openChains, largestGap, gapAt: the chains whose
//    ends do not meet, the widest gap among them and the middle of it.
//  - numbers: kOutlineNumbers doubles per part: X, Y (the larger side first),
//    the plane's normal (x, y, z) and its offset along it.
//  - counts: kOutlineCounts integers per part: its cut-outs, the entities of
//    its outline, the entities of its cut-outs, the position of its layer in
//    `layers` (each distinct name once).
//  - handles: per part the entities of its outline, the lowest handle first
//    (the part's own entity, which carries its XDATA), then those of its
//    cut-outs, as one text with a blank between handles (a long run of short
//    texts costs the bus far more than one). A highlight colours every entity
//    of the outline.
//  - xdata: per part and application that has XDATA on the part's own
//    entity: (position in the batch, position in applications, codes,
//    values) as GetXData answers them.
// Numbers travel packed as in ReadColumns (ColumnBytes.h). A gap that is
// negative or not finite, or a `first` outside 0..total, fails with
// InvalidArgument naming the value. A host without it answers UnknownMethod.
inline constexpr char kReadOutlines[] = "ReadOutlines";
inline constexpr int kOutlineNumbers = 6;
inline constexpr int kOutlineCounts = 4;
inline constexpr double kOutlineGap = 0.01;
inline constexpr const char* kAnnotationLayerWords[] = {"notes", "text",  "dim",   "annot",
                                                        "title", "frame", "border"};
}  // namespace members

namespace errors {
inline constexpr char kFailed[] = "AutoCAD.Error.Failed";
inline constexpr char kNoDocument[] = "AutoCAD.Error.NoDocument";
inline constexpr char kDocumentClosed[] = "AutoCAD.Error.DocumentClosed";
inline constexpr char kEntityErased[] = "AutoCAD.Error.EntityErased";
inline constexpr char kNoSuchObject[] = "AutoCAD.Error.NoSuchObject";
inline constexpr char kOutOfRange[] = "AutoCAD.Error.OutOfRange";
inline constexpr char kNoExtents[] = "AutoCAD.Error.NoExtents";
inline constexpr char kInvalidArgument[] = "AutoCAD.Error.InvalidArgument";
inline constexpr char kUnknownMethod[] = "AutoCAD.Error.UnknownMethod";
inline constexpr char kUnknownInterface[] = "AutoCAD.Error.UnknownInterface";
inline constexpr char kLoadFailed[] = "AutoCAD.Error.LoadFailed";
inline constexpr char kSaveFailed[] = "AutoCAD.Error.SaveFailed";
}  // namespace errors

}  // namespace cadbus
