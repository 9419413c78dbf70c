// Boxes of the ACIS bodies in the shared fixture drawings. Every expected box is
// worked out from the drawing's geometry, as the comments show, not from the code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AcisBox.h"
#include "FixtureReader.h"

namespace acis {
namespace {

std::string fixturePath(const std::string& name) {
    std::string path = DETALEX_SHARED_DIR;
    path += "/fixtures/dxf/";
    return path + name;
}

struct Expected {
    const char* handle;
    Box box;
    const char* derivation;
};

// The AutoCAD sample drawing holds the same three bodies in every version.
// The two solids and the region each carry a translation-only transform.
constexpr double tx1 = 17.77672546982375934;  // cube transform
constexpr double ty1 = -220.8501226607159253;
constexpr double tx2 = 15.27672546982375934;  // region and prism transform
constexpr double ty2 = -223.3501226607159253;
const Expected sampleBodies[] = {
    {"D65",
     {{tx1 - 2.5, ty1 - 2.5, 2.5 - 2.5}, {tx1 + 2.5, ty1 + 2.5, 2.5 + 2.5}},
     "a 5 x 5 x 5 cube, corner points at +-2.5, moved by (tx1, ty1, 2.5)"},
    {"D69",
     {{tx2 + 6.495344356571393973, ty2 - 0.4406876450818515423, 0.0},
      {tx2 + 12.92271325920165737, ty2 + 6.340897283004323981, 0.0}},
     "a flat heptagon at z 0: least x and greatest y of its seven points (6.495..., 6.340...), "
     "least y (-0.440...) and greatest x (12.922...), moved by (tx2, ty2, 0)"},
    {"D6A",
     {{tx2 + 14.3909532985937183, ty2 + 1.250441662134468945, 0.0},
      {tx2 + 18.42712128526508408, ty2 + 5.235162060830973019, 4.380487155114503928}},
     "a pentagonal prism 4.38... high: the extreme x and y of its five base points, "
     "moved by (tx2, ty2, 0)"},
};

void expectBox(const std::optional<Box>& actual, const Box& expected, const std::string& what) {
    ASSERT_TRUE(actual.has_value()) << what << ": no box";
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual->min[i], expected.min[i], 1e-9) << what << " min " << i;
        EXPECT_NEAR(actual->max[i], expected.max[i], 1e-9) << what << " max " << i;
    }
}

const test::FixtureBody* bodyWithHandle(const test::FixtureData& data, const std::string& handle) {
    for (const auto& body : data.bodies) {
        if (body.handle == handle) {
            return &body;
        }
    }
    return nullptr;
}

TEST(AcisFixtures, SampleSolidsFromSatInEveryVersion) {
    // ACIS 400 (DXF 2000), 20800 (2004) and 21500 (2010) text.
    for (const char* file :
         {"sample_AC1015_ascii.dxf", "sample_AC1018_ascii.dxf", "sample_AC1024_ascii.dxf"}) {
        const auto data = test::readFixture(fixturePath(file));
        for (const Expected& e : sampleBodies) {
            const auto* body = bodyWithHandle(data, e.handle);
            ASSERT_NE(body, nullptr) << file << " " << e.handle;
            ASSERT_FALSE(body->satGroups.empty());
            expectBox(satBox(body->satGroups), e.box,
                      std::string(file) + " " + e.handle + ": " + e.derivation);
        }
    }
}

TEST(AcisFixtures, SampleSolidsFromSab) {
    // DXF 2018 keeps the same bodies as SAB in ACDSDATA, linked by handle.
    const auto data = test::readFixture(fixturePath("sample_AC1032_ascii.dxf"));
    for (const Expected& e : sampleBodies) {
        const auto it = data.sab.find(e.handle);
        ASSERT_NE(it, data.sab.end()) << e.handle;
        expectBox(sabBox(it->second), e.box, std::string("2018 ") + e.handle + ": " + e.derivation);
    }
}

// The same bodies read from the five files give the very same numbers.
TEST(AcisFixtures, SameSolidSameBoxInEveryVersion) {
    const auto sab = test::readFixture(fixturePath("sample_AC1032_ascii.dxf"));
    for (const Expected& e : sampleBodies) {
        std::vector<std::optional<Box>> boxes;
        for (const char* file : {"sample_AC1015_ascii.dxf", "sample_AC1015_binary.dxf",
                                 "sample_AC1018_ascii.dxf", "sample_AC1024_ascii.dxf"}) {
            const auto data = test::readFixture(fixturePath(file));
            const auto* body = bodyWithHandle(data, e.handle);
            ASSERT_NE(body, nullptr) << file;
            boxes.push_back(satBox(body->satGroups));
        }
        boxes.push_back(sabBox(sab.sab.at(e.handle)));
        for (const auto& box : boxes) {
            ASSERT_TRUE(box.has_value()) << e.handle;
            EXPECT_EQ(box->min, boxes.front()->min) << e.handle;
            EXPECT_EQ(box->max, boxes.front()->max) << e.handle;
        }
    }
}

TEST(AcisFixtures, RegionIsFlat) {
    const auto data = test::readFixture(fixturePath("sample_AC1024_ascii.dxf"));
    const auto* region = bodyWithHandle(data, "D69");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->type, "REGION");
    const auto box = satBox(region->satGroups);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->max[2] - box->min[2], 0.0);
}

TEST(AcisFixtures, SolidsWithConesAndTori) {
    // ACIS 700 text from another writer, with no transforms and an end marker.
    const Expected expected[] = {
        {"9D",
         {{-1.0, -0.25, -0.25}, {0.0, 0.25, 0.25}},
         "a cone: apex point (0,0,0), base the circle about (-1,0,0) in the plane x = -1 with "
         "radius 0.25 (major axis (0,0.25,0)), so y and z reach +-0.25 only on the circle"},
        {"99",
         {{0, 0, 0}, {10, 10, 10}},
         "planar faces only: the points of the body span 0..10 on every axis"},
        {"A2",
         {{20, 0, 0}, {30, 10, 10}},
         "planar faces only: the points span x 20..30, y 0..10, z 0..10"},
        {"A5",
         {{40, 0, 0}, {50, 10, 10}},
         "a 10 mm cube at x 40..50 with a quarter cylinder of radius 5 about the corner line "
         "x = 50, y = 10 cut away above z 5: its arcs run from (50,5,z) to (45,10,z) inside the "
         "cube; the other three quarters of those circles would reach x 55 and y 15"},
        {"A6",
         {{60, 0, 0}, {70, 10, 10}},
         "a 10 mm cube at x 60..70 with a quarter of the torus about (70,10,4.8), axis z, "
         "radii 5 and 2, cut from its corner: the whole torus would reach x 77, y 17, but "
         "only the quarter inside the cube is a face"},
    };
    const auto data = test::readFixture(fixturePath("3dsolids.dxf"));
    for (const Expected& e : expected) {
        const auto* body = bodyWithHandle(data, e.handle);
        ASSERT_NE(body, nullptr) << e.handle;
        expectBox(satBox(body->satGroups), e.box, std::string(e.handle) + ": " + e.derivation);
    }
}

TEST(AcisFixtures, SabSphereWithoutVertices) {
    // One face on a sphere of radius 5 about the origin, no loops, no vertices,
    // and a transform written as text (identity).
    const auto data = test::readFixture(fixturePath("sphere.dxf"));
    ASSERT_EQ(data.sab.size(), 1u);
    expectBox(sabBox(data.sab.begin()->second), Box{{-5, -5, -5}, {5, 5, 5}}, "sphere");
}

}  // namespace
}  // namespace acis
