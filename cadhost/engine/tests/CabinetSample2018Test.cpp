// The DXF 2018 sample cabinet, whose solids keep their ACIS data as SAB in
// ACDSDATA, loads to the same entities with the same boxes as the DXF 2000
// sample with SAT text in each solid.
#include <gtest/gtest.h>

#include "Drawing.h"

using namespace cad;

namespace {

QString sample(const char* name) {
    return QStringLiteral(DETALEX_SOURCE_DIR "/samples/") + QString::fromLatin1(name);
}

}  // namespace

TEST(CabinetSample2018, EveryEntityHasTheBoxOfTheDxf2000Sample) {
    const std::unique_ptr<Drawing> r2000 = Drawing::load(sample("cabinet.dxf"));
    const std::unique_ptr<Drawing> r2018 = Drawing::load(sample("cabinet-2018.dxf"));
    EXPECT_EQ(r2000->version(), QStringLiteral("AC1015"));
    EXPECT_EQ(r2018->version(), QStringLiteral("AC1032"));
    ASSERT_EQ(r2018->count(), r2000->count());
    int solids = 0;
    for (int i = 0; i < r2000->count(); ++i) {
        const Entity* a = r2000->entityAt(i);
        const Entity* b = r2018->entityAt(i);
        SCOPED_TRACE(a->handle().toStdString() + " " + a->type().toStdString());
        EXPECT_EQ(b->handle(), a->handle());
        EXPECT_EQ(b->type(), a->type());
        EXPECT_EQ(b->layer(), a->layer());
        const Extents xa = a->extents(), xb = b->extents();
        // Every entity of the cabinet has a box; the solids' come from SAB in
        // one file and SAT text in the other and must match to the last bit.
        ASSERT_TRUE(xa.has()) << xa.reason.toStdString();
        ASSERT_TRUE(xb.has()) << xb.reason.toStdString();
        for (const auto& [pa, pb] :
             {std::pair{xa.box->min, xb.box->min}, {xa.box->max, xb.box->max}}) {
            EXPECT_EQ(pb.x, pa.x);
            EXPECT_EQ(pb.y, pa.y);
            EXPECT_EQ(pb.z, pa.z);
        }
        solids += a->type() == QStringLiteral("3DSOLID");
    }
    EXPECT_EQ(solids, 8);
}
