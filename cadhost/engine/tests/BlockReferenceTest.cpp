// Furniture drawn with blocks: every reference measures everything its block
// holds, bodies included, through every level of placement; bad blocks answer
// with a reason and leave the drawing as it was.
#include <gtest/gtest.h>

#include <string>

#include "Drawing.h"
#include "FurnitureBlocks.h"

using namespace cad;

namespace {

struct ReleaseCase {
    const char* name;
    cabinet::Release release;
};

void PrintTo(const ReleaseCase& c, std::ostream* out) {
    *out << c.name;
}

class FurnitureBlocks : public ::testing::TestWithParam<ReleaseCase> {};

std::unique_ptr<Drawing> load(const std::string& text) {
    return Drawing::fromBytes(QByteArray::fromStdString(text), QStringLiteral("furniture.dxf"));
}

}  // namespace

TEST_P(FurnitureBlocks, EveryReferenceMeasuresWhatItHolds) {
    const cabinet::FurnitureDrawing made = cabinet::furnitureBlocksDxf(GetParam().release);
    std::unique_ptr<Drawing> dxf = load(made.dxf);
    ASSERT_EQ(dxf->count(), static_cast<int>(made.expected.size()));
    for (const cabinet::ExpectedBox& want : made.expected) {
        SCOPED_TRACE(want.what);
        const Entity* entity = dxf->entity(QString::fromStdString(want.handle));
        ASSERT_NE(entity, nullptr);
        const Extents got = entity->extents();
        if (!want.hasBox) {
            EXPECT_FALSE(got.has());
            EXPECT_TRUE(got.reason.contains(QString::fromStdString(want.reason)))
                << got.reason.toStdString();
            continue;
        }
        ASSERT_TRUE(got.has()) << got.reason.toStdString();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(got.box->min[i], want.min[i], 1e-6) << "min " << i;
            EXPECT_NEAR(got.box->max[i], want.max[i], 1e-6) << "max " << i;
        }
    }
    // Measuring changes nothing: the file is written back as it was read.
    EXPECT_FALSE(dxf->isModified());
    EXPECT_EQ(dxf->toBytes(), QByteArray::fromStdString(made.dxf));
}

TEST_P(FurnitureBlocks, BodiesAreReadOncePerBlockAndMeasuredOncePerTurn) {
    const cabinet::FurnitureDrawing made = cabinet::furnitureBlocksDxf(GetParam().release);
    std::unique_ptr<Drawing> dxf = load(made.dxf);
    auto box = [&](int index) { return dxf->entityAt(index)->extents(); };
    // The wall unit reads the cabinet and shelf blocks and measures them under
    // its three placements; asking again costs nothing.
    ASSERT_TRUE(box(0).has());
    const std::uint64_t wallUnit = dxf->blockWork();
    EXPECT_GT(wallUnit, 0u);
    ASSERT_TRUE(box(0).has());
    EXPECT_EQ(dxf->blockWork(), wallUnit);
    // A cabinet moved elsewhere in model space has the turn of the wall unit's
    // first cabinet: its box is the one already measured, moved.
    ASSERT_TRUE(box(1).has());
    EXPECT_EQ(dxf->blockWork(), wallUnit);
    // A stretched and turned wall unit is a new placement for every level.
    ASSERT_TRUE(box(9).has());
    EXPECT_GT(dxf->blockWork(), wallUnit);
}

INSTANTIATE_TEST_SUITE_P(Releases, FurnitureBlocks,
                         ::testing::Values(ReleaseCase{"Sat2000", cabinet::Release::R2000},
                                           ReleaseCase{"Sab2018", cabinet::Release::R2018}),
                         [](const auto& info) { return std::string(info.param.name); });
