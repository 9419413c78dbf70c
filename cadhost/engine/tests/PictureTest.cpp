// What the view draws of an entity: visible edges of faces and meshes, texts as
// texts in their plane, solid hatches as filled loops.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Drawing.h"
#include "Picture.h"
#include "TestDxf.h"

using namespace cad;

namespace {

Picture pictureOf(const std::string& entities, const std::string& blocks = "") {
    static std::unique_ptr<Drawing> keep;
    keep = Drawing::fromBytes(test::drawing(blocks, entities), QStringLiteral("p.dxf"));
    return keep->entityAt(0)->picture();
}

std::vector<std::size_t> lineSizes(const Picture& p) {
    std::vector<std::size_t> sizes;
    for (const Polyline& l : p.lines) {
        sizes.push_back(l.size());
    }
    return sizes;
}

struct EdgeCase {
    const char* what;
    std::string entity;
    std::vector<std::size_t> sizes;  // points of each polyline drawn
};

TEST(Picture, FacesAndMeshesShowTheirVisibleEdges) {
    const EdgeCase cases[] = {
        {"3D face with its first and third edges hidden (70 = 1 + 4)",
         "0 3DFACE 8 0 10 0 20 0 30 0 11 1 21 0 31 0 12 1 22 1 32 0 13 0 23 1 33 0 70 5",
         {2, 2}},
        {"3D face, all edges shown: one closed ring",
         "0 3DFACE 8 0 10 0 20 0 30 0 11 1 21 0 31 0 12 1 22 1 32 0 13 0 23 1 33 0",
         {5}},
        {"polyface mesh: the edge from corner 3 hidden leaves one run of three edges",
         "0 POLYLINE 8 0 66 1 70 64 71 4 72 1 "
         "0 VERTEX 8 0 10 0 20 0 30 0 70 192 0 VERTEX 8 0 10 1 20 0 30 0 70 192 "
         "0 VERTEX 8 0 10 1 20 1 30 0 70 192 0 VERTEX 8 0 10 0 20 1 30 0 70 192 "
         "0 VERTEX 8 0 10 0 20 0 30 0 70 128 71 1 72 2 73 -3 74 4 0 SEQEND 8 0",
         {4}},
        {"polygon mesh of 2 x 3 vertices: two rows and three columns",
         "0 POLYLINE 8 0 66 1 70 16 71 2 72 3 "
         "0 VERTEX 8 0 10 0 20 0 30 0 70 64 0 VERTEX 8 0 10 1 20 0 30 0 70 64 "
         "0 VERTEX 8 0 10 2 20 0 30 0 70 64 0 VERTEX 8 0 10 0 20 1 30 0 70 64 "
         "0 VERTEX 8 0 10 1 20 1 30 1 70 64 0 VERTEX 8 0 10 2 20 1 30 0 70 64 0 SEQEND 8 0",
         {3, 3, 2, 2, 2}},
        {"mesh with one quadrilateral face: a closed ring",
         "0 MESH 8 0 100 AcDbSubDMesh 71 2 72 0 91 0 92 4 10 0 20 0 30 0 10 1 20 0 30 0 "
         "10 1 20 1 30 0 10 0 20 1 30 0 93 5 90 4 90 0 90 1 90 2 90 3",
         {5}},
    };
    for (const EdgeCase& c : cases) {
        EXPECT_EQ(lineSizes(pictureOf(c.entity)), c.sizes) << c.what;
    }
}

TEST(Picture, TextsKeepTheirPlaneHeightRotationAndWidth) {
    Picture p = pictureOf(
        "0 TEXT 8 0 10 5 20 6 30 0 40 10 1 A%%c1 50 30 41 0.6 "
        "0 TEXT 8 0 10 0 20 0 30 0 40 2 1 mid 72 1 73 2 11 50 21 60 31 0");
    ASSERT_TRUE(p.lines.empty()) << "a text is drawn as text, not as its box";
    ASSERT_EQ(p.texts.size(), 1u);
    const TextItem& t = p.texts[0];
    EXPECT_EQ(t.lines, QStringList{QStringLiteral("A\u23001")});
    EXPECT_DOUBLE_EQ(t.height, 10);
    EXPECT_DOUBLE_EQ(t.widthFactor, 0.6);
    EXPECT_NEAR(t.frame.x.x, std::cos(std::numbers::pi / 6), 1e-12);
    EXPECT_NEAR(t.frame.x.y, 0.5, 1e-12);
    EXPECT_NEAR(t.frame.y.x, -0.5, 1e-12);
    EXPECT_EQ(t.frame.origin, (Vec3{5, 6, 0}));
    EXPECT_EQ(t.horizontal, TextItem::Horizontal::Left);
    EXPECT_EQ(t.vertical, TextItem::Vertical::Baseline);

    // Centred in the middle: placed at the second point.
    std::unique_ptr<Drawing> d = Drawing::fromBytes(
        test::drawing("", "0 TEXT 8 0 10 0 20 0 30 0 40 2 1 mid 72 1 73 2 11 50 21 60 31 0"),
        QStringLiteral("t.dxf"));
    const Picture centred = d->entityAt(0)->picture();
    ASSERT_EQ(centred.texts.size(), 1u);
    EXPECT_EQ(centred.texts[0].frame.origin, (Vec3{50, 60, 0}));
    EXPECT_EQ(centred.texts[0].horizontal, TextItem::Horizontal::Centre);
    EXPECT_EQ(centred.texts[0].vertical, TextItem::Vertical::Middle);
}

TEST(Picture, MTextParagraphsAndAttributes) {
    const Picture m =
        pictureOf("0 MTEXT 8 0 10 1 20 2 30 0 40 3 71 5 1 {\\fArial|b1;one}\\Ptwo 11 0 21 1 31 0");
    ASSERT_EQ(m.texts.size(), 1u);
    EXPECT_EQ(m.texts[0].lines, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(m.texts[0].horizontal, TextItem::Horizontal::Centre);
    EXPECT_EQ(m.texts[0].vertical, TextItem::Vertical::Middle);
    EXPECT_NEAR(m.texts[0].frame.x.y, 1.0, 1e-12) << "the direction of group 11";

    // A block reference shows its attributes, but not an invisible one.
    const std::string block =
        "0 BLOCK 8 0 2 B 70 2 10 0 20 0 30 0 0 LINE 8 0 10 0 20 0 30 0 11 1 "
        "21 0 31 0 0 ENDBLK 8 0 ";
    const Picture withAttributes = pictureOf(
        "0 INSERT 8 0 66 1 2 B 10 100 20 0 30 0 "
        "0 ATTRIB 8 0 10 100 20 0 30 0 40 2 1 shown 2 T1 70 0 "
        "0 ATTRIB 8 0 10 100 20 5 30 0 40 2 1 hidden 2 T2 70 1 0 SEQEND 8 0",
        block);
    ASSERT_EQ(withAttributes.texts.size(), 1u);
    EXPECT_EQ(withAttributes.texts[0].lines, QStringList{QStringLiteral("shown")});
    EXPECT_EQ(withAttributes.lines.size(), 1u) << "the block's line";
}

TEST(Picture, SolidHatchesAreFilledLoops) {
    const std::string square =
        "92 2 72 0 73 1 93 4 10 0 20 0 10 10 20 0 10 10 20 10 10 0 20 10 97 0 ";
    const std::string hole = "92 3 93 1 72 2 10 5 20 5 40 2 50 0 51 360 73 1 97 0 ";
    const Picture solid = pictureOf("0 HATCH 8 0 10 0 20 0 30 0 2 SOLID 70 1 71 0 91 2 " + square +
                                    hole + "75 0 76 1 98 0");
    ASSERT_EQ(solid.fills.size(), 1u);
    EXPECT_EQ(solid.fills[0].loopStarts, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(solid.fills[0].end, solid.lines.size());
    EXPECT_EQ(solid.lines.size(), 2u) << "the square path and the circle edge";

    const Picture pattern = pictureOf("0 HATCH 8 0 10 0 20 0 30 0 2 ANSI31 70 0 71 0 91 1 " +
                                      square + "75 0 76 1 98 0");
    EXPECT_TRUE(pattern.fills.empty());
    EXPECT_EQ(pattern.lines.size(), 1u) << "a pattern hatch shows its boundary";
}

TEST(Picture, BodiesAreDrawnByTheirEdges) {
    // The DXF 2018 sample: every part a box body in SAB data, shown by its 12 edges.
    std::unique_ptr<Drawing> d =
        Drawing::load(QStringLiteral(DETALEX_SOURCE_DIR "/samples/cabinet-2018.dxf"));
    int bodies = 0;
    for (int i = 0; i < d->count(); ++i) {
        const Entity* e = d->entityAt(i);
        if (e->type() != QLatin1String("3DSOLID")) {
            continue;
        }
        ++bodies;
        const Picture p = e->picture();
        EXPECT_EQ(p.lines.size(), 12u) << e->handle().toStdString();
        const Box box = *e->extents().box;
        for (const Polyline& line : p.lines) {
            for (const Vec3& q : line) {
                for (int k = 0; k < 3; ++k) {
                    EXPECT_GE(q[k], box.min[k] - 1e-6);
                    EXPECT_LE(q[k], box.max[k] + 1e-6);
                }
            }
        }
    }
    EXPECT_GT(bodies, 5);

    // Curved faces of another writer's bodies: arcs, sampled finely.
    std::unique_ptr<Drawing> curved = Drawing::load(test::fixture("3dsolids.dxf"));
    for (int i = 0; i < curved->count(); ++i) {
        const Picture p = curved->entityAt(i)->picture();
        std::size_t points = 0;
        for (const Polyline& line : p.lines) {
            points += line.size();
        }
        EXPECT_GT(points, 24u) << "solid " << i;
    }
}

// Lines in a block, one for each rule of colour, linetype and lineweight,
// placed through a reference nested one deep and through a direct one.
TEST(Picture, PiecesInsideBlocksShowAsTheirRulesSay) {
    const std::string text = test::groups(
        "0 SECTION 2 HEADER 9 $ACADVER 1 AC1015 0 ENDSEC "
        "0 SECTION 2 TABLES 0 TABLE 2 LAYER 70 3 "
        "0 LAYER 2 0 70 0 62 7 6 CONTINUOUS "
        "0 LAYER 2 Yellow 70 0 62 2 6 DASHED 370 50 "
        "0 LAYER 2 GREEN 70 0 62 -3 6 DOT 370 18 "
        "0 ENDTAB 0 ENDSEC "
        "0 SECTION 2 BLOCKS "
        "0 BLOCK 8 0 2 INNER 70 0 10 0 20 0 30 0 "
        "0 LINE 8 0 62 5 6 CENTER 370 35 10 0 20 0 30 0 11 1 21 0 31 0 "
        "0 LINE 8 0 62 0 6 BYBLOCK 370 -2 10 0 20 1 30 0 11 1 21 1 31 0 "
        "0 LINE 8 GREEN 62 256 6 BYLAYER 370 -1 10 0 20 2 30 0 11 1 21 2 31 0 "
        "0 LINE 8 0 62 256 6 BYLAYER 370 -1 10 0 20 3 30 0 11 1 21 3 31 0 "
        "0 LINE 8 0 10 0 20 4 30 0 11 1 21 4 31 0 "
        "0 ENDBLK 8 0 "
        "0 BLOCK 8 0 2 OUTER 70 0 10 0 20 0 30 0 "
        "0 INSERT 8 0 62 0 6 BYBLOCK 370 -2 2 INNER 10 0 20 0 30 0 "
        "0 ENDBLK 8 0 "
        "0 ENDSEC 0 SECTION 2 ENTITIES "
        "0 INSERT 8 YELLOW 62 1 6 HIDDEN 370 70 2 OUTER 10 0 20 0 30 0 "
        "0 INSERT 8 GREEN 62 6 2 INNER 10 5 20 0 30 0 "
        "0 ENDSEC 0 EOF");
    std::unique_ptr<Drawing> d =
        Drawing::fromBytes(QByteArray::fromStdString(text), QStringLiteral("b.dxf"));
    struct Shown {
        int color;
        const char* linetype;
        int lineweight;
    };
    struct Case {
        const char* reference;
        Shown lines[5];  // explicit, by block, by layer GREEN, by layer on 0, nothing said
    };
    const Case cases[] = {
        {"red HIDDEN 0.70 on Yellow, holding INNER by block on layer 0",
         {{5, "CENTER", 35},
          {1, "HIDDEN", 70},
          {3, "DOT", 18},
          {2, "DASHED", 50},
          {2, "DASHED", 50}}},
        {"magenta by layer on GREEN",
         {{5, "CENTER", 35}, {6, "DOT", 18}, {3, "DOT", 18}, {3, "DOT", 18}, {3, "DOT", 18}}},
    };
    ASSERT_EQ(d->count(), 2);
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(cases[r].reference);
        const Picture p = d->entityAt(r)->picture();
        ASSERT_EQ(p.pieces.size(), 5u);
        for (std::size_t k = 0; k < 5; ++k) {
            SCOPED_TRACE(k);
            const PicturePiece& piece = p.pieces[k];
            EXPECT_EQ(piece.lineEnd, k + 1);
            EXPECT_EQ(piece.color, cases[r].lines[k].color);
            EXPECT_EQ(piece.linetype.toStdString(), cases[r].lines[k].linetype);
            EXPECT_EQ(piece.lineweight, cases[r].lines[k].lineweight);
        }
    }
}

}  // namespace
