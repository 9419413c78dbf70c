#include <gtest/gtest.h>

#include "Drawing.h"
#include "TestDxf.h"

using namespace cad;

namespace {

const std::string kBlockB =
    "0 BLOCK 8 0 2 B 70 0 10 0 20 0 30 0 0 LINE 8 0 10 0 20 0 30 0 11 1 21 0 31 0 0 ENDBLK 8 0 ";
const std::string kBlockA =
    "0 BLOCK 8 0 2 A 70 0 10 0 20 0 30 0 0 INSERT 8 0 2 B 10 10 20 0 30 0 50 90 0 ENDBLK 8 0 ";
const std::string kEmpty = "0 BLOCK 8 0 2 EMPTY 70 0 10 0 20 0 30 0 0 ENDBLK 8 0 ";
const std::string kSelf =
    "0 BLOCK 8 0 2 SELF 70 0 10 0 20 0 30 0 0 INSERT 8 0 2 LOOP 10 0 20 0 30 0 0 ENDBLK 8 0 "
    "0 BLOCK 8 0 2 LOOP 70 0 10 0 20 0 30 0 0 INSERT 8 0 2 SELF 10 1 20 0 30 0 0 ENDBLK 8 0 ";

struct Case {
    const char* name;
    std::string entity;
    bool has;
    Vec3 min, max;
};

const Case kCases[] = {
    {"line with thickness",
     "0 LINE 8 0 39 2 10 0 20 0 30 0 11 3 21 4 31 0",
     true,
     {0, 0, 0},
     {3, 4, 2}},
    {"point with thickness", "0 POINT 8 0 39 3 10 1 20 2 30 3", true, {1, 2, 3}, {1, 2, 6}},
    {"circle on an x extrusion",
     "0 CIRCLE 8 0 10 0 20 0 30 5 40 1 210 1 220 0 230 0",
     true,
     {5, -1, -1},
     {5, 1, 1}},
    {"quarter arc", "0 ARC 8 0 10 1 20 1 30 0 40 2 50 0 51 90", true, {1, 1, 0}, {3, 3, 0}},
    {"arc across 0 degrees",
     "0 ARC 8 0 10 0 20 0 30 0 40 1 50 270 51 90",
     true,
     {0, -1, 0},
     {1, 1, 0}},
    {"light polyline with a bulge",
     "0 LWPOLYLINE 8 0 90 2 70 0 10 0 20 0 42 1 10 2 20 0",
     true,
     {0, -1, 0},
     {2, 0, 0}},
    {"light polyline, elevation and thickness",
     "0 LWPOLYLINE 8 0 90 2 70 0 38 2 39 1 10 0 20 0 10 4 20 3",
     true,
     {0, 0, 2},
     {4, 3, 3}},
    {"heavy polyline, clockwise bulge, elevation, thickness",
     "0 POLYLINE 8 0 66 1 10 0 20 0 30 3 39 1 70 0 0 VERTEX 8 0 10 0 20 0 30 0 42 -1 0 VERTEX 8 0 "
     "10 2 20 0 30 0 "
     "0 SEQEND 8 0",
     true,
     {0, 0, 3},
     {2, 1, 4}},
    {"polyface mesh ignores face records",
     "0 POLYLINE 8 0 66 1 10 0 20 0 30 0 70 64 71 3 72 1 0 VERTEX 8 0 10 1 20 1 30 1 70 192 0 "
     "VERTEX 8 0 10 2 20 1 "
     "30 1 70 192 0 VERTEX 8 0 10 2 20 2 30 1 70 192 0 VERTEX 8 0 10 0 20 0 30 0 70 128 71 1 72 2 "
     "73 3 0 SEQEND 8 0",
     true,
     {1, 1, 1},
     {2, 2, 1}},
    {"ellipse arc, first quarter",
     "0 ELLIPSE 8 0 10 0 20 0 30 0 11 2 21 0 31 0 40 0.5 41 0 42 1.5707963267948966",
     true,
     {0, 0, 0},
     {2, 1, 0}},
    {"ellipse arc, turned major axis",
     "0 ELLIPSE 8 0 10 0 20 0 30 0 11 0 21 2 31 0 40 0.5 41 0 42 3.141592653589793",
     true,
     {-1, -2, 0},
     {0, 2, 0}},
    {"3D face",
     "0 3DFACE 8 0 10 0 20 0 30 0 11 1 21 0 31 2 12 1 22 1 32 -1 13 0 23 1 33 0",
     true,
     {0, 0, -1},
     {1, 1, 2}},
    {"solid, thickness, reversed extrusion",
     "0 SOLID 8 0 39 2 10 1 20 1 30 0 11 2 21 1 31 0 12 1 22 2 32 0 13 2 23 2 33 0 210 0 220 0 230 "
     "-1",
     true,
     {-2, 1, -2},
     {-1, 2, 0}},
    {"quadratic spline, evaluated",
     "0 SPLINE 8 0 70 8 71 2 72 6 73 3 40 0 40 0 40 0 40 1 40 1 40 1 "
     "10 0 20 0 30 0 10 1 20 2 30 0 10 2 20 0 30 0",
     true,
     {0, 0, 0},
     {2, 1, 0}},
    {"cubic spline with its extreme just before the end",
     "0 SPLINE 8 0 70 8 71 3 72 8 73 4 40 0 40 0 40 0 40 0 40 1 40 1 40 1 40 1 10 0 20 0 30 0 10 0 "
     "20 1 30 0 "
     "10 3 20 1 30 0 10 2.9 20 0 30 0",
     true,
     {0, 0, 0},
     {2.9024455791453905, 0.75, 0}},
    {"wide light polyline",
     "0 LWPOLYLINE 8 0 90 2 70 0 43 2 10 0 20 0 10 10 20 0",
     true,
     {0, -1, 0},
     {10, 1, 0}},
    {"wide bulged light polyline",
     "0 LWPOLYLINE 8 0 90 2 70 0 43 1 10 0 20 0 42 1 10 2 20 0",
     true,
     {-0.5, -1.5, 0},
     {2.5, 0, 0}},
    {"nested rotated inserts",
     "0 INSERT 8 0 2 A 10 0 20 0 30 0 41 2 42 2 43 2 50 90",
     true,
     {-2, 20, 0},
     {0, 20, 0}},
    {"insert on a reversed extrusion",
     "0 INSERT 8 0 2 B 10 1 20 0 30 0 210 0 220 0 230 -1",
     true,
     {-2, 0, 0},
     {-1, 0, 0}},
    {"MINSERT rows and columns",
     "0 INSERT 8 0 2 B 10 0 20 0 30 0 70 3 71 2 44 5 45 4",
     true,
     {0, 0, 0},
     {11, 4, 0}},
    {"rotated MINSERT",
     "0 INSERT 8 0 2 B 10 0 20 0 30 0 50 90 70 3 71 2 44 5 45 4",
     true,
     {-4, 0, 0},
     {0, 11, 0}},
    {"huge MINSERT",
     "0 INSERT 8 0 2 B 10 0 20 0 30 0 70 32767 71 32767 44 1 45 1",
     true,
     {0, 0, 0},
     {32767, 32766, 0}},
    {"hatch with a circular edge",
     "0 HATCH 8 0 10 0 20 0 30 1 210 0 220 0 230 1 2 SOLID 70 1 71 0 91 1 92 1 93 1 72 2 10 5 20 5 "
     "40 2 50 0 51 360 "
     "73 1 97 0 75 0 76 1 98 1 10 5 20 5",
     true,
     {3, 3, 1},
     {7, 7, 1}},
    {"hatch with a polyline path and a bulge",
     "0 HATCH 8 0 10 0 20 0 30 0 2 SOLID 70 1 71 0 91 1 92 3 72 1 73 1 93 2 10 0 20 0 42 1 10 2 20 "
     "0 42 0 97 0 "
     "75 0 76 1 98 0",
     true,
     {0, -1, 0},
     {2, 0, 0}},
    // Clip boundaries count pixels from the image's upper left corner, the
    // origin is its lower left one. 100 x 50 pixels of 2 x 3 units: columns
    // 0-39 span x 10..90, the top ten rows y 20 + 3 * 40 .. 20 + 3 * 50.
    {"image clipped to its upper left corner",
     "0 IMAGE 8 0 10 10 20 20 30 0 11 2 21 0 31 0 12 0 22 3 32 0 13 100 23 50 280 1 71 1 "
     "14 -0.5 24 -0.5 14 39.5 24 9.5",
     true,
     {10, 140, 0},
     {90, 170, 0}},
    // A wipeout is one pixel of 10 x 10 units, clip points from -0.5 to 0.5:
    // the upper half of the clip space (y -0.5..0) is the frame's top half.
    {"wipeout masking its top half",
     "0 WIPEOUT 8 0 10 0 20 0 30 0 11 10 21 0 31 0 12 0 22 10 32 0 13 1 23 1 71 2 "
     "14 -0.5 24 -0.5 14 0.5 24 -0.5 14 0.5 24 0 14 -0.5 24 0",
     true,
     {0, 5, 0},
     {10, 10, 0}},
    // Turned a quarter: u runs along +y and v along -x.
    {"turned wipeout masking its left half",
     "0 WIPEOUT 8 0 10 0 20 0 30 0 11 0 21 10 31 0 12 -10 22 0 32 0 13 1 23 1 71 2 "
     "14 -0.5 24 -0.5 14 0 24 -0.5 14 0 24 0.5 14 -0.5 24 0.5",
     true,
     {-10, 0, 0},
     {0, 5, 0}},
    {"xline", "0 XLINE 8 0 10 0 20 0 30 0 11 1 21 0 31 0", false, {}, {}},
    {"ray", "0 RAY 8 0 10 0 20 0 30 0 11 1 21 0 31 0", false, {}, {}},
    {"insert of an empty block", "0 INSERT 8 0 2 EMPTY 10 0 20 0 30 0", false, {}, {}},
    {"insert of a missing block", "0 INSERT 8 0 2 NOSUCH 10 0 20 0 30 0", false, {}, {}},
    {"self-inserting blocks", "0 INSERT 8 0 2 SELF 10 0 20 0 30 0", false, {}, {}},
    {"NaN coordinate", "0 LINE 8 0 10 nan 20 0 30 0 11 1 21 0 31 0", false, {}, {}},
    {"infinite coordinate", "0 LINE 8 0 10 0 20 inf 30 0 11 1 21 0 31 0", false, {}, {}},
    {"value that does not parse", "0 CIRCLE 8 0 10 0 20 x1 30 0 40 1", false, {}, {}},
    {"light polyline without vertices", "0 LWPOLYLINE 8 0 90 1000000 70 0", false, {}, {}},
};

}  // namespace

TEST(Extents, HandComputedCases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = test::drawing(kBlockB + kBlockA + kEmpty + kSelf, c.entity);
        std::unique_ptr<Drawing> d = Drawing::fromBytes(text, QStringLiteral("case.dxf"));
        ASSERT_EQ(d->count(), 1);
        const Extents x = d->entityAt(0)->extents();
        ASSERT_EQ(x.has(), c.has) << x.reason.toStdString();
        if (!c.has) {
            EXPECT_FALSE(x.reason.isEmpty());
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(x.box->min[i], c.min[i], 1e-9) << "min " << i;
            EXPECT_NEAR(x.box->max[i], c.max[i], 1e-9) << "max " << i;
        }
    }
}

TEST(Extents, TextApproximationFollowsHeightRotationAndAlignment) {
    // Four characters of height 2: 4 * 0.8 * 2 = 6.4 long, 2 high.
    const struct {
        const char* entity;
        Vec3 min, max;
    } cases[] = {
        {"0 TEXT 8 0 10 1 20 1 30 0 40 2 1 ABCD", {1, 1, 0}, {7.4, 3, 0}},
        {"0 TEXT 8 0 10 0 20 0 30 0 40 2 1 ABCD 50 90", {-2, 0, 0}, {0, 6.4, 0}},
        {"0 TEXT 8 0 10 0 20 0 30 0 40 2 1 ABCD 72 2 11 10 21 0 31 0", {3.6, 0, 0}, {10, 2, 0}},
        {"0 TEXT 8 0 10 0 20 0 30 0 40 2 41 0.5 1 ABCD", {0, 0, 0}, {3.2, 2, 0}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Drawing> d =
            Drawing::fromBytes(test::drawing("", c.entity), QStringLiteral("t.dxf"));
        const Extents x = d->entityAt(0)->extents();
        ASSERT_TRUE(x.has()) << c.entity;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(x.box->min[i], c.min[i], 1e-9) << c.entity;
            EXPECT_NEAR(x.box->max[i], c.max[i], 1e-9) << c.entity;
        }
    }
}

TEST(Extents, PaperSpaceIsNotModelSpace) {
    const std::string entities =
        "0 LINE 5 30 8 0 10 0 20 0 30 0 11 1 21 0 31 0 0 LINE 5 31 67 1 8 0 10 0 20 0 30 0 11 1 21 "
        "0 31 0 "
        "0 CIRCLE 5 32 8 0 10 0 20 0 30 0 40 1";
    std::unique_ptr<Drawing> d =
        Drawing::fromBytes(test::drawing("", entities), QStringLiteral("ps.dxf"));
    ASSERT_EQ(d->count(), 2);
    EXPECT_EQ(d->entityAt(0)->handle(), QStringLiteral("30"));
    EXPECT_EQ(d->entityAt(1)->handle(), QStringLiteral("32"));
}
