#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "Drawing.h"
#include "TestDxf.h"

using namespace cad;

namespace {

// B is a plain block; C and D hold the same line about the base (1, 2, 3),
// written with x first and with y and z first.
const std::string kBlockB =
    "0 BLOCK 8 0 2 B 70 0 10 0 20 0 30 0 0 LINE 8 0 10 0 20 0 30 0 11 1 21 2 31 3 0 ENDBLK 8 0 "
    "0 BLOCK 8 0 2 C 70 0 10 1 20 2 30 3 0 LINE 8 0 10 0 20 0 30 0 11 1 21 2 31 3 0 ENDBLK 8 0 "
    "0 BLOCK 8 0 2 D 70 0 20 2 30 3 10 1 0 LINE 8 0 10 0 20 0 30 0 11 1 21 2 31 3 0 ENDBLK 8 0 ";

// One entity written twice: with each point's groups together, and with the
// same groups in another order that writers use.
struct OrderCase {
    const char* name;
    std::string usual;
    std::string shuffled;
};

const OrderCase kOrders[] = {
    {"line, x of both ends first", "0 LINE 8 0 10 1 20 2 30 3 11 4 21 5 31 6",
     "0 LINE 8 0 10 1 11 4 20 2 21 5 30 3 31 6"},
    {"line, y before x", "0 LINE 8 0 10 1 20 2 11 4 21 5", "0 LINE 8 0 20 2 10 1 21 5 11 4"},
    {"line, z first and ends swapped", "0 LINE 8 0 10 1 20 2 30 3 11 4 21 5 31 6",
     "0 LINE 8 0 31 6 30 3 11 4 21 5 10 1 20 2"},
    {"point", "0 POINT 8 0 10 1 20 2 30 3", "0 POINT 8 0 30 3 20 2 10 1"},
    {"circle, radius between x and y", "0 CIRCLE 8 0 10 5 20 7 30 1 40 2",
     "0 CIRCLE 8 0 10 5 40 2 20 7 30 1"},
    {"arc", "0 ARC 8 0 10 5 20 7 40 2 50 0 51 90", "0 ARC 8 0 10 5 40 2 50 0 51 90 20 7"},
    {"ellipse", "0 ELLIPSE 8 0 10 1 20 2 30 0 11 3 21 1 31 0 40 0.5 41 0 42 6.283185307179586",
     "0 ELLIPSE 8 0 10 1 11 3 20 2 21 1 30 0 31 0 40 0.5 41 0 42 6.283185307179586"},
    {"aligned text", "0 TEXT 8 0 10 1 20 2 30 0 40 2 1 ABCD 72 2 11 10 21 3 31 0",
     "0 TEXT 8 0 10 1 11 10 20 2 21 3 30 0 31 0 40 2 1 ABCD 72 2"},
    {"mtext with a direction", "0 MTEXT 8 0 10 1 20 2 30 0 40 2 41 20 1 ABCD 11 0 21 1 31 0",
     "0 MTEXT 8 0 10 1 40 2 11 0 41 20 21 1 1 ABCD 20 2"},
    {"insert on a tilted extrusion", "0 INSERT 8 0 2 B 10 5 20 6 30 7 210 0 220 1 230 1",
     "0 INSERT 8 0 2 B 20 6 230 1 10 5 220 1 30 7 210 0"},
    {"block base", "0 INSERT 8 0 2 C 10 5 20 6 30 7", "0 INSERT 8 0 2 D 10 5 20 6 30 7"},
    {"3D face", "0 3DFACE 8 0 10 0 20 0 30 0 11 1 21 0 31 2 12 1 22 1 32 -1 13 0 23 1 33 0",
     "0 3DFACE 8 0 10 0 11 1 12 1 13 0 20 0 21 0 22 1 23 1 30 0 31 2 32 -1 33 0"},
    {"solid", "0 SOLID 8 0 10 1 20 1 11 2 21 1 12 1 22 2 13 2 23 3",
     "0 SOLID 8 0 13 2 12 1 11 2 10 1 23 3 22 2 21 1 20 1"},
    {"image frame", "0 IMAGE 8 0 10 10 20 20 30 0 11 2 21 0 31 0 12 0 22 3 32 0 13 100 23 50",
     "0 IMAGE 8 0 10 10 11 2 12 0 13 100 20 20 21 0 22 3 23 50 30 0 31 0 32 0"},
    {"heavy polyline vertices",
     "0 POLYLINE 8 0 66 1 10 0 20 0 30 0 70 8 0 VERTEX 8 0 10 1 20 2 30 3 70 32 "
     "0 VERTEX 8 0 10 4 20 5 30 6 70 32 0 SEQEND 8 0",
     "0 POLYLINE 8 0 66 1 10 0 20 0 30 0 70 8 0 VERTEX 8 0 30 3 10 1 20 2 70 32 "
     "0 VERTEX 8 0 20 5 30 6 70 32 10 4 0 SEQEND 8 0"},
};

Box boxOf(const Drawing& d) {
    const Extents x = d.entityAt(0)->extents();
    EXPECT_TRUE(x.has()) << x.reason.toStdString();
    return x.has() ? *x.box : Box{};
}

}  // namespace

TEST(GroupOrder, EveryKindTakesEachCoordinateByItsCode) {
    for (const OrderCase& c : kOrders) {
        SCOPED_TRACE(c.name);
        const auto usual =
            Drawing::fromBytes(test::drawing(kBlockB, c.usual), QStringLiteral("usual.dxf"));
        const auto shuffled =
            Drawing::fromBytes(test::drawing(kBlockB, c.shuffled), QStringLiteral("shuffled.dxf"));
        ASSERT_EQ(usual->count(), 1);
        ASSERT_EQ(shuffled->count(), 1);
        const Box a = boxOf(*usual), b = boxOf(*shuffled);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(b.min[i], a.min[i]) << "min " << i;
            EXPECT_DOUBLE_EQ(b.max[i], a.max[i]) << "max " << i;
        }
    }
}

TEST(GroupOrder, CircleWrittenXRadiusYHasItsCentre) {
    const auto d = Drawing::fromBytes(test::drawing("", "0 CIRCLE 8 0 10 5 40 2 20 7"),
                                      QStringLiteral("circle.dxf"));
    const Box b = boxOf(*d);
    EXPECT_DOUBLE_EQ(b.min.x, 3);
    EXPECT_DOUBLE_EQ(b.min.y, 5);
    EXPECT_DOUBLE_EQ(b.max.x, 7);
    EXPECT_DOUBLE_EQ(b.max.y, 9);
}

// A panel with a notch and a square hole, written as a simple exporter writes
// an R12 file: only BLOCKS and ENTITIES, each LINE as 8, 10, 11, 20, 21.
TEST(GroupOrder, ExporterR12LinesKeepTheirYAndSaveUnchanged) {
    struct Segment {
        double x0, y0, x1, y1;
    };
    const Segment truth[] = {
        {0, 0, 600, 0},       {600, 0, 600, 400},   {600, 400, 350, 400}, {350, 400, 350, 380},
        {350, 380, 250, 380}, {250, 380, 250, 400}, {250, 400, 0, 400},   {0, 400, 0, 0},
        {100, 100, 150, 100}, {150, 100, 150, 150}, {150, 150, 100, 150}, {100, 150, 100, 100},
    };
    const QString source =
        QStringLiteral(DETALEX_SOURCE_DIR "/cadhost/engine/tests/data/panel-outline-r12.dxf");
    std::unique_ptr<Drawing> d = Drawing::load(source);
    ASSERT_EQ(d->count(), static_cast<int>(std::size(truth)));
    for (int i = 0; i < d->count(); ++i) {
        SCOPED_TRACE(i);
        const Segment& s = truth[i];
        const Extents x = d->entityAt(i)->extents();
        ASSERT_TRUE(x.has()) << x.reason.toStdString();
        EXPECT_DOUBLE_EQ(x.box->min.x, std::min(s.x0, s.x1));
        EXPECT_DOUBLE_EQ(x.box->min.y, std::min(s.y0, s.y1));
        EXPECT_DOUBLE_EQ(x.box->max.x, std::max(s.x0, s.x1));
        EXPECT_DOUBLE_EQ(x.box->max.y, std::max(s.y0, s.y1));
        EXPECT_DOUBLE_EQ(x.box->min.z, 0);
        EXPECT_DOUBLE_EQ(x.box->max.z, 0);
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("panel.dxf"));
    d->saveAs(target);
    EXPECT_EQ(test::readAll(target), test::readAll(source));
}
