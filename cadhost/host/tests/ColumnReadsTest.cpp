// ReadColumns against the single calls it stands for, on a real host.
#include <QtEndian>
#include <bit>

#include "HostFixture.h"
#include "PlainValues.h"

namespace cadhost::test {
namespace {

const QString kSpace = QStringLiteral("/Document/1/ModelSpace");

// The integers or doubles packed in little-endian order in `bytes`.
template <typename T>
QVariantList littleEndian(const QByteArray& bytes) {
    using Word = std::conditional_t<sizeof(T) == 8, quint64, quint32>;
    QVariantList values;
    for (qsizetype at = 0; at + qsizetype(sizeof(T)) <= bytes.size(); at += sizeof(T)) {
        values.append(std::bit_cast<T>(qFromLittleEndian<Word>(bytes.constData() + at)));
    }
    return values;
}
const QStringList kColumnReads{QStringLiteral("GetBoundingBox"), QStringLiteral("GetPartBox"),
                               QStringLiteral("Layer"), QStringLiteral("Handle")};

// The reply of ReadColumns taken apart into the same form, index by index,
// following the layout its contract gives.
QList<QVariantList> columnAnswers(const QDBusMessage& reply, qsizetype count,
                                  const QStringList& members) {
    const QVariantList failures = plain(reply.arguments().value(0)).toList();
    const QVariantList columns = plain(reply.arguments().value(1)).toList();
    EXPECT_EQ(columns.size(), members.size());
    QList<QVariantList> answers(count, QVariantList{QString(), QString(), QVariantList()});
    QList<QVariantList> results(count, QVariantList(members.size()));
    std::vector<qsizetype> shapeAt(static_cast<std::size_t>(members.size()), 0);
    std::vector<qsizetype> numberAt(static_cast<std::size_t>(members.size()), 0);
    for (qsizetype i = 0; i < count; ++i) {
        for (qsizetype k = 0; k < members.size(); ++k) {
            const QVariantList column = columns.value(k).toList();
            const auto at = static_cast<std::size_t>(k);
            QVariantList values;
            if (members[k].startsWith(QLatin1String("Get"))) {
                const QVariantList shape = littleEndian<qint32>(column.value(0).toByteArray());
                const QVariantList numbers = littleEndian<double>(column.value(1).toByteArray());
                const int outValues = shape.value(shapeAt[at]++).toInt();
                for (int v = 0; v < outValues; ++v) {
                    const int length = shape.value(shapeAt[at]++).toInt();
                    values.append(QVariant(numbers.mid(numberAt[at], length)));
                    numberAt[at] += length;
                }
            } else {
                const int pick =
                    littleEndian<qint32>(column.value(0).toByteArray()).value(i).toInt();
                if (pick >= 0) {
                    values.append(column.value(1).toStringList().value(pick));
                }
            }
            results[i][k] = QVariant(QVariantList{QString(), QString(), values});
        }
    }
    for (const QVariant& failure : failures) {
        const QVariantList f = failure.toList();
        const int index = f.value(0).toInt();
        const int read = f.value(1).toInt();
        if (read < 0) {
            answers[index] = {f.value(2), f.value(3), QVariantList()};
            results[index].clear();
        } else {
            results[index][read] = QVariant(QVariantList{f.value(2), f.value(3), QVariantList()});
        }
    }
    for (qsizetype i = 0; i < count; ++i) {
        answers[i][2] = QVariant(results[i]);
    }
    return answers;
}

class ColumnReadsTest : public HostTest {
protected:
    static QDBusMessage readColumns(const QList<int>& indices, const QStringList& members) {
        return call(kSpace, kSpaceInterface, QStringLiteral("ReadColumns"),
                    {QVariant::fromValue(indices), members});
    }

    // One entity's answers in one form for both ways: (Item's error name, its
    // message, ((error name, message, values) per member)).
    static QVariantList singleAnswers(int index, const QStringList& members) {
        const QDBusMessage item = call(kSpace, kSpaceInterface, QStringLiteral("Item"), {index});
        if (item.type() == QDBusMessage::ErrorMessage) {
            return {item.errorName(), item.errorMessage(), QVariantList()};
        }
        const QString entity = plain(item.arguments().value(0)).toString();
        QVariantList results;
        for (const QString& member : members) {
            const QDBusMessage reply = call(entity, kEntityInterface, member);
            QVariantList values;
            if (reply.type() == QDBusMessage::ReplyMessage) {
                for (const QVariant& v : reply.arguments()) {
                    values.append(plain(v));
                }
            }
            results.append(QVariant(QVariantList{reply.errorName(), reply.errorMessage(), values}));
        }
        return {QString(), QString(), results};
    }

    static void expectSameAsSingleCalls(const QList<int>& indices, const QStringList& members) {
        const QDBusMessage reply = readColumns(indices, members);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        ASSERT_EQ(reply.signature(), QStringLiteral("a(iiss)av"));
        const QList<QVariantList> answers = columnAnswers(reply, indices.size(), members);
        for (qsizetype i = 0; i < indices.size(); ++i) {
            const QVariantList expected = singleAnswers(indices[i], members);
            EXPECT_TRUE(answers[i] == expected)
                << "index " << indices[i] << "\n columns: " << describe(answers[i])
                << "\n single:  " << describe(expected);
        }
    }
};

// small.dxf: LINE 31 on "parts", XLINE 32 (no extents), CIRCLE 33 on "obl",
// LINE 34 in colour 5.
TEST_F(ColumnReadsTest, AnswersWhatTheSingleCallsAnswer) {
    startHost({copyDrawing(QStringLiteral("small.dxf"))});
    // Out of range on both sides, an index twice, an entity without extents.
    const QList<int> indices{0, 1, 2, 3, 4, -1, 2};
    expectSameAsSingleCalls(indices, kColumnReads);
    // Texts only, a member twice, and no members at all.
    expectSameAsSingleCalls(
        indices, {QStringLiteral("Handle"), QStringLiteral("Layer"), QStringLiteral("Handle")});
    expectSameAsSingleCalls(indices, {});
    expectSameAsSingleCalls({}, kColumnReads);

    // Each distinct text travels once.
    const QVariantList layers =
        plain(readColumns({0, 0, 0, 2}, {QStringLiteral("Layer")}).arguments().value(1)).toList();
    EXPECT_EQ(littleEndian<qint32>(layers.value(0).toList().value(0).toByteArray()),
              (QVariantList{0, 0, 0, 1}));
    EXPECT_EQ(layers.value(0).toList().value(1).toStringList(),
              (QStringList{QStringLiteral("parts"), QStringLiteral("obl")}));

    // An erased entity leaves the model space: the indices after it move up.
    ASSERT_EQ(
        call(QStringLiteral("/Document/1/Entity/33"), kEntityInterface, QStringLiteral("Delete"))
            .type(),
        QDBusMessage::ReplyMessage);
    expectSameAsSingleCalls(indices, kColumnReads);
}

TEST_F(ColumnReadsTest, RefusesWhatIsNoColumn) {
    startHost({copyDrawing(QStringLiteral("small.dxf"))});
    struct Case {
        const char* what;
        QList<int> indices;
        QStringList members;
        const char* named;  // the value the message names
    };
    const Case cases[] = {
        {"a read that takes arguments", {0}, {QStringLiteral("GetXData")}, "GetXData"},
        {"a read that answers a number", {0}, {QStringLiteral("GetColor")}, "GetColor"},
        {"a member that writes", {0}, {QStringLiteral("Color")}, "Color"},
        {"a member that erases after a read",
         {0},
         {QStringLiteral("Layer"), QStringLiteral("Delete")},
         "Delete"},
        {"a member the entity lacks", {0}, {QStringLiteral("Explode")}, "Explode"},
        {"a model-space member", {0}, {QStringLiteral("Item")}, "Item"},
        {"too many indices", QList<int>(4097, 0), {QStringLiteral("Layer")}, "4097"},
    };
    for (const Case& c : cases) {
        const QDBusMessage reply = readColumns(c.indices, c.members);
        EXPECT_EQ(reply.errorName(), QStringLiteral("AutoCAD.Error.InvalidArgument")) << c.what;
        EXPECT_TRUE(reply.errorMessage().contains(QLatin1String(c.named)))
            << c.what << ": " << reply.errorMessage().toStdString();
    }
    EXPECT_EQ(value(call(kSpace, kSpaceInterface, QStringLiteral("Count"))).toInt(), 4);
    // As many as allowed are read.
    const QVariantList handles =
        plain(value(readColumns(QList<int>(4096, 3), {QStringLiteral("Handle")}))).toList();
    EXPECT_TRUE(handles.isEmpty());  // no failures
    // The wrong arguments for ReadColumns itself.
    EXPECT_EQ(call(kSpace, kSpaceInterface, QStringLiteral("ReadColumns"), {0}).errorName(),
              QStringLiteral("AutoCAD.Error.InvalidArgument"));
}

TEST_F(ColumnReadsTest, IsListedAndFollowsTheDocument) {
    startHost({copyDrawing(QStringLiteral("small.dxf"))});
    const QString text = value(call(kSpace, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                    QStringLiteral("Introspect")))
                             .toString();
    EXPECT_TRUE(text.contains(QStringLiteral("<method name=\"ReadColumns\">")))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("<arg name=\"members\" type=\"as\" direction=\"in\"/>")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("<arg name=\"failures\" type=\"a(iiss)\" direction=\"out\"/>")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("<arg name=\"columns\" type=\"av\" direction=\"out\"/>")));

    // A closed drawing answers for its model space as a whole.
    ASSERT_EQ(call(QStringLiteral("/Document/1"), kDocInterface, QStringLiteral("Close")).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(readColumns({0}, kColumnReads).errorName(),
              call(kSpace, kSpaceInterface, QStringLiteral("Item"), {0}).errorName());
}

TEST_F(ColumnReadsTest, ATestBuildCanLeaveItOut) {
    struct Case {
        const char* variable;
        bool readItems;  // whether ReadItems stays
    };
    for (const Case c : {Case{"CADHOST_TEST_WITHOUT_READ_COLUMNS", true},
                         Case{"CADHOST_TEST_WITHOUT_BATCH_READS", false}}) {
        qputenv(c.variable, "1");
        mHosts.push_back(std::make_unique<testsupport::CadHostProcess>(
            bus(), QStringLiteral(CADHOST_TEST_BUILD_PATH)));
        const bool started = mHosts.back()->start({copyDrawing(QStringLiteral("small.dxf"))});
        qunsetenv(c.variable);
        ASSERT_TRUE(started) << mHosts.back()->errorText().toStdString();

        EXPECT_EQ(readColumns({0}, kColumnReads).errorName(),
                  QStringLiteral("AutoCAD.Error.UnknownMethod"))
            << c.variable;
        const QString xml =
            value(call(kSpace, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                       QStringLiteral("Introspect")))
                .toString();
        EXPECT_FALSE(xml.contains(QStringLiteral("ReadColumns"))) << c.variable;
        EXPECT_EQ(xml.contains(QStringLiteral("ReadItems")), c.readItems) << c.variable;
        mHosts.clear();
    }
}

}  // namespace
}  // namespace cadhost::test
