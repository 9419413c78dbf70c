// ReadItems against the single calls it stands for, on a real host.
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>

#include "HostFixture.h"
#include "PlainValues.h"

namespace cadhost::test {
namespace {

// One read of a ReadItems request: (member, arguments).
struct ReadCall {
    QString member;
    QVariantList arguments;
};

// Writes one read as a structure of the member name and an array of variants, the (sav) element of
// the a(sav) "reads" argument. Wrapping each argument in QDBusVariant makes it carry its own type,
// so one list can mix texts and integers, as kScanReads does.
QDBusArgument& operator<<(QDBusArgument& out, const ReadCall& read) {
    out.beginStructure();
    out << read.member;
    // The array is opened with QDBusVariant as its element type, so a read with no arguments still
    // writes an empty "av" and the structure keeps its signature.
    out.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const QVariant& argument : read.arguments) {
        out << QDBusVariant(argument);
    }
    out.endArray();
    out.endStructure();
    return out;
}

// qDBusRegisterMetaType needs an extraction operator as well as the insertion one. This one reads
// nothing from the argument.
const QDBusArgument& operator>>(const QDBusArgument& in, ReadCall&) {
    return in;  // never received
}

// What the single calls answer, in the form of one element of the batch's
// answer: (error name, error message, entity, ((error name, message, values) ...)).
QVariantList singleAnswers(
    const QString& space, int index, const QList<ReadCall>& reads,
    const std::function<QDBusMessage(const QString&, const QString&, const QString&,
                                     const QVariantList&)>& call) {
    // Asks the model space for the entity first. If Item fails, as for index 4 or -1 on four
    // entities, the element carries Item's error with "/" as entity and no reads, and no read is
    // sent.
    const QDBusMessage item = call(space, kSpaceInterface, QStringLiteral("Item"), {index});
    if (item.type() == QDBusMessage::ErrorMessage) {
        // A D-Bus object path cannot be empty, so "/" fills the entity field of a failed item.
        return {item.errorName(), item.errorMessage(), QStringLiteral("/"), QVariantList()};
    }
    // The entity path is Item's first reply argument, taken through plain and then as text; the
    // reads go to that path.
    const QString entity = plain(item.arguments().value(0)).toString();
    QVariantList results;
    for (const ReadCall& read : reads) {
        // Each read becomes one single call on the entity interface with the same member and
        // arguments. A failing read adds (name, message, []) and the loop goes on, so one bad read
        // does not stop the reads after it.
        const QDBusMessage reply = call(entity, kEntityInterface, read.member, read.arguments);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            results.append(
                QVariant(QVariantList{reply.errorName(), reply.errorMessage(), QVariantList()}));
            continue;
        }
        QVariantList values;
        // Each reply argument is passed through plain so the list compares equal to what plain
        // makes of the batch's decoded values.
        for (const QVariant& v : reply.arguments()) {
            values.append(plain(v));
        }
        results.append(QVariant(QVariantList{QString(), QString(), values}));
    }
    // An empty error name and message mark an item that was found; the read results sit in the
    // fourth field in request order.
    return {QString(), QString(), entity, results};
}

class BatchReadsTest : public HostTest {
protected:
    // The base suite set-up runs first. Both types are then registered: ReadCall for its (sav)
    // element, and QList<ReadCall> because readItems wraps the whole list with QVariant::fromValue
    // and QtDBus must know how to marshal it as a(sav).
    static void SetUpTestSuite() {
        HostTest::SetUpTestSuite();
        qDBusRegisterMetaType<ReadCall>();
        qDBusRegisterMetaType<QList<ReadCall>>();
    }

    static QDBusMessage readItems(const QString& space, const QList<int>& indices,
                                  const QList<ReadCall>& reads) {
        // The indices go as QList<int> (ai) and the reads as QList<ReadCall> (a(sav)), the two
        // in-arguments that introspection lists.
        return call(space, kSpaceInterface, QStringLiteral("ReadItems"),
                    {QVariant::fromValue(indices), QVariant::fromValue(reads)});
    }

    // Checks the batch against the single calls, entity by entity.
    static void expectSameAsSingleCalls(const QString& space, const QList<int>& indices,
                                        const QList<ReadCall>& reads) {
        // The batch is sent before the single calls. Both only read, so the single calls see the
        // same drawing the batch saw.
        const QDBusMessage batch = readItems(space, indices, reads);
        ASSERT_EQ(batch.type(), QDBusMessage::ReplyMessage) << batch.errorMessage().toStdString();
        // The signature is checked before decoding, so a reply of another shape stops the check at
        // once instead of giving confusing mismatches.
        ASSERT_EQ(batch.signature(), QStringLiteral("a(ssoa(ssav))"));
        const QVariantList answers = plain(batch.arguments().value(0)).toList();
        // There is one answer per index, failed and repeated indices included. For {0, 1, 2, 3, 4,
        // -1, 2} there are 7 answers, the last again for index 2.
        ASSERT_EQ(answers.size(), indices.size());
        for (qsizetype i = 0; i < indices.size(); ++i) {
            // Answer i is compared with the single calls for indices[i], so the batch must keep
            // the order of the request.
            const QVariantList expected = singleAnswers(space, indices[i], reads, &HostTest::call);
            EXPECT_TRUE(answers[i].toList() == expected)
                << "index " << indices[i] << "\n batch:  " << describe(answers[i])
                << "\n single: " << describe(expected);
        }
    }
};

const QString kSpace = QStringLiteral("/Document/1/ModelSpace");

// small.dxf: LINE 31 on "parts", XLINE 32 (no extents), CIRCLE 33 on "obl",
// LINE 34 in colour 5.
const QList<ReadCall> kScanReads{
    {QStringLiteral("GetBoundingBox"), {}},
    {QStringLiteral("GetPartBox"), {}},
    {QStringLiteral("Layer"), {}},
    {QStringLiteral("Handle"), {}},
    {QStringLiteral("GetXData"), {QStringLiteral("tip")}},
    {QStringLiteral("GetXData"), {QStringLiteral("name")}},
    {QStringLiteral("GetColor"), {}},
    // Wrong arguments fail this read alone, as the single call fails.
    {QStringLiteral("GetXData"), {}},
    {QStringLiteral("Layer"), {7}},
};

// The XDATA, the duplicate and out-of-range indices, and the erased entity each give the batch a
// case where it could drift from the single calls.
TEST_F(BatchReadsTest, AnswersWhatTheSingleCallsAnswer) {
    startHost({copyDrawing(QStringLiteral("small.dxf"))});
    // XDATA on the first line only, so that it is both present and absent.
    ASSERT_EQ(setXData(QStringLiteral("/Document/1/Entity/31"), {1001, 1000},
                       {QStringLiteral("tip"), QStringLiteral("Shelf")})
                  .type(),
              QDBusMessage::ReplyMessage);
    // The second application adds a third, numeric value (2.5), so a read result holding mixed
    // types is compared too.
    ASSERT_EQ(setXData(QStringLiteral("/Document/1/Entity/31"), {1001, 1000, 1040},
                       {QStringLiteral("name"), QStringLiteral("Side"), 2.5})
                  .type(),
              QDBusMessage::ReplyMessage);

    // Out of range on both sides, and an index twice.
    const QList<int> indices{0, 1, 2, 3, 4, -1, 2};
    // With four entities, indices 0 to 3 are found and 4 and -1 fail at Item. Index 1 is the
    // XLINE, whose box reads fail inside an item that was found.
    expectSameAsSingleCalls(kSpace, indices, kScanReads);
    // Items alone.
    expectSameAsSingleCalls(kSpace, indices, {});

    // An erased entity leaves the model space: the indices after it move up
    // and the last one runs out of range.
    ASSERT_EQ(
        call(QStringLiteral("/Document/1/Entity/33"), kEntityInterface, QStringLiteral("Delete"))
            .type(),
        QDBusMessage::ReplyMessage);
    // Entity 33 was at index 2. After Delete the count is 3: index 2 now gives entity 34, and
    // index 3 is past the end.
    expectSameAsSingleCalls(kSpace, indices, kScanReads);
    // These two direct checks pin down that shift. Element 0's third field is entity 34, and
    // element 1's error name is OutOfRange.
    const QVariantList answers = plain(value(readItems(kSpace, {2, 3}, {}))).toList();
    EXPECT_EQ(answers.value(0).toList().value(2).toString(),
              QStringLiteral("/Document/1/Entity/34"));
    EXPECT_EQ(answers.value(1).toList().value(0).toString(),
              QStringLiteral("AutoCAD.Error.OutOfRange"));
}

// Each case is refused as a whole with InvalidArgument. None of them reads part of the request and
// fails only the bad read.
TEST_F(BatchReadsTest, RefusesWhatIsNoRead) {
    startHost({copyDrawing(QStringLiteral("small.dxf"))});
    struct Case {
        const char* what;
        QList<int> indices;
        QList<ReadCall> reads;
        const char* named;  // the value the message names
    };
    // This is 4097 indices, one more than the 4096 accepted below, so the limit is 4096 inclusive.
    const QList<int> tooMany(4097, 0);
    const Case cases[] = {
        {"a member that writes", {0}, {{QStringLiteral("Color"), {1}}}, "Color"},
        {"a member that erases", {0}, {{QStringLiteral("Delete"), {}}}, "Delete"},
        {"a write after reads",
         {0},
         {{QStringLiteral("Layer"), {}}, {QStringLiteral("SetXData"), {}}},
         "SetXData"},
        {"a member the entity lacks", {0}, {{QStringLiteral("Explode"), {}}}, "Explode"},
        {"a model-space member", {0}, {{QStringLiteral("Item"), {0}}}, "Item"},
        {"too many indices", tooMany, {{QStringLiteral("Layer"), {}}}, "4097"},
    };
    // The error message must name the offending member, or the index count for the size case.
    for (const Case& c : cases) {
        const QDBusMessage reply = readItems(kSpace, c.indices, c.reads);
        EXPECT_EQ(reply.errorName(), QStringLiteral("AutoCAD.Error.InvalidArgument")) << c.what;
        EXPECT_TRUE(reply.errorMessage().contains(QLatin1String(c.named)))
            << c.what << ": " << reply.errorMessage().toStdString();
    }
    // Nothing was written or erased.
    EXPECT_EQ(value(call(QStringLiteral("/Document/1/Entity/31"), kEntityInterface,
                         QStringLiteral("GetColor")))
                  .toInt(),
              256);
    // Colour 256 and a count of 4 show that neither the Color write nor the Delete in the refused
    // requests was carried out, not even after the Layer read that came before SetXData.
    EXPECT_EQ(value(call(kSpace, kSpaceInterface, QStringLiteral("Count"))).toInt(), 4);
    // As many as allowed are read.
    EXPECT_EQ(plain(value(readItems(kSpace, QList<int>(4096, 3), {}))).toList().size(), 4096);
    // The wrong arguments for ReadItems itself.
    EXPECT_EQ(call(kSpace, kSpaceInterface, QStringLiteral("ReadItems"), {0}).errorName(),
              QStringLiteral("AutoCAD.Error.InvalidArgument"));
}

// The introspected XML must list ReadItems with the argument names and types the batch uses.
TEST_F(BatchReadsTest, IsListedAndFollowsTheDocument) {
    startHost({copyDrawing(QStringLiteral("small.dxf"))});
    const QDBusMessage xml = call(kSpace, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                  QStringLiteral("Introspect"));
    const QString text = value(xml).toString();
    EXPECT_TRUE(text.contains(QStringLiteral("<method name=\"ReadItems\">"))) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("<arg name=\"indices\" type=\"ai\" direction=\"in\"/>")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("<arg name=\"reads\" type=\"a(sav)\" direction=\"in\"/>")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("<arg name=\"answers\" type=\"a(ssoa(ssav))\" direction=\"out\"/>")));

    // A closed drawing answers for its model space as a whole.
    ASSERT_EQ(call(QStringLiteral("/Document/1"), kDocInterface, QStringLiteral("Close")).type(),
              QDBusMessage::ReplyMessage);
    // Once the drawing is closed, the whole call fails with the same error name as a single Item
    // call, instead of an answer for each index.
    EXPECT_EQ(readItems(kSpace, {0}, kScanReads).errorName(),
              call(kSpace, kSpaceInterface, QStringLiteral("Item"), {0}).errorName());
}

// The variable is set before start so that the started host sees it. It is unset before the
// ASSERT, so a failed start cannot leave it set for later hosts.
TEST_F(BatchReadsTest, ATestBuildCanLeaveItOut) {
    qputenv("CADHOST_TEST_WITHOUT_BATCH_READS", "1");
    mHosts.push_back(std::make_unique<testsupport::CadHostProcess>(
        bus(), QStringLiteral(CADHOST_TEST_BUILD_PATH)));
    const bool started = mHosts.back()->start({copyDrawing(QStringLiteral("small.dxf"))});
    qunsetenv("CADHOST_TEST_WITHOUT_BATCH_READS");
    ASSERT_TRUE(started) << mHosts.back()->errorText().toStdString();

    // Answered as any member the host lacks, and not listed.
    const QDBusMessage reply = readItems(kSpace, {0}, kScanReads);
    // ReadItems is answered like Explode, a member the model space lacks.
    EXPECT_EQ(reply.errorName(),
              call(kSpace, kSpaceInterface, QStringLiteral("Explode"), {}).errorName());
    EXPECT_EQ(reply.errorName(), QStringLiteral("AutoCAD.Error.UnknownMethod"));
    const QString xml = value(call(kSpace, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                   QStringLiteral("Introspect")))
                            .toString();
    // Item is still listed, so the introspection works and only ReadItems is missing from it.
    EXPECT_FALSE(xml.contains(QStringLiteral("ReadItems")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<method name=\"Item\">")));
}

}  // namespace
}  // namespace cadhost::test
