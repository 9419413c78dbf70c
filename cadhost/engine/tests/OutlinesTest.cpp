#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "Drawing.h"
#include "TestDxf.h"

using namespace cad;

namespace {

// Entities in the groups() form, handles counted up from 0x100 so that each
// test knows them by construction.
class Entities {
public:
    QString line(const std::string& layer, double x0, double y0, double x1, double y1,
                 const std::string& extra = "") {
        return add("LINE", layer,
                   "10 " + num(x0) + " 20 " + num(y0) + " 30 0 11 " + num(x1) + " 21 " + num(y1) +
                       " 31 0 " + extra);
    }
    // Counter-clockwise from a0 to a1 degrees.
    QString arc(const std::string& layer, double cx, double cy, double r, double a0, double a1) {
        return add("ARC", layer,
                   "10 " + num(cx) + " 20 " + num(cy) + " 30 0 40 " + num(r) + " 50 " + num(a0) +
                       " 51 " + num(a1));
    }
    QString circle(const std::string& layer, double cx, double cy, double r) {
        return add("CIRCLE", layer, "10 " + num(cx) + " 20 " + num(cy) + " 30 0 40 " + num(r));
    }
    // A light polyline through the points; bulges per vertex when given.
    QString polyline(const std::string& layer, const std::vector<std::pair<double, double>>& pts,
                     bool closed, const std::vector<double>& bulges = {},
                     const std::string& extra = "") {
        std::string body = "90 " + std::to_string(pts.size()) + " 70 " + (closed ? "1" : "0") + " ";
        for (std::size_t i = 0; i < pts.size(); ++i) {
            body += "10 " + num(pts[i].first) + " 20 " + num(pts[i].second) + " ";
            if (i < bulges.size()) {
                body += "42 " + num(bulges[i]) + " ";
            }
        }
        return add("LWPOLYLINE", layer, body + extra);
    }
    QString rectangle(const std::string& layer, double x0, double y0, double x1, double y1) {
        return polyline(layer, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
    }
    // The same rectangle as four lines, drawn in no particular order or sense.
    std::vector<QString> lineRectangle(const std::string& layer, double x0, double y0, double x1,
                                       double y1) {
        return {line(layer, x1, y0, x1, y1), line(layer, x0, y0, x1, y0),
                line(layer, x0, y1, x0, y0), line(layer, x0, y1, x1, y1)};
    }
    void raw(const std::string& groups) { mText += " " + groups; }

    [[nodiscard]] std::unique_ptr<Drawing> drawing() const {
        return Drawing::fromBytes(test::drawing("", mText), QStringLiteral("flat.dxf"));
    }

private:
    static std::string num(double v) {
        std::ostringstream out;
        out.precision(17);
        out << v;
        return out.str();
    }
    QString add(const std::string& type, const std::string& layer, const std::string& body) {
        const QString handle = QString::number(mNext++, 16).toUpper();
        mText += " 0 " + type + " 5 " + handle.toStdString() + " 8 " + layer + " " + body;
        return handle;
    }
    std::string mText;
    unsigned mNext = 0x100;
};

OutlineOptions options(bool axes = false) {
    OutlineOptions o;
    o.axes = axes;
    return o;
}

std::vector<QString> sorted(std::vector<QString> handles) {
    std::sort(handles.begin(), handles.end(), [](const QString& a, const QString& b) {
        return a.toULongLong(nullptr, 16) < b.toULongLong(nullptr, 16);
    });
    return handles;
}

}  // namespace

// A panel with rounded corners and a tab, drawn as lines and arcs in mixed
// order and sense, with a round hole, a slot and a small part cut from the
// waste inside a large hole.
TEST(Outlines, ChainedPanelWithTabHolesAndAPartInsideAHole) {
    Entities e;
    const std::string L = "BOARD_18MM";
    std::vector<QString> panel;
    // 0..800 x 0..500, corners of radius 20, a tab 100 wide and 10 deep on top.
    panel.push_back(e.line(L, 20, 0, 780, 0));
    panel.push_back(e.arc(L, 780, 20, 20, 270, 360));
    panel.push_back(e.line(L, 800, 480, 800, 20));  // drawn backwards
    panel.push_back(e.arc(L, 780, 480, 20, 0, 90));
    panel.push_back(e.line(L, 780, 500, 450, 500));
    panel.push_back(e.line(L, 450, 500, 450, 510));
    panel.push_back(e.line(L, 350, 510, 450, 510));
    panel.push_back(e.line(L, 350, 510, 350, 500));
    panel.push_back(e.line(L, 350, 500, 20, 500));
    panel.push_back(e.arc(L, 20, 480, 20, 90, 180));
    panel.push_back(e.line(L, 0, 20, 0, 480));
    panel.push_back(e.arc(L, 20, 20, 20, 180, 270));
    const QString drill = e.circle(L, 100, 100, 4);
    const QString slot =
        e.polyline(L, {{200, 100}, {300, 100}, {300, 110}, {200, 110}}, true, {0, 1, 0, 1});
    const std::vector<QString> bigHole = e.lineRectangle(L, 400, 100, 700, 400);
    const QString inner = e.rectangle(L, 450, 150, 650, 350);
    const QString innerHole = e.circle(L, 550, 250, 10);

    const auto drawing = e.drawing();
    const OutlineScan& scan = drawing->outlines(options());
    ASSERT_EQ(scan.parts.size(), 2u);
    EXPECT_EQ(scan.openChains, 0);

    const FlatPart& big = scan.parts[0];
    EXPECT_EQ(big.handles, sorted(panel));
    EXPECT_EQ(big.handles.front(), panel.front());
    EXPECT_EQ(big.layer, QString::fromStdString(L));
    EXPECT_NEAR(big.x, 800, 1e-9);
    EXPECT_NEAR(big.y, 510, 1e-9);
    EXPECT_EQ(big.cutOuts, 3);
    std::vector<QString> cut{drill, slot};
    cut.insert(cut.end(), bigHole.begin(), bigHole.end());
    EXPECT_EQ(sorted(big.cutOutHandles), sorted(cut));
    EXPECT_NEAR(big.normal.z, 1.0, 1e-12);

    const FlatPart& small = scan.parts[1];
    EXPECT_EQ(small.handles, std::vector<QString>{inner});
    EXPECT_DOUBLE_EQ(small.x, 200);
    EXPECT_DOUBLE_EQ(small.y, 200);
    EXPECT_EQ(small.cutOuts, 1);
    EXPECT_EQ(small.cutOutHandles, std::vector<QString>{innerHole});
}

// Round outlines take the true extremes of their arcs, not of their steps.
TEST(Outlines, ClosedCurvesAreOutlinesOfTheirOwn) {
    Entities e;
    const QString circle = e.circle("CUT", 0, 0, 37.5);
    const QString ellipse = [&] {
        e.raw(
            "0 ELLIPSE 5 1FF 8 CUT 10 500 20 0 30 0 11 60 21 0 31 0 40 0.5 41 0 42 "
            "6.283185307179586");
        return QStringLiteral("1FF");
    }();
    // A slot: two straight sides and two half circles, bulges of 1.
    const QString slot =
        e.polyline("CUT", {{1000, 0}, {1100, 0}, {1100, 20}, {1000, 20}}, true, {0, 1, 0, 1});
    const auto drawing = e.drawing();
    const OutlineScan& scan = drawing->outlines(options());
    ASSERT_EQ(scan.parts.size(), 3u);
    EXPECT_EQ(scan.parts[0].handles, std::vector<QString>{circle});
    EXPECT_DOUBLE_EQ(scan.parts[0].x, 75);
    EXPECT_DOUBLE_EQ(scan.parts[0].y, 75);
    EXPECT_EQ(scan.parts[1].handles, std::vector<QString>{slot});
    EXPECT_NEAR(scan.parts[1].x, 120, 1e-9);
    EXPECT_NEAR(scan.parts[1].y, 20, 1e-9);
    EXPECT_EQ(scan.parts[2].handles, std::vector<QString>{ellipse});
    EXPECT_NEAR(scan.parts[2].x, 120, 1e-9);
    EXPECT_NEAR(scan.parts[2].y, 60, 1e-9);
}

// A part turned on a nested sheet: its box grows, its smallest rectangle
// keeps the true size.
TEST(Outlines, TurnedPartMeasuredAlongItsOwnSidesWithAxes) {
    Entities e;
    const double a = 30 * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    auto turn = [&](double x, double y) {
        return std::pair{1000 + x * c - y * s, 200 + x * s + y * c};
    };
    const auto p0 = turn(0, 0), p1 = turn(300, 0), p2 = turn(300, 100), p3 = turn(0, 100);
    e.line("0", p0.first, p0.second, p1.first, p1.second);
    e.line("0", p2.first, p2.second, p1.first, p1.second);
    e.line("0", p2.first, p2.second, p3.first, p3.second);
    e.line("0", p0.first, p0.second, p3.first, p3.second);
    const auto drawing = e.drawing();

    const FlatPart boxed = drawing->outlines(options(false)).parts.at(0);
    EXPECT_NEAR(boxed.x, 300 * c + 100 * s, 1e-9);
    EXPECT_NEAR(boxed.y, 300 * s + 100 * c, 1e-9);
    const FlatPart turned = drawing->outlines(options(true)).parts.at(0);
    EXPECT_NEAR(turned.x, 300, 1e-9);
    EXPECT_NEAR(turned.y, 100, 1e-9);
}

// Layers: notes, dimensions, title blocks and frames hold no outlines, not
// even cut-outs, unless the layers are named.
TEST(Outlines, AnnotationLayersAreLeftOutUnlessNamed) {
    Entities e;
    const QString panel = e.rectangle("Plywood_18mm", 0, 0, 600, 400);
    e.rectangle("Dimensions", 100, 100, 200, 200);
    e.rectangle("NOTES", 300, 100, 400, 200);
    const QString frame = e.rectangle("Title_Frame", -50, -50, 1000, 800);
    const QString cut = e.rectangle("CUT", 2000, 0, 2100, 100);
    const auto drawing = e.drawing();

    const OutlineScan& all = drawing->outlines(options());
    ASSERT_EQ(all.parts.size(), 2u);
    EXPECT_EQ(all.parts[0].handles.front(), panel);
    EXPECT_EQ(all.parts[0].cutOuts, 0);
    EXPECT_EQ(all.parts[1].handles.front(), cut);

    OutlineOptions named = options();
    named.layers = {QStringLiteral("cut"), QStringLiteral("TITLE_FRAME")};
    const OutlineScan& only = drawing->outlines(named);
    ASSERT_EQ(only.parts.size(), 2u);
    EXPECT_EQ(only.parts[0].handles.front(), frame);
    EXPECT_EQ(only.parts[0].cutOuts, 0);  // the panel's layer is not taken
    EXPECT_EQ(only.parts[1].handles.front(), cut);
}

// Bad input: what is not a closed outline, what is drawn twice, and what a
// gap tolerance joins.
TEST(Outlines, OpenChainsTwinsZeroLengthAndTheGap) {
    Entities e;
    // A rectangle of lines with one side drawn twice (once backwards) and a
    // zero-length line at a corner; one whose corner is 0.005 apart (closed
    // within the gap) and one whose corner is 0.02 apart (open).
    std::vector<QString> panel = e.lineRectangle("0", 0, 0, 500, 300);
    const QString twin = e.line("0", 500, 300, 500, 0);
    e.line("0", 0, 0, 0, 0);
    const std::vector<QString> nearly{
        e.line("0", 0, 1000.005, 0, 1300), e.line("0", 0, 1300, 500, 1300),
        e.line("0", 500, 1300, 500, 1000), e.line("0", 500, 1000, 0, 1000)};
    e.line("0", 0, 2000.02, 0, 2300);
    e.line("0", 0, 2300, 500, 2300);
    e.line("0", 500, 2300, 500, 2000);
    e.line("0", 500, 2000, 0, 2000);
    // A rectangle whose ends are 0.4 apart, and an open polyline with a
    // wider gap.
    e.line("0", 1000, 0, 1200, 0);
    e.line("0", 1200, 0, 1200, 100);
    e.line("0", 1200, 100, 1000, 100);
    e.line("0", 1000, 100, 1000, 0.4);
    e.polyline("0", {{2000, 0}, {2100, 0}, {2100, 100}, {2000, 3}}, false);
    // A lone line and a cross of two lines: marks, not open outlines.
    e.line("0", 3000, 0, 3000, 50);
    e.line("0", 3100, 0, 3120, 20);
    e.line("0", 3100, 20, 3120, 0);
    // A closed polyline drawn twice.
    const QString once = e.rectangle("0", 4000, 0, 4100, 100);
    const QString again = e.rectangle("0", 4000, 0, 4100, 100);
    const auto drawing = e.drawing();
    const OutlineScan& scan = drawing->outlines(options());

    ASSERT_EQ(scan.parts.size(), 3u);
    panel.push_back(twin);
    EXPECT_EQ(scan.parts[0].handles, sorted(panel));
    EXPECT_DOUBLE_EQ(scan.parts[0].x, 500);
    EXPECT_DOUBLE_EQ(scan.parts[0].y, 300);
    EXPECT_EQ(scan.parts[1].handles, sorted(nearly));
    EXPECT_EQ(scan.parts[2].handles, sorted({once, again}));

    EXPECT_EQ(scan.openChains, 3);
    EXPECT_NEAR(scan.largestGap, 3, 1e-9);
    EXPECT_NEAR(scan.gapAt.x, 2000, 1e-9);
    EXPECT_NEAR(scan.gapAt.y, 1.5, 1e-9);
}

// Self-crossing outlines are parts measured by their box; entities with a
// thickness and texts make no outline.
TEST(Outlines, SelfCrossingThicknessAndOtherKinds) {
    Entities e;
    // A bow tie of four lines crossing in the middle.
    e.line("0", 0, 0, 100, 50);
    e.line("0", 100, 50, 100, 0);
    e.line("0", 100, 0, 0, 50);
    e.line("0", 0, 50, 0, 0);
    // A rectangle of lines with a thickness: a part of its own kind.
    e.line("0", 1000, 0, 1100, 0, "39 18");
    e.line("0", 1100, 0, 1100, 100, "39 18");
    e.line("0", 1100, 100, 1000, 100, "39 18");
    e.line("0", 1000, 100, 1000, 0, "39 18");
    e.polyline("0", {{2000, 0}, {2100, 0}, {2100, 100}}, true, {}, "39 18");
    e.raw("0 TEXT 5 2000 8 0 10 3000 20 0 30 0 40 2.5 1 ABC");
    e.raw(
        "0 SOLID 5 2001 8 0 10 4000 20 0 30 0 11 4100 21 0 31 0 12 4000 22 100 32 0 13 4100 "
        "23 100 33 0");
    const auto drawing = e.drawing();
    const OutlineScan& scan = drawing->outlines(options());
    ASSERT_EQ(scan.parts.size(), 1u);
    EXPECT_EQ(scan.parts[0].handles.size(), 4u);
    EXPECT_DOUBLE_EQ(scan.parts[0].x, 100);
    EXPECT_DOUBLE_EQ(scan.parts[0].y, 50);
    EXPECT_EQ(scan.openChains, 0);
}

// An outline in a vertical plane is measured in that plane; a hole in
// another plane is not its cut-out.
TEST(Outlines, OutlinesInOtherPlanes) {
    Entities e;
    e.raw("0 LINE 5 10 8 0 10 0 20 5 30 0 11 600 21 5 31 0");
    e.raw("0 LINE 5 11 8 0 10 600 20 5 30 0 11 600 21 5 31 300");
    e.raw("0 LINE 5 12 8 0 10 600 20 5 30 300 11 0 21 5 31 300");
    e.raw("0 LINE 5 13 8 0 10 0 20 5 30 300 11 0 21 5 31 0");
    e.rectangle("0", 100, 0, 200, 10);
    const auto drawing = e.drawing();
    const OutlineScan& scan = drawing->outlines(options());
    ASSERT_EQ(scan.parts.size(), 2u);
    EXPECT_EQ(scan.parts[0].handles.front(), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(scan.parts[0].x, 600);
    EXPECT_DOUBLE_EQ(scan.parts[0].y, 300);
    EXPECT_NEAR(std::fabs(scan.parts[0].normal.y), 1.0, 1e-12);
    EXPECT_NEAR(std::fabs(scan.parts[0].offset), 5.0, 1e-12);
    EXPECT_EQ(scan.parts[0].cutOuts, 0);
}

// The exporter's R12 file: a panel with a notch and a square hole, each
// LINE's groups in the order 8, 10, 11, 20, 21, no handles in the file.
TEST(Outlines, ExporterR12Panel) {
    const auto drawing = Drawing::load(
        QStringLiteral(DETALEX_SOURCE_DIR "/cadhost/engine/tests/data/panel-outline-r12.dxf"));
    const OutlineScan& scan = drawing->outlines(options());
    ASSERT_EQ(scan.parts.size(), 1u);
    EXPECT_DOUBLE_EQ(scan.parts[0].x, 600);
    EXPECT_DOUBLE_EQ(scan.parts[0].y, 400);
    EXPECT_EQ(scan.parts[0].handles.size(), 8u);
    EXPECT_EQ(scan.parts[0].handles.front(), drawing->entityAt(0)->handle());
    EXPECT_EQ(scan.parts[0].cutOuts, 1);
    EXPECT_EQ(scan.parts[0].cutOutHandles.size(), 4u);
    EXPECT_EQ(scan.openChains, 0);
    EXPECT_FALSE(drawing->isModified());
}

// The answer is kept for reading in batches; erasing a piece of a chain
// opens it on the next search.
TEST(Outlines, EraseOpensTheChain) {
    Entities e;
    const std::vector<QString> sides = e.lineRectangle("0", 0, 0, 100, 50);
    const auto drawing = e.drawing();
    ASSERT_EQ(drawing->outlines(options()).parts.size(), 1u);
    drawing->entity(sides[2])->erase();
    const OutlineScan& after = drawing->outlines(options());
    EXPECT_TRUE(after.parts.empty());
    EXPECT_EQ(after.openChains, 1);
    EXPECT_NEAR(after.largestGap, 50, 1e-9);
}
