// Bodies in drawings of the R13 and R14 kind (AC1012, AC1014): their SAT text
// has a one-line header ("106 N 1 0") and no product or units line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "BoxBody.h"
#include "Drawing.h"
#include "PartBox.h"
#include "TestDxf.h"

using namespace cad;

namespace {

// A drawing of the given version holding one entity of the type whose
// modeler groups are `sat` (code, value; values may hold blanks).
QByteArray r14Drawing(const char* version, const char* type,
                      const std::vector<std::pair<int, std::string>>& sat) {
    std::string text = test::groups(std::string("0 SECTION 2 HEADER 9 $ACADVER 1 ") + version +
                                    " 0 ENDSEC 0 SECTION 2 ENTITIES 0 " + type +
                                    " 5 2F 100 AcDbEntity 8 0 100 AcDbModelerGeometry 70 1");
    for (const auto& [code, value] : sat) {
        text += std::to_string(code) + "\n" + value + "\n";
    }
    text += test::groups("0 ENDSEC 0 EOF");
    return QByteArray::fromStdString(text);
}

}  // namespace

TEST(AcisR14, OneLineHeaderInEveryStoredForm) {
    // 564 x 100 x 18 turned a quarter about Z, centred on (100, 200, 300).
    const acis::test::BoxSolid box{
        {564, 100, 18}, {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}, {100, 200, 300}};
    const std::vector<std::string> lines = acis::test::boxSat(box, 106);
    ASSERT_EQ(lines[0].substr(0, 4), "106 ");
    ASSERT_EQ(lines[1].substr(0, 5), "body ");

    std::vector<std::string> joined = lines;  // the records start on the header's line
    joined[0] += joined[1];
    joined.erase(joined.begin() + 1);
    std::vector<std::pair<int, std::string>> plain;  // stored without the character map
    for (const std::string& line : lines) {
        plain.emplace_back(1, line);
    }

    const struct {
        const char* what;
        const char* version;
        const char* type;
        std::vector<std::pair<int, std::string>> sat;
    } cases[] = {
        {"R14 solid, header on its own line", "AC1014", "3DSOLID", acis::test::satGroups(lines)},
        {"R13 region, header on its own line", "AC1012", "REGION", acis::test::satGroups(lines)},
        {"R14 body, records on the header's line", "AC1014", "BODY", acis::test::satGroups(joined)},
        {"R14 solid, text not mapped", "AC1014", "3DSOLID", plain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Drawing> d =
            Drawing::fromBytes(r14Drawing(c.version, c.type, c.sat), QStringLiteral("r14.dxf"));
        ASSERT_EQ(d->count(), 1);
        EXPECT_EQ(d->version(), QString::fromLatin1(c.version));
        const Extents x = d->entityAt(0)->extents();
        ASSERT_TRUE(x.has()) << x.reason.toStdString();
        const Vec3 min{50, 200 - 282, 291}, max{150, 200 + 282, 309};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(x.box->min[i], min[i], 1e-9) << "min " << i;
            EXPECT_NEAR(x.box->max[i], max[i], 1e-9) << "max " << i;
        }
    }
}

namespace {

QString dataFile(const char* name) {
    return QStringLiteral(DETALEX_SOURCE_DIR "/cadhost/engine/tests/data/") +
           QString::fromLatin1(name);
}

void expectBox(const Box& box, Vec3 min, Vec3 max) {
    for (int i = 0; i < 3; ++i) {
        const double scale = std::max({1.0, std::fabs(min[i]), std::fabs(max[i])});
        EXPECT_NEAR(box.min[i], min[i], 1e-9 * scale) << "min " << i;
        EXPECT_NEAR(box.max[i], max[i], 1e-9 * scale) << "max " << i;
    }
}

// A planar region as the CAD program writes it in R13 and R14 drawings.
const std::vector<std::string> kRegion = {
    "106 26 1 0",
    "body $-1 $1 $-1 $-1 #",
    "lump $-1 $-1 $2 $0 #",
    "shell $-1 $-1 $-1 $3 $1 #",
    "face $-1 $-1 $4 $2 $-1 $5 0 1 0 #",
    "loop $-1 $-1 $6 $3 #",
    "plane-surface $-1 -6836.33148361379 1968.76609435686 0 0 0 1 1 0 0 0 0 0 0 0 #",
    "coedge $-1 $7 $9 $-1 $10 0 $4 $-1 #",
    "coedge $-1 $8 $6 $-1 $11 0 $4 $-1 #",
    "coedge $-1 $9 $7 $-1 $12 1 $4 $-1 #",
    "coedge $-1 $6 $8 $-1 $13 1 $4 $-1 #",
    "edge $-1 $14 $16 $6 $18 0 #",
    "edge $-1 $16 $19 $7 $21 0 #",
    "edge $-1 $22 $19 $8 $24 0 #",
    "edge $-1 $14 $22 $9 $25 0 #",
    "vertex $-1 $10 $15 #",
    "point $-1 -6836.33148361379 1968.76609435686 0 #",
    "vertex $-1 $10 $17 #",
    "point $-1 -5234.18666903127 1968.76609435686 0 #",
    "straight-curve $-1 -6836.33148361379 1968.76609435686 0 1 0 0 0 0 #",
    "vertex $-1 $11 $20 #",
    "point $-1 -5234.18666903127 3983.33997905666 0 #",
    "straight-curve $-1 -5234.18666903127 1968.76609435686 0 0 1 0 0 0 #",
    "vertex $-1 $12 $23 #",
    "point $-1 -6836.33148361379 3983.33997905666 0 #",
    "straight-curve $-1 -6836.33148361379 3983.33997905666 0 1 0 0 0 0 #",
    "straight-curve $-1 -6836.33148361379 1968.76609435686 0 0 1 0 0 0 #",
    "End-of-ACIS-data",
};

const Vec3 kRegionMin{-6836.33148361379, 1968.76609435686, 0};
const Vec3 kRegionMax{-5234.18666903127, 3983.33997905666, 0};

}  // namespace

// The files hold what the CAD program writes in these versions: one header
// line, records without ids, five pointers in a shell, edges without
// parameters, senses as 0 and 1, faces with two or three trailing integers,
// attribute records of unknown kinds, an end line and no transform.
// r14-bodies.py beside them wrote them.
TEST(AcisR14, BodiesInTheFormOfTheCadProgram) {
    const struct {
        const char* file;
        const char* version;
        Vec3 min, max;
        Vec3 size;  // the part box, longest side first
    } cases[] = {
        {"region-r13.dxf", "AC1012", kRegionMin, kRegionMax, {2014.5738847, 1602.1448146, 0}},
        {"region-r14.dxf", "AC1014", kRegionMin, kRegionMax, {2014.5738847, 1602.1448146, 0}},
        {"box-solid-r13.dxf",
         "AC1012",
         {1200.125, -340.25, 18.5},
         {1764.125, 59.75, 36.5},
         {564, 400, 18}},
        {"box-solid-r14.dxf",
         "AC1014",
         {1200.125, -340.25, 18.5},
         {1764.125, 59.75, 36.5},
         {564, 400, 18}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<Drawing> d = Drawing::load(dataFile(c.file));
        ASSERT_EQ(d->count(), 1);
        EXPECT_EQ(d->version(), QString::fromLatin1(c.version));
        const Extents x = d->entityAt(0)->extents();
        ASSERT_TRUE(x.has()) << x.reason.toStdString();
        expectBox(*x.box, c.min, c.max);
        const PartExtents part = d->entityAt(0)->partBox();
        ASSERT_TRUE(part.has()) << part.reason.toStdString();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(part.box->size[i], c.size[i], 1e-6) << "size " << i;
        }
    }
}

TEST(AcisR14, UnreadableBodiesSayWhere) {
    // Each case changes one line of the region (the header is line 0).
    const struct {
        const char* what;
        std::size_t line;
        const char* replacement;
        const char* reason;
    } cases[] = {
        {"a sense that is no sense", 4, "face $-1 $-1 $4 $2 $-1 $5 2 1 0 #",
         "record 3: face: expected a sense (forward, reversed, 0 or 1), found 2"},
        {"an edge without its curve", 11, "edge $-1 $14 $16 $6 0 #",
         "record 10: edge: expected a pointer, found 0"},
        {"a coedge whose edge is a lump", 7, "coedge $-1 $7 $9 $-1 $1 0 $4 $-1 #",
         "record 1 is a lump where an edge is expected"},
        {"a pointer past the last record", 5, "loop $-1 $-1 $60 $3 #",
         "record 4: loop: expected a pointer to one of the records, found $60"},
        {"a record cut short", 26,
         "straight-curve $-1 -6836.33148361379 1968.76609435686 0 0 1 0 0 0",
         "record 25: straight-curve: the data ends before the record's \"#\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = kRegion;
        lines[c.line] = c.replacement;
        std::unique_ptr<Drawing> d =
            Drawing::fromBytes(r14Drawing("AC1014", "REGION", acis::test::satGroups(lines)),
                               QStringLiteral("broken.dxf"));
        ASSERT_EQ(d->count(), 1);
        const Extents x = d->entityAt(0)->extents();
        ASSERT_FALSE(x.has());
        EXPECT_TRUE(x.reason.contains(QString::fromLatin1(c.reason))) << x.reason.toStdString();
    }
    // Untouched, the same lines give the region's box.
    std::unique_ptr<Drawing> d = Drawing::fromBytes(
        r14Drawing("AC1014", "REGION", acis::test::satGroups(kRegion)), QStringLiteral("ok.dxf"));
    const Extents x = d->entityAt(0)->extents();
    ASSERT_TRUE(x.has()) << x.reason.toStdString();
    expectBox(*x.box, kRegionMin, kRegionMax);
}
