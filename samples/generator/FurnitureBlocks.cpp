#include "FurnitureBlocks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <stdexcept>

#include "AcdsData.h"
#include "Cabinet.h"
#include "DxfWriter.h"

namespace cabinet {

using acis::test::AsmData;
using acis::test::boxSab;
using acis::test::boxSat;
using acis::test::DxfWriter;
using acis::test::SabFlavour;
using acis::test::satGroups;
using acis::test::stableGuid;
using acis::test::writeAcdsData;

namespace {

// p -> x*cols[0] + y*cols[1] + z*cols[2] + t, kept apart from the engine's own maths.
struct Map {
    std::array<Vec3, 3> cols{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Vec3 t{};

    [[nodiscard]] Vec3 vector(const Vec3& v) const {
        Vec3 out{};
        for (int i = 0; i < 3; ++i) {
            out[i] = cols[0][i] * v[0] + cols[1][i] * v[1] + cols[2][i] * v[2];
        }
        return out;
    }
    [[nodiscard]] Vec3 point(const Vec3& p) const {
        const Vec3 v = vector(p);
        return {v[0] + t[0], v[1] + t[1], v[2] + t[2]};
    }
    // this after inner.
    [[nodiscard]] Map operator*(const Map& inner) const {
        return {{vector(inner.cols[0]), vector(inner.cols[1]), vector(inner.cols[2])},
                point(inner.t)};
    }
};

Map translation(const Vec3& v) {
    Map m;
    m.t = v;
    return m;
}

Map turnScale(double degrees, const Vec3& s) {
    const double a = degrees * std::numbers::pi / 180.0, c = std::cos(a), n = std::sin(a);
    return {{{{c * s[0], n * s[0], 0}, {-n * s[1], c * s[1], 0}, {0, 0, s[2]}}}, {}};
}

Vec3 unit(const Vec3& v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / l, v[1] / l, v[2] / l};
}

Vec3 crossOf(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The object coordinate system of an extrusion direction by the arbitrary axis rule.
Map objectSystem(const Vec3& normal) {
    const Vec3 n = unit(normal);
    const Vec3 ax = std::fabs(n[0]) < 1.0 / 64 && std::fabs(n[1]) < 1.0 / 64
                        ? unit(crossOf({0, 1, 0}, n))
                        : unit(crossOf({0, 0, 1}, n));
    return {{ax, unit(crossOf(n, ax)), n}, {}};
}

struct Bounds {
    Vec3 min{HUGE_VAL, HUGE_VAL, HUGE_VAL};
    Vec3 max{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    [[nodiscard]] bool empty() const { return min[0] > max[0]; }
    void add(const Vec3& p) {
        for (int i = 0; i < 3; ++i) {
            min[i] = std::min(min[i], p[i]);
            max[i] = std::max(max[i], p[i]);
        }
    }
};

// A reference as written: block name and placement, with an array's grid.
struct Reference {
    std::string block;
    Vec3 at{};
    Vec3 scale{1, 1, 1};
    double angle = 0.0;
    Vec3 normal{0, 0, 1};
    long long columns = 1, rows = 1;
    double columnSpacing = 0.0, rowSpacing = 0.0;
};

// One thing a block holds.
struct Item {
    enum class Kind { Solid, Door, Line, Ref } kind = Kind::Solid;
    std::string layer = "0";
    BoxSolid solid;  // Solid
    Reference ref;   // Ref
};

struct Block {
    std::string name;
    Vec3 base{};
    std::vector<Item> items;
};

// The door: a closed outline in its plane, whose normal is -Y, 18 mm thick.
const std::array<std::array<double, 2>, 4> kDoorOutline{{{0, 0}, {596, 0}, {596, 716}, {0, 716}}};
constexpr double kDoorThickness = 18.0;
const Vec3 kDoorNormal{0, -1, 0};

Item solidItem(const char* layer, const Vec3& min, const Vec3& max, Turn turn) {
    Item item;
    item.kind = Item::Kind::Solid;
    item.layer = layer;
    item.solid = solidOf(Part{"", layer, min, max, turn});
    return item;
}

Item refItem(Reference ref, const char* layer = "0") {
    Item item;
    item.kind = Item::Kind::Ref;
    item.layer = layer;
    item.ref = std::move(ref);
    return item;
}

std::vector<Block> blocks() {
    const double c30 = std::cos(std::numbers::pi / 6), s30 = 0.5;
    Item tilted;
    tilted.kind = Item::Kind::Solid;
    tilted.layer = "PANELS";
    tilted.solid = {{400, 100, 18}, {{{c30, s30, 0}, {-s30, c30, 0}, {0, 0, 1}}}, {200, 100, 9}};
    Item line;
    line.kind = Item::Kind::Line;
    Item door;
    door.kind = Item::Kind::Door;
    door.layer = "DOORS";
    return {
        // The shelf's base point is the middle of its front edge.
        {"SHELF", {282, 0, 0}, {solidItem("0", {0, 0, 0}, {564, 540, 18}, Turn::None)}},
        {"DOOR", {0, 0, 0}, {door}},
        {"CABINET",
         {0, 0, 0},
         {solidItem("PANELS", {0, 0, 0}, {18, 560, 720}, Turn::None),
          solidItem("PANELS", {582, 0, 0}, {600, 560, 720}, Turn::AboutZ),
          solidItem("PANELS", {18, 0, 0}, {582, 560, 18}, Turn::None),
          solidItem("PANELS", {18, 0, 702}, {582, 560, 720}, Turn::AboutX),
          refItem({"SHELF", {300, 10, 240}}, "PANELS"), refItem({"SHELF", {300, 10, 480}})}},
        {"WALLUNIT",
         {0, 0, 0},
         {refItem({"CABINET", {0, 0, 0}}), refItem({"CABINET", {1800, 0, 0}, {-1, 1, 1}}, "LEFT"),
          refItem({"CABINET", {2400, 0, 0}, {1, 1, 1}, 90})}},
        {"TILTED", {0, 0, 0}, {tilted}},
        {"SELF", {0, 0, 0}, {line, refItem({"SELF", {20, 0, 0}})}},
        {"LOOP_A", {0, 0, 0}, {line, refItem({"LOOP_B", {0, 5, 0}})}},
        {"LOOP_B", {0, 0, 0}, {refItem({"LOOP_A", {5, 0, 0}})}},
        {"EMPTY", {0, 0, 0}, {}},
    };
}

struct ModelReference {
    Reference ref;
    std::string what;
    std::string reason;  // the words of the error, for a reference that has no box
};

std::vector<ModelReference> modelReferences() {
    Reference hugeArray{"SHELF", {0, 20000, 0}};
    hugeArray.columns = 100000;
    hugeArray.rows = 100000;
    hugeArray.columnSpacing = 1000;
    hugeArray.rowSpacing = 1000;
    Reference shelves{"SHELF", {0, 5000, 0}};
    shelves.columns = 3;
    shelves.rows = 4;
    shelves.columnSpacing = 700;
    shelves.rowSpacing = 600;
    Reference cabinets{"CABINET", {0, 9000, 0}, {1, 1, 1}, 90};
    cabinets.columns = 2;
    cabinets.rows = 2;
    cabinets.columnSpacing = 800;
    cabinets.rowSpacing = 900;
    return {
        {{"WALLUNIT", {100, 200, 0}}, "wall unit", ""},
        {{"CABINET", {0, 2000, 0}}, "cabinet", ""},
        {{"SHELF", {4000, 0, 0}, {0.5, 2, 1}, 30}, "shelf stretched and turned", ""},
        {{"TILTED", {5000, 0, 0}, {2, 1, 1}}, "turned panel stretched along x", ""},
        {{"TILTED", {6000, 0, 0}, {2, 1, 3}, 45}, "turned panel stretched and turned", ""},
        {{"SHELF", {7000, 0, 0}, {1, 1, 1}, 20, {0.6, 0, 0.8}}, "shelf on a tilted plane", ""},
        {{"DOOR", {100, 190, 0}, {-1, 1, 1}}, "mirrored door", ""},
        {shelves, "array of shelves", ""},
        {cabinets, "turned array of cabinets", ""},
        {{"WALLUNIT", {0, -3000, 0}, {1, 0.5, 2}, 15}, "wall unit stretched and turned", ""},
        {hugeArray, "array of ten billion shelves", ""},
        {{"SELF", {0, 0, 0}}, "block that inserts itself", "\"SELF\" inserts itself"},
        {{"LOOP_A", {0, 0, 0}}, "blocks that insert each other", "inserts itself"},
        {{"NO_SUCH_BLOCK", {0, 0, 0}}, "missing block", "no block named \"NO_SUCH_BLOCK\""},
        {{"SHELF", {0, 0, 0}, {0, 1, 1}}, "zero scale", "zero scale"},
        {{"EMPTY", {0, 0, 0}}, "empty block", "empty"},
    };
}

// Where a reference puts its block's coordinates, and the grid offsets of
// an array's corner copies.
Map placement(const Reference& r, const Vec3& base) {
    return objectSystem(r.normal) * translation(r.at) * turnScale(r.angle, r.scale) *
           translation({-base[0], -base[1], -base[2]});
}

class Truth {
public:
    explicit Truth(const std::vector<Block>& all) {
        for (const Block& b : all) {
            mBlocks.emplace(b.name, &b);
        }
    }

    void reference(const Reference& r, const Map& outer, Bounds& out) const {
        const Block& b = *mBlocks.at(r.block);
        const Map turn = outer * objectSystem(r.normal) * turnScale(r.angle, {1, 1, 1});
        for (long long c : {0LL, r.columns - 1}) {
            for (long long w : {0LL, r.rows - 1}) {
                const Vec3 offset = turn.vector({static_cast<double>(c) * r.columnSpacing,
                                                 static_cast<double>(w) * r.rowSpacing, 0});
                Map copy = outer * placement(r, b.base);
                for (int i = 0; i < 3; ++i) {
                    copy.t[i] += offset[i];
                }
                contents(b, copy, out);
            }
        }
    }

private:
    void contents(const Block& b, const Map& m, Bounds& out) const {
        for (const Item& item : b.items) {
            switch (item.kind) {
                case Item::Kind::Solid: {
                    const BoxSolid& s = item.solid;
                    const Map body{s.rows, s.translation};
                    for (int k = 0; k < 8; ++k) {
                        const Vec3 corner{(k & 1 ? 0.5 : -0.5) * s.size[0],
                                          (k & 2 ? 0.5 : -0.5) * s.size[1],
                                          (k & 4 ? 0.5 : -0.5) * s.size[2]};
                        out.add(m.point(body.point(corner)));
                    }
                    break;
                }
                case Item::Kind::Door: {
                    const Map ocs = objectSystem(kDoorNormal);
                    for (const auto& [x, y] : kDoorOutline) {
                        for (double z : {0.0, kDoorThickness}) {
                            out.add(m.point(ocs.point({x, y, z})));
                        }
                    }
                    break;
                }
                case Item::Kind::Line:
                    out.add(m.point({0, 0, 0}));
                    out.add(m.point({10, 0, 0}));
                    break;
                case Item::Kind::Ref:
                    reference(item.ref, m, out);
                    break;
            }
        }
    }

    std::map<std::string, const Block*> mBlocks;
};

// The extents along three edge vectors when they stand square, longest first;
// else, or for a part without edges of its own, those of the world box.
Vec3 ownSize(const std::optional<std::array<Vec3, 3>>& own, const Bounds& world) {
    auto dotOf = [](const Vec3& a, const Vec3& b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    std::array<double, 3> size{};
    bool square = own.has_value();
    const std::array<Vec3, 3> edges = own.value_or(std::array<Vec3, 3>{});
    for (int i = 0; square && i < 3; ++i) {
        size[static_cast<std::size_t>(i)] = std::sqrt(dotOf(edges[i], edges[i]));
        for (int j = i + 1; j < 3; ++j) {
            square = square &&
                     std::fabs(dotOf(edges[i], edges[j])) <=
                         1e-9 * std::sqrt(dotOf(edges[i], edges[i]) * dotOf(edges[j], edges[j]));
        }
    }
    if (!square) {
        for (std::size_t i = 0; i < 3; ++i) {
            size[i] = world.max[i] - world.min[i];
        }
    }
    std::sort(size.begin(), size.end(), std::greater<>());
    return {size[0], size[1], size[2]};
}

// The parts a reference holds, instance by instance, as the drawing's reader
// should list them.
class LeafTruth {
public:
    LeafTruth(const std::vector<Block>& all,
              const std::map<std::string, std::vector<std::string>>& handles)
        : mHandles(handles) {
        for (const Block& b : all) {
            mBlocks.emplace(b.name, &b);
        }
    }

    void reference(const Reference& r, const std::string& handle, const std::string& layer,
                   const std::vector<std::string>& path, const Map& outer,
                   std::vector<ExpectedLeaf>& out) {
        const auto found = mBlocks.find(r.block);
        if (found == mBlocks.end() || r.scale[0] == 0 || r.scale[1] == 0 || r.scale[2] == 0 ||
            std::find(mOpen.begin(), mOpen.end(), r.block) != mOpen.end()) {
            return;  // a bad block lists nothing below it
        }
        const Block& b = *found->second;
        const std::vector<std::string>& handles = mHandles.at(b.name);
        const Map turn = outer * objectSystem(r.normal) * turnScale(r.angle, {1, 1, 1});
        const long long copies = r.columns * r.rows;
        mOpen.push_back(r.block);
        for (long long k = 0; k < copies; ++k) {
            const Vec3 offset = turn.vector({static_cast<double>(k % r.columns) * r.columnSpacing,
                                             static_cast<double>(k / r.columns) * r.rowSpacing, 0});
            Map copy = outer * placement(r, b.base);
            for (int i = 0; i < 3; ++i) {
                copy.t[i] += offset[i];
            }
            std::vector<std::string> inner = path;
            inner.push_back(copies > 1 ? handle + ":" + std::to_string(k) : handle);
            for (std::size_t i = 0; i < b.items.size(); ++i) {
                const Item& item = b.items[i];
                const std::string shown = item.layer == "0" ? layer : item.layer;
                if (item.kind == Item::Kind::Ref) {
                    reference(item.ref, handles[i], shown, inner, copy, out);
                    continue;
                }
                ExpectedLeaf leaf;
                leaf.path = inner;
                leaf.path.push_back(handles[i]);
                leaf.layer = shown;
                leaf.type = part(item, copy, leaf);
                out.push_back(std::move(leaf));
            }
        }
        mOpen.pop_back();
    }

private:
    // Fills the boxes of one part placed by m; answers its entity type.
    static std::string part(const Item& item, const Map& m, ExpectedLeaf& leaf) {
        Bounds world;
        std::optional<std::array<Vec3, 3>> edges;
        std::string type;
        switch (item.kind) {
            case Item::Kind::Solid: {
                const BoxSolid& s = item.solid;
                const Map body{s.rows, s.translation};
                for (int k = 0; k < 8; ++k) {
                    const Vec3 corner{(k & 1 ? 0.5 : -0.5) * s.size[0],
                                      (k & 2 ? 0.5 : -0.5) * s.size[1],
                                      (k & 4 ? 0.5 : -0.5) * s.size[2]};
                    world.add(m.point(body.point(corner)));
                }
                edges.emplace();
                for (std::size_t i = 0; i < 3; ++i) {
                    const Vec3 edge = m.vector(s.rows[i]);
                    const double along = s.size[i];
                    (*edges)[i] = {edge[0] * along, edge[1] * along, edge[2] * along};
                }
                type = "3DSOLID";
                break;
            }
            case Item::Kind::Door: {
                const Map ocs = objectSystem(kDoorNormal);
                for (const auto& [x, y] : kDoorOutline) {
                    for (double z : {0.0, kDoorThickness}) {
                        world.add(m.point(ocs.point({x, y, z})));
                    }
                }
                const Map placed = m * ocs;
                edges = std::array<Vec3, 3>{placed.vector({kDoorOutline[1][0], 0, 0}),
                                            placed.vector({0, kDoorOutline[2][1], 0}),
                                            placed.vector({0, 0, kDoorThickness})};
                type = "LWPOLYLINE";
                break;
            }
            case Item::Kind::Line:
                world.add(m.point({0, 0, 0}));
                world.add(m.point({10, 0, 0}));
                type = "LINE";
                break;
            case Item::Kind::Ref:
                break;
        }
        leaf.min = world.min;
        leaf.max = world.max;
        leaf.ownSize = ownSize(edges, world);
        return type;
    }

    std::map<std::string, const Block*> mBlocks;
    const std::map<std::string, std::vector<std::string>>& mHandles;
    std::vector<std::string> mOpen;
};

class Writer {
public:
    explicit Writer(Release release) : mRelease(release) {}

    void entityHead(const char* type, const std::string& owner, const std::string& layer) {
        w.group(0, type);
        w.group(5, w.newHandle());
        w.group(330, owner);
        w.group(100, "AcDbEntity");
        w.group(8, layer);
    }

    void item(const Item& item, const std::string& owner) {
        switch (item.kind) {
            case Item::Kind::Solid:
                solid(item, owner);
                break;
            case Item::Kind::Door:
                entityHead("LWPOLYLINE", owner, item.layer);
                w.group(100, "AcDbPolyline");
                w.integer(90, static_cast<long long>(kDoorOutline.size()));
                w.integer(70, 1);
                w.group(39, kDoorThickness);
                for (const auto& [x, y] : kDoorOutline) {
                    w.group(10, x);
                    w.group(20, y);
                }
                w.point(210, kDoorNormal[0], kDoorNormal[1], kDoorNormal[2]);
                break;
            case Item::Kind::Line:
                entityHead("LINE", owner, item.layer);
                w.group(100, "AcDbLine");
                w.point(10, 0, 0, 0);
                w.point(11, 10, 0, 0);
                break;
            case Item::Kind::Ref:
                reference(item.ref, owner, item.layer);
                break;
        }
    }

    std::string reference(const Reference& r, const std::string& owner, const std::string& layer) {
        const std::string handle = w.nextHandle();
        entityHead("INSERT", owner, layer);
        const bool array = r.columns > 1 || r.rows > 1;
        w.group(100, array ? "AcDbMInsertBlock" : "AcDbBlockReference");
        w.group(2, r.block);
        w.point(10, r.at[0], r.at[1], r.at[2]);
        w.group(41, r.scale[0]);
        w.group(42, r.scale[1]);
        w.group(43, r.scale[2]);
        w.group(50, r.angle);
        if (array) {
            w.integer(70, r.columns);
            w.integer(71, r.rows);
            w.group(44, r.columnSpacing);
            w.group(45, r.rowSpacing);
        }
        w.point(210, r.normal[0], r.normal[1], r.normal[2]);
        return handle;
    }

    void solid(const Item& item, const std::string& owner) {
        const std::string handle = w.nextHandle();
        entityHead("3DSOLID", owner, item.layer);
        w.group(100, "AcDbModelerGeometry");
        if (mRelease == Release::R2000) {
            w.integer(70, 1);
            for (const auto& [code, value] : satGroups(boxSat(item.solid, 400))) {
                w.group(code, value);
            }
            return;
        }
        w.integer(290, 1);
        w.group(2, stableGuid(handle + " furniture"));
        w.group(100, "AcDb3dSolid");
        w.group(350, "0");
        mAsm.push_back({handle, boxSab(item.solid, SabFlavour::AsmVectors)});
    }

    DxfWriter w;
    Release mRelease;
    std::vector<AsmData> mAsm;
};

}  // namespace

FurnitureDrawing furnitureBlocksDxf(Release release) {
    const std::vector<Block> all = blocks();
    const std::vector<ModelReference> model = modelReferences();
    Writer out(release);
    DxfWriter& w = out.w;
    const std::string layerTable = w.newHandle(), appidTable = w.newHandle(),
                      recordTable = w.newHandle(), modelSpace = w.newHandle();
    std::vector<std::string> records;
    for (std::size_t i = 0; i < all.size(); ++i) {
        records.push_back(w.newHandle());
    }

    w.group(0, "SECTION");
    w.group(2, "TABLES");
    const char* layers[] = {"0", "PANELS", "DOORS", "LEFT"};
    w.group(0, "TABLE");
    w.group(2, "LAYER");
    w.group(5, layerTable);
    w.group(100, "AcDbSymbolTable");
    w.integer(70, 4);
    for (const char* name : layers) {
        w.group(0, "LAYER");
        w.group(5, w.newHandle());
        w.group(330, layerTable);
        w.group(100, "AcDbSymbolTableRecord");
        w.group(100, "AcDbLayerTableRecord");
        w.group(2, name);
        w.integer(70, 0);
        w.integer(62, 7);
        w.group(6, "Continuous");
    }
    w.group(0, "ENDTAB");
    w.group(0, "TABLE");
    w.group(2, "APPID");
    w.group(5, appidTable);
    w.group(100, "AcDbSymbolTable");
    w.integer(70, 1);
    w.group(0, "APPID");
    w.group(5, w.newHandle());
    w.group(330, appidTable);
    w.group(100, "AcDbSymbolTableRecord");
    w.group(100, "AcDbRegAppTableRecord");
    w.group(2, "ACAD");
    w.integer(70, 0);
    w.group(0, "ENDTAB");
    w.group(0, "TABLE");
    w.group(2, "BLOCK_RECORD");
    w.group(5, recordTable);
    w.group(100, "AcDbSymbolTable");
    w.integer(70, static_cast<long long>(all.size() + 1));
    auto blockRecord = [&](const std::string& handle, const std::string& name) {
        w.group(0, "BLOCK_RECORD");
        w.group(5, handle);
        w.group(330, recordTable);
        w.group(100, "AcDbSymbolTableRecord");
        w.group(100, "AcDbBlockTableRecord");
        w.group(2, name);
    };
    blockRecord(modelSpace, "*Model_Space");
    for (std::size_t i = 0; i < all.size(); ++i) {
        blockRecord(records[i], all[i].name);
    }
    w.group(0, "ENDTAB");
    w.group(0, "ENDSEC");

    w.group(0, "SECTION");
    w.group(2, "BLOCKS");
    std::map<std::string, std::vector<std::string>> itemHandles;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Block& b = all[i];
        w.group(0, "BLOCK");
        w.group(5, w.newHandle());
        w.group(330, records[i]);
        w.group(100, "AcDbEntity");
        w.group(8, "0");
        w.group(100, "AcDbBlockBegin");
        w.group(2, b.name);
        w.integer(70, 0);
        w.point(10, b.base[0], b.base[1], b.base[2]);
        w.group(3, b.name);
        w.group(1, "");
        std::vector<std::string>& handles = itemHandles[b.name];
        for (const Item& item : b.items) {
            handles.push_back(w.nextHandle());
            out.item(item, records[i]);
        }
        w.group(0, "ENDBLK");
        w.group(5, w.newHandle());
        w.group(330, records[i]);
        w.group(100, "AcDbEntity");
        w.group(8, "0");
        w.group(100, "AcDbBlockEnd");
    }
    w.group(0, "ENDSEC");

    FurnitureDrawing drawing;
    const Truth truth(all);
    LeafTruth leafTruth(all, itemHandles);
    w.group(0, "SECTION");
    w.group(2, "ENTITIES");
    for (const ModelReference& m : model) {
        ExpectedBox expected;
        expected.handle = out.reference(m.ref, modelSpace, "PANELS");
        expected.what = m.what;
        if (m.ref.columns * m.ref.rows > 1'000'000) {
            expected.leavesListed = false;
        } else {
            leafTruth.reference(m.ref, expected.handle, "PANELS", {}, Map{}, expected.leaves);
        }
        if (!m.reason.empty()) {
            expected.hasBox = false;
            expected.reason = m.reason;
        } else {
            Bounds box;
            truth.reference(m.ref, Map{}, box);
            if (box.empty()) {
                throw std::logic_error("a furniture reference without a box: " + m.what);
            }
            expected.min = box.min;
            expected.max = box.max;
        }
        drawing.expected.push_back(std::move(expected));
    }
    w.group(0, "ENDSEC");
    w.group(0, "SECTION");
    w.group(2, "OBJECTS");
    w.group(0, "ENDSEC");
    if (release == Release::R2018) {
        writeAcdsData(w, out.mAsm);
    }
    w.group(0, "EOF");

    DxfWriter header;
    header.group(0, "SECTION");
    header.group(2, "HEADER");
    header.group(9, "$ACADVER");
    header.group(1, release == Release::R2018 ? "AC1032" : "AC1015");
    header.group(9, "$HANDSEED");
    header.group(5, w.nextHandle());
    header.group(0, "ENDSEC");
    drawing.dxf = header.text() + w.text();
    return drawing;
}

}  // namespace cabinet
