#include "FlatSheet.h"

#include <cstdio>

namespace flatsample {

namespace {

struct Segment {
    double x0, y0, x1, y1;
};

// One panel about its lower left corner: the outline, then the hole.
constexpr Segment kPanel[kLinesPerPanel] = {
    {0, 0, 600, 0},       {600, 0, 600, 400},   {600, 400, 500, 400}, {500, 400, 500, 410},
    {500, 410, 450, 410}, {450, 410, 450, 400}, {450, 400, 150, 400}, {150, 400, 150, 410},
    {150, 410, 100, 410}, {100, 410, 100, 400}, {100, 400, 0, 400},   {0, 400, 0, 0},
    {200, 100, 400, 100}, {400, 100, 400, 250}, {400, 250, 320, 250}, {320, 250, 320, 230},
    {320, 230, 280, 230}, {280, 230, 280, 250}, {280, 250, 200, 250}, {200, 250, 200, 100},
};

}  // namespace

std::string flatSheetDxf(const FlatSheet& sheet) {
    std::string out;
    out.reserve(static_cast<std::size_t>(sheet.panels) * kLinesPerPanel * 110 + 1024);
    const unsigned seed = 0x100u + static_cast<unsigned>(sheet.panels) * kLinesPerPanel;
    char buffer[512];
    int n = std::snprintf(
        buffer, sizeof buffer,
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n%X\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nAPPID\n5\n9\n70\n1\n0\nAPPID\n5\n12\n330\n9\n"
        "100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n2\nACAD\n70\n0\n0\nENDTAB\n"
        "0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n",
        seed);
    out.append(buffer, static_cast<std::size_t>(n));
    unsigned handle = 0x100;
    for (int p = 0; p < sheet.panels; ++p) {
        const double ox = (p % sheet.columns) * 700.0;
        const double oy = (p / sheet.columns) * 500.0;
        for (int i = 0; i < kLinesPerPanel; ++i) {
            Segment s = kPanel[i];
            if (i % 3 == 2) {
                s = {s.x1, s.y1, s.x0, s.y0};
            }
            n = std::snprintf(
                buffer, sizeof buffer,
                "0\nLINE\n5\n%X\n8\n%s\n10\n%.17g\n20\n%.17g\n30\n0\n11\n%.17g\n21\n%.17g\n31\n"
                "0\n",
                handle++, sheet.layer, ox + s.x0, oy + s.y0, ox + s.x1, oy + s.y1);
            out.append(buffer, static_cast<std::size_t>(n));
        }
    }
    out += "0\nENDSEC\n0\nEOF\n";
    return out;
}

}  // namespace flatsample
