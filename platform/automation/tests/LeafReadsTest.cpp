// ReadLeaves as the client reads it, on the real host and the sample
// generator's furniture drawing: against the generator's truth, the single
// calls on each part, and the reference's own box.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include "ActiveObject.h"
#include "CadHostProcess.h"
#include "FurnitureBlocks.h"
#include "LeafReads.h"
#include "Object.h"
#include "PrivateBus.h"

namespace {

class LeafReads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning()) << bus.errorText().toStdString();
        const QString drawing = folder.filePath(QStringLiteral("furniture.dxf"));
        QFile file(drawing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(made.dxf));
        file.close();
        ASSERT_TRUE(host.start({drawing})) << host.errorText().toStdString();
        const automation::Object application =
            automation::getActiveObject(QStringLiteral("AutoCAD.Application"), bus.connection());
        document = application.callObject(QStringLiteral("ActiveDocument"));
        space = document.callObject(QStringLiteral("ModelSpace"));
    }

    const cabinet::FurnitureDrawing made = cabinet::furnitureBlocksDxf();
    QTemporaryDir folder;
    testsupport::PrivateBus bus;
    testsupport::CadHostProcess host{bus};
    automation::Object document;
    automation::Object space;
};

TEST_F(LeafReads, EveryPartAnswersAsTheGeneratorPlacedItAndAsItsOwnCallsSay) {
    EXPECT_TRUE(automation::offersLeafReads(space));
    QList<int> indices;
    for (int i = 0; i < static_cast<int>(made.expected.size()); ++i) {
        indices.append(i);
    }
    indices.append(static_cast<int>(made.expected.size()));  // past the end
    const QStringList applications{QStringLiteral("tip"), QStringLiteral("name")};
    const std::vector<automation::ReferenceLeaves> got =
        automation::readLeaves(space, indices, applications);
    ASSERT_EQ(got.size(), made.expected.size() + 1);
    for (std::size_t i = 0; i < made.expected.size(); ++i) {
        const cabinet::ExpectedBox& want = made.expected[i];
        SCOPED_TRACE(want.what);
        const automation::ReferenceLeaves& answer = got[i];
        EXPECT_TRUE(answer.isReference);
        EXPECT_TRUE(answer.read);
        // A bad block fails the read; an empty one holds no parts and is fine.
        const bool bad = (!want.reason.empty() && want.reason != "empty") || !want.leavesListed;
        EXPECT_EQ(answer.failure.has_value(), bad);
        ASSERT_EQ(answer.leaves.size(), want.leaves.size());
        for (std::size_t k = 0; k < want.leaves.size(); ++k) {
            const automation::Leaf& leaf = answer.leaves[k];
            const cabinet::ExpectedLeaf& w = want.leaves[k];
            EXPECT_EQ(leaf.path.join(u'/').toStdString(),
                      QString::fromStdString([&] {
                          std::string joined;
                          for (const std::string& s : w.path) {
                              joined += (joined.empty() ? "" : "/") + s;
                          }
                          return joined;
                      }())
                          .toStdString());
            EXPECT_EQ(leaf.layer.toStdString(), w.layer);
            for (std::size_t a = 0; a < 3; ++a) {
                EXPECT_NEAR(leaf.lower[a], w.min[a], 0.01);
                EXPECT_NEAR(leaf.upper[a], w.max[a], 0.01);
            }
        }
        // A whole reference's box holds exactly the boxes of its parts.
        if (want.hasBox && !answer.leaves.empty()) {
            const automation::Object reference =
                space.callObject(QStringLiteral("Item"), {static_cast<int>(i)});
            const QVariantList box = reference.callValues(QStringLiteral("GetBoundingBox"));
            const QList<double> lower = box.value(0).value<QList<double>>();
            const QList<double> upper = box.value(1).value<QList<double>>();
            for (std::size_t a = 0; a < 3; ++a) {
                double lo = HUGE_VAL, hi = -HUGE_VAL;
                for (const automation::Leaf& leaf : answer.leaves) {
                    lo = std::min(lo, leaf.lower[a]);
                    hi = std::max(hi, leaf.upper[a]);
                }
                EXPECT_NEAR(lo, lower.value(static_cast<qsizetype>(a)), 0.01);
                EXPECT_NEAR(hi, upper.value(static_cast<qsizetype>(a)), 0.01);
            }
        }
    }
    EXPECT_FALSE(got.back().isReference);
    ASSERT_TRUE(got.back().failure);
    EXPECT_EQ(got.back().failure->name(), QStringLiteral("AutoCAD.Error.OutOfRange"));

    // A caption written on one part of a block, by its handle, is on every
    // instance; each part's extended data is what its own call answers.
    const automation::Leaf& first = got.front().leaves.front();
    const QString entityPath = document.path() + QStringLiteral("/Entity/") + first.path.back();
    const automation::Object leafEntity(bus.connection(), QStringLiteral("AutoCAD.Application"),
                                        entityPath, QStringLiteral("AutoCAD.IAcadEntity"));
    leafEntity.call(QStringLiteral("SetXData"),
                    {QVariant::fromValue(QList<qint16>{1001, 1000}),
                     QVariantList{QStringLiteral("name"), QStringLiteral("Left side")}});
    const std::vector<automation::ReferenceLeaves> again =
        automation::readLeaves(space, {0}, applications);
    ASSERT_EQ(again.size(), 1u);
    int named = 0;
    for (const automation::Leaf& leaf : again.front().leaves) {
        const bool same = leaf.path.back() == first.path.back();
        named += same;
        EXPECT_EQ(leaf.xdata.at(1).value_or(QString()),
                  same ? QStringLiteral("Left side") : QString());
        EXPECT_FALSE(leaf.xdata.at(0).has_value());
    }
    EXPECT_EQ(named, 3);  // the same panel in each of the three cabinets
}

}  // namespace
