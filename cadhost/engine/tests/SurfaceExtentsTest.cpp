// SURFACE entities of a 2004 drawing whose ACIS face uses only part of its
// surface: the entity's box, its part box and the box of the whole drawing (what
// zoom to extents fits) must all be the face's, not the whole surface's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "BoxBody.h"
#include "Drawing.h"
#include "SheetBody.h"
#include "TestDxf.h"

using namespace cad;

namespace {

double rad(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// A DXF 2004 drawing of one SURFACE-family entity holding the SAT lines, and a
// line from (300, 100, 0) to (1000, 400, 0) reaching past it.
QByteArray surfaceDrawing(const char* type, const std::vector<std::string>& sat) {
    std::string head = "0 SECTION 2 HEADER 9 $ACADVER 1 AC1018 0 ENDSEC 0 SECTION 2 ENTITIES 0 ";
    head += type;
    head += " 5 2F 100 AcDbEntity 8 0 100 AcDbModelerGeometry 70 1";
    std::string text = test::groups(head);
    for (const auto& [code, value] : acis::test::satGroups(sat)) {
        text += std::to_string(code) + "\n" + value + "\n";
    }
    text += test::groups(
        "100 AcDbSurface 71 6 72 6 0 LINE 5 30 100 AcDbEntity 8 0 "
        "100 AcDbLine 10 300 20 100 30 0 11 1000 21 400 31 0 0 ENDSEC 0 EOF");
    return QByteArray::fromStdString(text);
}

void expectBox(const Box& actual, const Vec3& min, const Vec3& max) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual.min[i], min[i], 1e-6) << "min " << i;
        EXPECT_NEAR(actual.max[i], max[i], 1e-6) << "max " << i;
    }
}

}  // namespace

TEST(SurfaceExtents, RevolvedSurfaceMeasuresItsSweep) {
    using acis::test::r0;
    using acis::test::r1;
    using acis::test::z1;
    // A whole turn of surface about z (radius 1000 to 1100 rising 200), the face
    // from 10 to 70 degrees: the whole turn would reach -1100 in x and y.
    const auto sat = acis::test::revolvedFace(acis::test::revolvedBlock(0, 360, 4, true), 10, 70);
    const Vec3 min{r0 * std::cos(rad(70)), r0 * std::sin(rad(10)), 0};
    const Vec3 max{r1 * std::cos(rad(10)), r1 * std::sin(rad(70)), z1};
    for (const char* type : {"REVOLVEDSURFACE", "SURFACE"}) {
        SCOPED_TRACE(type);
        std::unique_ptr<Drawing> d =
            Drawing::fromBytes(surfaceDrawing(type, sat), QStringLiteral("surface.dxf"));
        ASSERT_EQ(d->count(), 2);
        const Extents x = d->entityAt(0)->extents();
        ASSERT_TRUE(x.has()) << x.reason.toStdString();
        expectBox(*x.box, min, max);

        // The drawing's extents: the sweep and the line, not the whole turn.
        Box all = *x.box;
        const Extents line = d->entityAt(1)->extents();
        ASSERT_TRUE(line.has());
        all.add(*line.box);
        expectBox(all, {300, 100, 0}, max);

        // With no planar face the part box takes the world box's frame, so its
        // size is the same sweep.
        const PartExtents part = d->entityAt(0)->partBox();
        ASSERT_TRUE(part.has()) << part.reason.toStdString();
        const Vec3 want = max - min;
        std::vector<double> got{part.box->size.x, part.box->size.y, part.box->size.z};
        std::vector<double> expected{want.x, want.y, want.z};
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(got[i], expected[i], 1e-6) << "size " << i;
        }
    }
}
