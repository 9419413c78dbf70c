// The boxes of block references over the bus, on the furniture drawing that
// the sample generator writes (cabinet_generator FILE --blocks): a wall unit
// of cabinets holding solid panels and nested shelves, a huge array, and
// blocks that cannot be measured.
#include <QDBusArgument>

#include "HostFixture.h"

namespace cadhost::test {
namespace {

const QString kSpace = QStringLiteral("/Document/1/ModelSpace");

QList<double> doubles(const QVariant& v) {
    QList<double> list;
    v.value<QDBusArgument>() >> list;
    return list;
}

using BlockReferencesTest = HostTest;

TEST_F(BlockReferencesTest, ReferencesAnswerTheBoxOfEverythingTheyHold) {
    startHost({copyDrawing(QStringLiteral("furniture-blocks.dxf"))});
    auto item = [](int index) {
        return objectPath(call(kSpace, kSpaceInterface, QStringLiteral("Item"), {index}));
    };
    struct Case {
        int index;
        const char* what;
        QList<double> min, max;
    };
    // By construction: the wall unit's cabinets are 600 x 560 x 720, the second
    // mirrored to x 1200..1800, the third turned to x 1840..2400, y 0..600; the
    // unit is placed at (100, 200, 0). The array of 100,000 x 100,000 shelves
    // (564 x 540 x 18, base point at the middle of the front edge) steps 1,000
    // each way from (0, 20000, 0).
    const Case cases[] = {
        {0, "wall unit", {100, 200, 0}, {2500, 800, 720}},
        {10, "huge array", {-282, 20000, 0}, {99'999'282, 100'019'540, 18}},
    };
    for (const Case& c : cases) {
        const QDBusMessage box =
            call(item(c.index), kEntityInterface, QStringLiteral("GetBoundingBox"));
        ASSERT_EQ(box.signature(), QStringLiteral("adad"))
            << c.what << ": " << box.errorMessage().toStdString();
        const QList<double> min = doubles(box.arguments()[0]), max = doubles(box.arguments()[1]);
        ASSERT_EQ(min.size(), 3);
        ASSERT_EQ(max.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(min[i], c.min[i], 1e-6) << c.what << " min " << i;
            EXPECT_NEAR(max[i], c.max[i], 1e-6) << c.what << " max " << i;
        }
    }
}

TEST_F(BlockReferencesTest, BadBlocksAnswerWithTheirReason) {
    const QString path = copyDrawing(QStringLiteral("furniture-blocks.dxf"));
    const QByteArray before = readAll(path);
    startHost({path});
    struct Case {
        int index;
        const char* words;
    };
    const Case cases[] = {
        {11, "\"SELF\" inserts itself"},
        {12, "\"LOOP_A\" inserts itself"},
        {13, "no block named \"NO_SUCH_BLOCK\""},
        {14, "zero scale"},
        {15, "empty"},
    };
    for (const Case& c : cases) {
        const QString entity =
            objectPath(call(kSpace, kSpaceInterface, QStringLiteral("Item"), {c.index}));
        const QDBusMessage box = call(entity, kEntityInterface, QStringLiteral("GetBoundingBox"));
        EXPECT_EQ(box.errorName(), QStringLiteral("AutoCAD.Error.NoExtents")) << c.words;
        EXPECT_TRUE(box.errorMessage().contains(QLatin1String(c.words)))
            << box.errorMessage().toStdString();
    }
    // The host still answers, and the drawing is as it was.
    EXPECT_EQ(value(call(kSpace, kSpaceInterface, QStringLiteral("Count"))).toInt(), 16);
    EXPECT_EQ(readAll(path), before);
}

}  // namespace
}  // namespace cadhost::test
