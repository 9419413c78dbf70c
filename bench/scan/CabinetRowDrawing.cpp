#include "CabinetRowDrawing.h"

#include <array>
#include <string>
#include <utility>

#include "BoxBody.h"
#include "DxfWriter.h"

namespace bench {

namespace {

using acis::test::BoxSolid;
using acis::test::DxfWriter;

void head(DxfWriter& w, const char* type, const char* layer) {
    w.group(0, type);
    w.group(5, w.newHandle());
    w.group(100, "AcDbEntity");
    w.group(8, layer);
}

// A box body of the size, its corner at `at`.
void solid(DxfWriter& w, acis::test::Vec3 at, acis::test::Vec3 size) {
    head(w, "3DSOLID", "0");
    w.group(100, "AcDbModelerGeometry");
    w.integer(70, 1);
    const BoxSolid body{size,
                        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                        {at[0] + size[0] / 2, at[1] + size[1] / 2, at[2] + size[2] / 2}};
    for (const auto& [code, value] : acis::test::satGroups(acis::test::boxSat(body, 400))) {
        w.group(code, value);
    }
}

void reference(DxfWriter& w, const char* block, const char* layer, double x, double y, double z,
               double xScale, double angle) {
    head(w, "INSERT", layer);
    w.group(100, "AcDbBlockReference");
    w.group(2, block);
    w.point(10, x, y, z);
    w.group(41, xScale);
    w.group(42, 1.0);
    w.group(43, 1.0);
    w.group(50, angle);
}

void blockStart(DxfWriter& w, const char* name) {
    w.group(0, "BLOCK");
    w.group(5, w.newHandle());
    w.group(100, "AcDbEntity");
    w.group(8, "0");
    w.group(100, "AcDbBlockBegin");
    w.group(2, name);
    w.integer(70, 0);
    w.point(10, 0, 0, 0);
    w.group(3, name);
}

void blockEnd(DxfWriter& w) {
    w.group(0, "ENDBLK");
    w.group(5, w.newHandle());
    w.group(100, "AcDbEntity");
    w.group(8, "0");
    w.group(100, "AcDbBlockEnd");
}

}  // namespace

QByteArray cabinetRowDrawing(int cabinets) {
    DxfWriter w;
    // The table of application names, which writing extended data extends.
    w.group(0, "SECTION");
    w.group(2, "TABLES");
    w.group(0, "TABLE");
    w.group(2, "APPID");
    w.group(5, w.newHandle());
    w.integer(70, 1);
    w.group(0, "APPID");
    w.group(5, w.newHandle());
    w.group(2, "ACAD");
    w.integer(70, 0);
    w.group(0, "ENDTAB");
    w.group(0, "ENDSEC");
    w.group(0, "SECTION");
    w.group(2, "BLOCKS");
    blockStart(w, "SHELF");
    solid(w, {0, 0, 0}, {564, 540, 18});
    blockEnd(w);
    blockStart(w, "DOOR");
    head(w, "LWPOLYLINE", "DOORS");
    w.group(100, "AcDbPolyline");
    w.integer(90, 4);
    w.integer(70, 1);
    w.group(39, 18.0);
    const std::array<std::pair<double, double>, 4> outline{
        {{0.0, 0.0}, {298.0, 0.0}, {298.0, 716.0}, {0.0, 716.0}}};
    for (const auto& [x, y] : outline) {
        w.group(10, x);
        w.group(20, y);
    }
    w.point(210, 0, -1, 0);
    blockEnd(w);
    blockStart(w, "CABINET");
    solid(w, {0, 0, 0}, {18, 560, 720});
    solid(w, {582, 0, 0}, {18, 560, 720});
    solid(w, {18, 0, 0}, {564, 560, 18});
    solid(w, {18, 0, 702}, {564, 560, 18});
    solid(w, {18, 554, 18}, {564, 6, 684});
    solid(w, {291, 0, 18}, {18, 540, 684});
    reference(w, "SHELF", "0", 18, 10, 240, 1, 0);
    reference(w, "SHELF", "PANELS", 18, 10, 480, 1, 0);
    reference(w, "DOOR", "0", 2, 0, 2, 1, 0);
    reference(w, "DOOR", "0", 302, 0, 2, 1, 0);
    blockEnd(w);
    w.group(0, "ENDSEC");

    w.group(0, "SECTION");
    w.group(2, "ENTITIES");
    for (int i = 0; i < cabinets; ++i) {
        const double x = (i % 50) * 700.0, y = (i / 50) * 1000.0;
        const bool mirrored = i % 3 == 1, turned = i % 5 == 2;
        reference(w, "CABINET", "CARCASS", mirrored ? x + 600 : x, y, 0, mirrored ? -1 : 1,
                  turned ? 90 : 0);
    }
    w.group(0, "ENDSEC");
    w.group(0, "EOF");
    DxfWriter header;
    header.group(0, "SECTION");
    header.group(2, "HEADER");
    header.group(9, "$ACADVER");
    header.group(1, "AC1015");
    header.group(9, "$HANDSEED");
    header.group(5, w.nextHandle());
    header.group(0, "ENDSEC");
    return QByteArray::fromStdString(header.text() + w.text());
}

}  // namespace bench
