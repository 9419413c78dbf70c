// The parts inside block references, instance by instance, on the furniture
// drawing of the sample generator: paths, layers and boxes against the truth
// it knows by construction, bad blocks named, and a path read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "BlockLeaves.h"
#include "Drawing.h"
#include "FurnitureBlocks.h"

using namespace cad;

namespace {

std::unique_ptr<Drawing> load(const std::string& text) {
    return Drawing::fromBytes(QByteArray::fromStdString(text), QStringLiteral("furniture.dxf"));
}

QStringList pathOf(const std::vector<std::string>& steps) {
    QStringList out;
    for (const std::string& s : steps) {
        out.append(QString::fromStdString(s));
    }
    return out;
}

class BlockLeavesTest : public ::testing::TestWithParam<cabinet::Release> {};

TEST_P(BlockLeavesTest, EveryInstanceIsListedWithItsPathLayerAndBoxes) {
    const cabinet::FurnitureDrawing made = cabinet::furnitureBlocksDxf(GetParam());
    std::unique_ptr<Drawing> dxf = load(made.dxf);
    std::size_t total = 0;
    for (const cabinet::ExpectedBox& want : made.expected) {
        if (!want.leavesListed) {
            continue;
        }
        SCOPED_TRACE(want.what);
        const Entity* reference = dxf->entity(QString::fromStdString(want.handle));
        ASSERT_NE(reference, nullptr);
        const BlockLeaves got = blockLeaves(*dxf, *reference, 100'000);
        EXPECT_TRUE(got.isReference);
        ASSERT_EQ(got.leaves.size(), want.leaves.size());
        for (std::size_t k = 0; k < want.leaves.size(); ++k) {
            const cabinet::ExpectedLeaf& w = want.leaves[k];
            const BlockLeaf& leaf = got.leaves[k];
            SCOPED_TRACE(leaf.path.join(u'/').toStdString());
            EXPECT_EQ(leaf.path, pathOf(w.path));
            EXPECT_EQ(leaf.entity->type().toStdString(), w.type);
            EXPECT_EQ(leaf.layer.toStdString(), w.layer);
            const Extents world = leafExtents(*dxf, leaf);
            ASSERT_TRUE(world.has()) << world.reason.toStdString();
            const PartExtents own = leafPartBox(*dxf, leaf);
            ASSERT_TRUE(own.has()) << own.reason.toStdString();
            std::array<double, 3> size{own.box->size.x, own.box->size.y, own.box->size.z};
            std::sort(size.begin(), size.end(), std::greater<>());
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(world.box->min[i], w.min[static_cast<std::size_t>(i)], 0.01);
                EXPECT_NEAR(world.box->max[i], w.max[static_cast<std::size_t>(i)], 0.01);
                EXPECT_NEAR(size[static_cast<std::size_t>(i)],
                            w.ownSize[static_cast<std::size_t>(i)], 0.01);
            }
            // The path leads back to the same instance.
            QString why;
            const std::optional<BlockLeaf> again = blockLeaf(*dxf, leaf.path, &why);
            ASSERT_TRUE(again) << why.toStdString();
            EXPECT_EQ(again->entity, leaf.entity);
            EXPECT_EQ(again->layer, leaf.layer);
            const Extents same = leafExtents(*dxf, *again);
            ASSERT_TRUE(same.has());
            EXPECT_EQ(same.box->min, world.box->min);
            EXPECT_EQ(same.box->max, world.box->max);
        }
        total += got.leaves.size();
    }
    // The wall unit alone: three cabinets of four panels and two shelves.
    EXPECT_EQ(made.expected.front().leaves.size(), 18u);
    EXPECT_GT(total, 18u);
    EXPECT_FALSE(dxf->isModified());
}

TEST_P(BlockLeavesTest, BadBlocksAreNamedAndTheRestIsListed) {
    const cabinet::FurnitureDrawing made = cabinet::furnitureBlocksDxf(GetParam());
    std::unique_ptr<Drawing> dxf = load(made.dxf);
    struct Case {
        const char* what;
        const char* words;  // empty: no fault
    };
    const Case cases[] = {
        {"block that inserts itself", "\"SELF\" inserts itself"},
        {"blocks that insert each other", "\"LOOP_A\" inserts itself"},
        {"missing block", "no block named \"NO_SUCH_BLOCK\""},
        {"zero scale", "zero scale"},
        {"array of ten billion shelves", "more than the 100000 one read lists"},
        {"empty block", ""},
        {"wall unit", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto want = std::find_if(made.expected.begin(), made.expected.end(),
                                       [&](const auto& e) { return e.what == c.what; });
        ASSERT_NE(want, made.expected.end());
        const Entity* reference = dxf->entity(QString::fromStdString(want->handle));
        const BlockLeaves got = blockLeaves(*dxf, *reference, 100'000);
        if (*c.words == '\0') {
            EXPECT_TRUE(got.faults.isEmpty()) << got.faults.join(u';').toStdString();
        } else {
            ASSERT_EQ(got.faults.size(), 1) << got.faults.join(u';').toStdString();
            EXPECT_TRUE(got.faults.front().contains(QLatin1String(c.words)))
                << got.faults.front().toStdString();
        }
        // What could be read is still listed: the line beside a self-reference.
        EXPECT_EQ(got.leaves.size(), want->leaves.size());
    }
}

TEST_P(BlockLeavesTest, PathsThatLeadNowhereSayWhy) {
    const cabinet::FurnitureDrawing made = cabinet::furnitureBlocksDxf(GetParam());
    std::unique_ptr<Drawing> dxf = load(made.dxf);
    const cabinet::ExpectedBox& unit = made.expected.front();
    const QStringList good = pathOf(unit.leaves.front().path);
    const QString handle = QString::fromStdString(unit.leaves.front().path.back());
    struct Case {
        const char* what;
        QStringList path;
        const char* words;
    };
    const Case cases[] = {
        {"too short", {good.front()}, "at least a part"},
        {"not in model space", QStringList{QStringLiteral("FFFFF")} + good.mid(1), "no reference"},
        {"a step outside its block", QStringList{good.front(), handle}, "holds no entity"},
        {"ends at a reference", good.mid(0, good.size() - 1), "ends at a reference"},
        {"a copy of a plain reference", QStringList{good[0] + QStringLiteral(":1")} + good.mid(1),
         "has no copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        EXPECT_FALSE(blockLeaf(*dxf, c.path, &why));
        EXPECT_TRUE(why.contains(QLatin1String(c.words))) << why.toStdString();
    }
}

TEST(BlockLeaves, EntitiesOfModelSpaceHoldNoLeaves) {
    const cabinet::FurnitureDrawing made = cabinet::furnitureBlocksDxf(cabinet::Release::R2000);
    std::unique_ptr<Drawing> dxf = load(made.dxf);
    // A part of a block is found by its handle, and is no reference of model space.
    const std::string leafHandle = made.expected.front().leaves.front().path.back();
    const Entity* leaf = dxf->definitionEntity(QString::fromStdString(leafHandle));
    ASSERT_NE(leaf, nullptr);
    EXPECT_TRUE(dxf->inDefinition(*leaf));
    EXPECT_EQ(dxf->entity(QString::fromStdString(leafHandle)), nullptr);
    EXPECT_FALSE(blockLeaves(*dxf, *leaf, 10).isReference);
}

INSTANTIATE_TEST_SUITE_P(Releases, BlockLeavesTest,
                         ::testing::Values(cabinet::Release::R2000, cabinet::Release::R2018));

}  // namespace
