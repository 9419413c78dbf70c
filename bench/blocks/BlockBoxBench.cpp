// GetBoundingBox of 1,000 references to the cabinet block (four solid panels
// and two shelf references each) in twelve placements that turn or stretch it,
// beside its floor, 1,000 references to a block of one line in the same
// placements, and beside what walking every reference's bodies anew would cost
// at least: the extents of the same 6,000 bodies loose in model space. Prints
// the times, the ratios, a second pass (everything cached) and the load average.
#include <QByteArray>
#include <QFile>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "BoxBody.h"
#include "Cabinet.h"
#include "Drawing.h"
#include "DxfWriter.h"

namespace {

constexpr int kReferences = 1000;
constexpr int kPlacements = 12;

using acis::test::DxfWriter;

void solid(DxfWriter& w, const acis::test::BoxSolid& s) {
    w.group(0, "3DSOLID");
    w.group(5, w.newHandle());
    w.group(100, "AcDbEntity");
    w.group(8, "0");
    w.group(100, "AcDbModelerGeometry");
    w.integer(70, 1);
    for (const auto& [code, value] : acis::test::satGroups(acis::test::boxSat(s, 400))) {
        w.group(code, value);
    }
}

void reference(DxfWriter& w, const char* block, double x, double y, int placement) {
    w.group(0, "INSERT");
    w.group(5, w.newHandle());
    w.group(100, "AcDbEntity");
    w.group(8, "0");
    w.group(100, "AcDbBlockReference");
    w.group(2, block);
    w.point(10, x, y, 0);
    // Half the placements stretch unevenly, which no box of the block's own
    // can answer: their bodies are measured under the placement itself.
    w.group(41, placement % 2 ? 1.5 : 1.0);
    w.group(42, 1.0);
    w.group(43, placement % 2 ? 0.5 : 1.0);
    w.group(50, 7.0 + 11.0 * placement);
}

acis::test::BoxSolid shelfBody() {
    return cabinet::solidOf({"shelf", "0", {18, 10, 0}, {582, 550, 18}, cabinet::Turn::AboutZ});
}

std::vector<acis::test::BoxSolid> panelBodies() {
    return {
        cabinet::solidOf({"left", "0", {0, 0, 0}, {18, 560, 720}, cabinet::Turn::None}),
        cabinet::solidOf({"right", "0", {582, 0, 0}, {600, 560, 720}, cabinet::Turn::AboutZ}),
        cabinet::solidOf({"bottom", "0", {18, 0, 0}, {582, 560, 18}, cabinet::Turn::None}),
        cabinet::solidOf({"top", "0", {18, 0, 702}, {582, 560, 720}, cabinet::Turn::AboutX}),
    };
}

std::string wrap(const std::string& blocks, const std::string& entities) {
    return "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  "
           "0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n" +
           blocks + "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n" + entities +
           "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
}

void blockHead(DxfWriter& w, const char* name) {
    w.group(0, "BLOCK");
    w.group(8, "0");
    w.group(2, name);
    w.integer(70, 0);
    w.point(10, 0, 0, 0);
}

std::string referencesDrawing() {
    DxfWriter blocks;
    blockHead(blocks, "SHELF");
    solid(blocks, shelfBody());
    blocks.group(0, "ENDBLK");
    blockHead(blocks, "CABINET");
    for (const auto& body : panelBodies()) {
        solid(blocks, body);
    }
    for (double z : {240.0, 480.0}) {
        blocks.group(0, "INSERT");
        blocks.group(8, "0");
        blocks.group(2, "SHELF");
        blocks.point(10, 0, 0, z);
    }
    blocks.group(0, "ENDBLK");
    blockHead(blocks, "MARK");
    blocks.group(0, "LINE");
    blocks.group(8, "0");
    blocks.point(10, 0, 0, 0);
    blocks.point(11, 600, 560, 720);
    blocks.group(0, "ENDBLK");
    DxfWriter entities;
    for (const char* block : {"CABINET", "MARK"}) {
        for (int i = 0; i < kReferences; ++i) {
            reference(entities, block, (i % 40) * 700.0, (i / 40) * 700.0, i % kPlacements);
        }
    }
    return wrap(blocks.text(), entities.text());
}

std::string looseDrawing() {
    DxfWriter entities;
    for (int i = 0; i < kReferences; ++i) {
        for (const auto& body : panelBodies()) {
            solid(entities, body);
        }
        solid(entities, shelfBody());
        solid(entities, shelfBody());
    }
    return wrap("", entities.text());
}

double seconds(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The extents of entities [from, from + count); counts those without a box.
int measure(const cad::Drawing& d, int from, int count) {
    int missing = 0;
    for (int i = from; i < from + count; ++i) {
        missing += d.entityAt(i)->extents().has() ? 0 : 1;
    }
    return missing;
}

}  // namespace

int main() {
    const auto refs = cad::Drawing::fromBytes(QByteArray::fromStdString(referencesDrawing()),
                                              QStringLiteral("references.dxf"));
    const auto loose = cad::Drawing::fromBytes(QByteArray::fromStdString(looseDrawing()),
                                               QStringLiteral("loose.dxf"));
    int missing = 0;
    const double first = seconds([&] { missing += measure(*refs, 0, kReferences); });
    const std::uint64_t work = refs->blockWork();
    const double again = seconds([&] { missing += measure(*refs, 0, kReferences); });
    const double marks = seconds([&] { missing += measure(*refs, kReferences, kReferences); });
    const double parts = seconds([&] {
        for (int i = 0; i < kReferences; ++i) {
            missing += refs->entityAt(i)->partBox().box ? 0 : 1;
        }
    });
    const double walks = seconds([&] { missing += measure(*loose, 0, loose->count()); });
    double load[3] = {0, 0, 0};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) {
            load[0] = -1;
        }
        std::fclose(f);
    }
    std::printf("%d cabinet references, %d placements: first pass %.1f ms, second %.1f ms\n",
                kReferences, kPlacements, first * 1e3, again * 1e3);
    std::printf("floor, %d references to a one-line block: %.1f ms; first pass / floor %.2f\n",
                kReferences, marks * 1e3, first / marks);
    std::printf("the same %d bodies loose in model space: %.1f ms; first pass / that %.4f\n",
                loose->count(), walks * 1e3, first / walks);
    std::printf("GetPartBox of the %d cabinet references, for comparison: %.1f ms\n", kReferences,
                parts * 1e3);
    std::printf("block work %llu; entities without a box: %d\n",
                static_cast<unsigned long long>(work), missing);
    std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return missing == 0 ? 0 : 1;
}
