#include "SheetLayout.h"

#include <algorithm>

namespace cutlist {

namespace {

constexpr double kEps = 1e-6;

// Cuts and rectangles are worked out in the layout's frame and turned into
// sheet coordinates here.
class FrameWriter {
public:
    FrameWriter(const SheetLayout& layout, const SheetGeometry& geometry, Sheet& sheet)
        : mAlongLength(layout.aAlongLength), mGeometry(geometry), mSheet(sheet) {}

    Rect rect(double a, double b, double sizeA, double sizeB) const {
        const double t = mGeometry.trim;
        if (mAlongLength) {
            return {t + a, t + b, sizeA, sizeB};
        }
        return {t + b, t + a, sizeB, sizeA};
    }

    // A cut along b at position a, from b1 to b2.
    void cutAtA(double a, double b1, double b2, int stage) { add(a, b1, a, b2, stage); }
    // A cut along a at position b, from a1 to a2.
    void cutAtB(double b, double a1, double a2, int stage) { add(a1, b, a2, b, stage); }

private:
    void add(double a1, double b1, double a2, double b2, int stage) {
        const double t = mGeometry.trim;
        Cut cut = mAlongLength ? Cut{t + a1, t + b1, t + a2, t + b2, stage}
                               : Cut{t + b1, t + a1, t + b2, t + a2, stage};
        // Where less than a kerf is left at an untrimmed edge, the blade takes
        // it all: the cut lies on the edge.
        cut.x1 = std::clamp(cut.x1, 0.0, mGeometry.length);
        cut.x2 = std::clamp(cut.x2, 0.0, mGeometry.length);
        cut.y1 = std::clamp(cut.y1, 0.0, mGeometry.width);
        cut.y2 = std::clamp(cut.y2, 0.0, mGeometry.width);
        mSheet.cutLength += cut.length();
        mSheet.cuts.push_back(cut);
    }

    bool mAlongLength;
    const SheetGeometry& mGeometry;
    Sheet& mSheet;
};

void trimCuts(Sheet& sheet, const SheetGeometry& g) {
    const double t = g.trim;
    if (t <= kEps) {
        return;
    }
    // The kerf lies in the trimmed edge; an edge narrower than it is cut off whole.
    const double in = t > g.kerf / 2 ? t - g.kerf / 2 : t / 2;
    const double xLow = in;
    const double xHigh = g.length - in;
    const double yLow = in;
    const double yHigh = g.width - in;
    const Cut cuts[] = {{xLow, 0, xLow, g.width, 0},
                        {xHigh, 0, xHigh, g.width, 0},
                        {xLow, yLow, xHigh, yLow, 0},
                        {xLow, yHigh, xHigh, yHigh, 0}};
    for (const Cut& cut : cuts) {
        sheet.cutLength += cut.length();
        sheet.cuts.push_back(cut);
    }
}

}  // namespace

double SheetLayout::usedA(double kerf) const {
    double used = 0;
    for (std::size_t i = 0; i < strips.size(); ++i) {
        used += strips[i].width + (i > 0 ? kerf : 0);
    }
    return used;
}

Sheet sheetFromLayout(const SheetLayout& layout, const SheetGeometry& g,
                      const std::vector<KindName>& kinds, bool keepLeftover,
                      const SheetSize& keep) {
    Sheet sheet;
    sheet.length = g.length;
    sheet.width = g.width;
    const double k = g.kerf;
    const double sizeA = (layout.aAlongLength ? g.length : g.width) - 2 * g.trim;
    const double sizeB = (layout.aAlongLength ? g.width : g.length) - 2 * g.trim;
    FrameWriter out(layout, g, sheet);
    trimCuts(sheet, g);
    // The rests that are worth keeping, each cut free by the cut that ends
    // its strip or row.
    std::vector<Rect> rests;
    auto rest = [&](double a, double b, double sizeOfA, double sizeOfB) {
        if (sizeOfA <= kEps || sizeOfB <= kEps) {
            return;
        }
        const Rect rect = out.rect(a, b, sizeOfA, sizeOfB);
        const bool kept = (rect.length + kEps >= keep.length && rect.width + kEps >= keep.width) ||
                          (rect.length + kEps >= keep.width && rect.width + kEps >= keep.length);
        if (kept) {
            rests.push_back(rect);
        }
    };

    double stripA = 0;
    for (const LayoutStrip& strip : layout.strips) {
        const double stripEnd = stripA + strip.width;
        if (sizeA - stripEnd > kEps) {
            out.cutAtA(stripEnd + k / 2, 0, sizeB, 1);
        }
        double rowB = 0;
        for (const LayoutRow& row : strip.rows) {
            const double rowEnd = rowB + row.height;
            if (sizeB - rowEnd > kEps) {
                out.cutAtB(rowEnd + k / 2, stripA, stripEnd, 2);
            }
            double itemA = stripA;
            for (const LayoutItem& item : row.items) {
                const double itemEnd = itemA + item.a;
                if (stripEnd - itemEnd > kEps) {
                    out.cutAtA(itemEnd + k / 2, rowB, rowEnd, 3);
                }
                // The one cut that frees a part lower than its row.
                if (row.height - item.b > kEps) {
                    out.cutAtB(rowB + item.b + k / 2, itemA, itemEnd, 4);
                }
                const KindName& name = kinds[static_cast<std::size_t>(item.kind)];
                sheet.parts.push_back({name.part, name.label, out.rect(itemA, rowB, item.a, item.b),
                                       item.turned, name.grain});
                sheet.usedArea += item.a * item.b;
                itemA = itemEnd + k;
            }
            rowB = rowEnd + k;
        }
        rest(stripA, rowB, strip.width, sizeB - rowB);
        stripA = stripEnd + k;
    }
    if (!layout.strips.empty()) {
        rest(stripA, 0, sizeA - stripA, sizeB);
        // The rest beyond the strips first: on the last sheet it is the leftover.
        if (!rests.empty() && rests.back() == out.rect(stripA, 0, sizeA - stripA, sizeB)) {
            std::rotate(rests.begin(), rests.end() - 1, rests.end());
        }
    }
    sheet.offcuts = std::move(rests);

    double leftoverArea = 0;
    if (keepLeftover && !layout.strips.empty()) {
        const double restA = sizeA - stripA;
        if (restA > kEps) {
            sheet.leftover = out.rect(stripA, 0, restA, sizeB);
            leftoverArea = sheet.leftover->area();
        }
    }
    sheet.wasteArea = g.length * g.width - sheet.usedArea - leftoverArea;
    return sheet;
}

}  // namespace cutlist
