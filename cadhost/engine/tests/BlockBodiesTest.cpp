// Curved bodies inside blocks under stretching placements: the box is that of
// the stretched geometry, which for a sphere is an ellipsoid's, far inside the
// stretched box of the sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "BoxBody.h"
#include "Drawing.h"
#include "PartBodies.h"

using namespace cad;

namespace {

constexpr double kRadius = 100.0;
const test::Vec kCentre{10, 20, 30};

std::string tag(int code, const std::string& value) {
    return std::to_string(code) + "\n" + value + "\n";
}

std::string sphereEntity() {
    test::Placing placing;
    placing.move = kCentre;
    std::string out =
        tag(0, "3DSOLID") + tag(8, "0") + tag(100, "AcDbModelerGeometry") + tag(70, "1");
    for (const auto& [code, value] : acis::test::satGroups(test::sphereSat(kRadius, placing))) {
        out += tag(code, value);
    }
    return out;
}

std::string reference(const char* block, double sx, double sy, double sz, double angle) {
    return tag(0, "INSERT") + tag(8, "0") + tag(2, block) + tag(10, "1000") + tag(20, "0") +
           tag(30, "0") + tag(41, std::to_string(sx)) + tag(42, std::to_string(sy)) +
           tag(43, std::to_string(sz)) + tag(50, std::to_string(angle));
}

std::string block(const char* name, const std::string& body) {
    return tag(0, "BLOCK") + tag(8, "0") + tag(2, name) + tag(70, "0") + tag(10, "0") +
           tag(20, "0") + tag(30, "0") + body + tag(0, "ENDBLK");
}

// p -> L p for the rotation about z by degrees after the scales.
struct Linear {
    double m[3][3];
};

Linear turnScale(double degrees, double sx, double sy, double sz) {
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    return {{{c * sx, -s * sy, 0}, {s * sx, c * sy, 0}, {0, 0, sz}}};
}

Linear times(const Linear& a, const Linear& b) {
    Linear out{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) {
                out.m[i][j] += a.m[i][k] * b.m[k][j];
            }
        }
    }
    return out;
}

}  // namespace

TEST(BlockBodies, StretchedSphereIsBoxedAsItsEllipsoid) {
    const std::string blocks = block("BALL", sphereEntity()) +
                               block("HOLDER", reference("BALL", 1, 2, 1, 0)) +
                               block("TURNED", reference("BALL", 1, 1, 1, 30));
    const std::string entities = reference("BALL", 2, 1, 1, 30) + reference("BALL", 2, 3, 0.5, 0) +
                                 reference("HOLDER", 3, 1, 1, 45) +
                                 reference("TURNED", 2, 1, 3, 0) + reference("BALL", 2, 2, 1, 30);
    const std::string text = tag(0, "SECTION") + tag(2, "HEADER") + tag(9, "$ACADVER") +
                             tag(1, "AC1015") + tag(0, "ENDSEC") + tag(0, "SECTION") +
                             tag(2, "BLOCKS") + blocks + tag(0, "ENDSEC") + tag(0, "SECTION") +
                             tag(2, "ENTITIES") + entities + tag(0, "ENDSEC") + tag(0, "EOF");
    std::unique_ptr<Drawing> dxf =
        Drawing::fromBytes(QByteArray::fromStdString(text), QStringLiteral("ball.dxf"));
    ASSERT_EQ(dxf->count(), 5);
    // The holder's ball, and the turned one, are placed at (1000, 0, 0) inside
    // their blocks, which are again placed at (1000, 0, 0).
    struct Case {
        const char* what;
        Linear linear;
        std::array<double, 3> at;
    };
    const Case cases[] = {
        {"stretched along x, turned 30 degrees", turnScale(30, 2, 1, 1), {1000, 0, 0}},
        {"stretched along the axes", turnScale(0, 2, 3, 0.5), {1000, 0, 0}},
        {"stretched twice, turned between",
         times(turnScale(45, 3, 1, 1), turnScale(0, 1, 2, 1)),
         {1000 + 1000 * turnScale(45, 3, 1, 1).m[0][0], 1000 * turnScale(45, 3, 1, 1).m[1][0], 0}},
        {"turned, then stretched along the axes",
         times(turnScale(0, 2, 1, 3), turnScale(30, 1, 1, 1)),
         {1000 + 2000, 0, 0}},
        // Stretched alike across the plane of the turn: the stretch may come
        // first or last.
        {"stretched in plan, turned 30 degrees", turnScale(30, 2, 2, 1), {1000, 0, 0}},
    };
    for (int k = 0; k < 5; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        const Extents got = dxf->entityAt(k)->extents();
        ASSERT_TRUE(got.has()) << got.reason.toStdString();
        for (int i = 0; i < 3; ++i) {
            const double* row = c.linear.m[i];
            const double centre = row[0] * kCentre[0] + row[1] * kCentre[1] + row[2] * kCentre[2] +
                                  c.at[static_cast<std::size_t>(i)];
            // The ellipsoid reaches its row's length times the radius each way.
            const double half =
                kRadius * std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
            EXPECT_NEAR(got.box->min[i], centre - half, 1e-6) << "min " << i;
            EXPECT_NEAR(got.box->max[i], centre + half, 1e-6) << "max " << i;
        }
    }
}
