// The parts inside block references over the bus: ReadLeaves against the
// sample generator's truth, bad blocks, captions written once on a part of a
// block and read on every instance, and HighlightInstance's answers.
#include <QtEndian>
#include <algorithm>
#include <bit>

#include "FurnitureBlocks.h"
#include "HostFixture.h"
#include "PlainValues.h"

namespace cadhost::test {
namespace {

// Model space of the first document, where ReadLeaves is called, and the document itself.
const QString kSpace = QStringLiteral("/Document/1/ModelSpace");
const QString kDocument = QStringLiteral("/Document/1");

// Splits a byte array into little-endian values of T: each sizeof(T) bytes are read as an unsigned
// word and reinterpreted bit for bit, so doubles keep their exact bits. Trailing bytes short of a
// whole value are dropped: 9 bytes give two qint32.
template <typename T>
QList<T> unpack(const QVariant& value) {
    using Word = std::conditional_t<sizeof(T) == 8, quint64, quint32>;
    const QByteArray bytes = value.toByteArray();
    QList<T> out;
    for (qsizetype at = 0; at + qsizetype(sizeof(T)) <= bytes.size(); at += sizeof(T)) {
        out.append(std::bit_cast<T>(qFromLittleEndian<Word>(bytes.constData() + at)));
    }
    return out;
}

// One part as ReadLeaves lists it.
struct Leaf {
    QStringList path;
    QString type;
    QString layer;
    QStringList xdata;  // a null text where nothing is stored
    // The 21 numbers listed for the part; the tests read 0..2 as the minimum corner, 3..5 as the
    // maximum and 18..20 as the part's own size.
    QList<double> numbers;
};

// A ReadLeaves reply taken apart as its contract lays it out.
struct Leaves {
    // One entry per requested index: the number of parts listed, or a negative value when none
    // were (-1 past the end, -2 left for a later call).
    QList<int> counts;
    QList<QList<Leaf>> byIndex;
    QMap<int, QString> failures;  // position -> "name: message"
};

// Reads the arguments in signature order: failures as (position, error name, message), then four
// byte arrays and a text table. paths hold, for each part, a step count and then that many text
// indices, so a part two steps deep takes 3 entries. picks hold type, layer and one text index per
// requested application, negative for none; boxes hold 21 doubles per part. A negative count runs
// the inner loop zero times.
Leaves readLeaves(const QDBusMessage& reply, qsizetype applications) {
    Leaves out;
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.signature(), QStringLiteral("a(iss)ayayayayas"));
    const QVariantList args = reply.arguments();
    for (const QVariant& f : plain(args.value(0)).toList()) {
        const QVariantList failure = f.toList();
        out.failures[failure.value(0).toInt()] =
            failure.value(1).toString() + QStringLiteral(": ") + failure.value(2).toString();
    }
    out.counts = unpack<qint32>(args.value(1));
    const QList<qint32> paths = unpack<qint32>(args.value(2));
    const QList<qint32> picks = unpack<qint32>(args.value(3));
    const QList<double> boxes = unpack<double>(args.value(4));
    const QStringList texts = args.value(5).toStringList();
    qsizetype pathAt = 0, pickAt = 0, boxAt = 0;
    for (const int n : out.counts) {
        QList<Leaf> leaves;
        for (int k = 0; k < n; ++k) {
            Leaf leaf;
            const int steps = paths.value(pathAt++);
            for (int s = 0; s < steps; ++s) {
                leaf.path.append(texts.value(paths.value(pathAt++)));
            }
            leaf.type = texts.value(picks.value(pickAt++));
            leaf.layer = texts.value(picks.value(pickAt++));
            for (qsizetype a = 0; a < applications; ++a) {
                const int pick = picks.value(pickAt++);
                leaf.xdata.append(pick < 0 ? QString() : texts.value(pick));
            }
            leaf.numbers = boxes.mid(boxAt, 21);
            boxAt += 21;
            leaves.append(leaf);
        }
        out.byIndex.append(leaves);
    }
    // Every stream must be used up exactly, or the layout read here disagrees with the reply.
    EXPECT_EQ(pathAt, paths.size());
    EXPECT_EQ(pickAt, picks.size());
    EXPECT_EQ(boxAt, boxes.size());
    return out;
}

// Turns the generator's path steps into texts, for comparing with the reply.
QStringList pathOf(const std::vector<std::string>& steps) {
    QStringList out;
    for (const std::string& s : steps) {
        out.append(QString::fromStdString(s));
    }
    return out;
}

class LeafReadsTest : public HostTest {
protected:
    // The generator's furniture drawing, written into the test's folder.
    QString furniture(cabinet::Release release = cabinet::Release::R2000) {
        // Keeps the generator's result, whose expected boxes say what ReadLeaves must answer for
        // each model-space index.
        mMade = cabinet::furnitureBlocksDxf(release);
        const QString path = mFolder.filePath(QStringLiteral("furniture.dxf"));
        writeAll(path, QByteArray::fromStdString(mMade.dxf));
        return path;
    }

    // applications names the XData applications whose strings each part lists, in this order.
    static QDBusMessage read(const QList<int>& indices, const QStringList& applications) {
        return call(kSpace, kSpaceInterface, QStringLiteral("ReadLeaves"),
                    {QVariant::fromValue(indices), applications});
    }

    static QString entity(const QString& handle) {
        return kDocument + QStringLiteral("/Entity/") + handle;
    }

    cabinet::FurnitureDrawing mMade;
};

TEST_F(LeafReadsTest, EveryPartOfEveryReferenceComesInOneReplyAsTheGeneratorPlacedIt) {
    // Both releases are written to the same path; the host is stopped at the end of each round so
    // the next round starts a fresh one.
    for (const cabinet::Release release : {cabinet::Release::R2000, cabinet::Release::R2018}) {
        const QString path = furniture(release);
        const QByteArray before = readAll(path);
        startHost({path});
        QList<int> indices;
        for (int i = 0; i < static_cast<int>(mMade.expected.size()); ++i) {
            indices.append(i);
        }
        // No applications are asked for, so picks carry only type and layer.
        const Leaves got = readLeaves(read(indices, {}), 0);
        ASSERT_EQ(got.counts.size(), indices.size());
        for (std::size_t i = 0; i < mMade.expected.size(); ++i) {
            const cabinet::ExpectedBox& want = mMade.expected[i];
            SCOPED_TRACE(want.what);
            const QList<Leaf>& leaves = got.byIndex[static_cast<qsizetype>(i)];
            ASSERT_EQ(leaves.size(), static_cast<qsizetype>(want.leaves.size()));
            for (std::size_t k = 0; k < want.leaves.size(); ++k) {
                const cabinet::ExpectedLeaf& w = want.leaves[k];
                const Leaf& leaf = leaves[static_cast<qsizetype>(k)];
                EXPECT_EQ(leaf.path, pathOf(w.path));
                EXPECT_EQ(leaf.type.toStdString(), w.type);
                EXPECT_EQ(leaf.layer.toStdString(), w.layer);
                ASSERT_EQ(leaf.numbers.size(), 21);
                // The last three numbers are sorted largest first before being compared with
                // ownSize, so the axis order in the reply does not matter.
                QList<double> size = leaf.numbers.mid(18, 3);
                std::sort(size.begin(), size.end(), std::greater<>());
                for (qsizetype a = 0; a < 3; ++a) {
                    const auto at = static_cast<std::size_t>(a);
                    EXPECT_NEAR(leaf.numbers[a], w.min[at], 0.01) << "min " << a;
                    EXPECT_NEAR(leaf.numbers[3 + a], w.max[at], 0.01) << "max " << a;
                    EXPECT_NEAR(size[a], w.ownSize[at], 0.01) << "own size " << a;
                }
            }
        }
        // Reading changes nothing.
        EXPECT_EQ(call(kDocument, kDocInterface, QStringLiteral("Save")).type(),
                  QDBusMessage::ReplyMessage);
        // Saving a drawing that was only read must write the same bytes that were loaded.
        EXPECT_EQ(readAll(path), before);
        // Ends this host so the next release gets a host of its own on the bus.
        mHosts.clear();
    }
}

TEST_F(LeafReadsTest, BadBlocksAreNamedWithoutStoppingTheRead) {
    startHost({furniture()});
    QList<int> indices;
    for (int i = 0; i < static_cast<int>(mMade.expected.size()); ++i) {
        indices.append(i);
    }
    indices.append(999);  // past the end of model space
    const Leaves got = readLeaves(read(indices, {}), 0);
    struct Case {
        const char* what;
        const char* words;
    };
    // Each case is matched to a generator box by its description; every other box must be read
    // without a failure.
    const Case cases[] = {
        {"block that inserts itself", "\"SELF\" inserts itself"},
        {"blocks that insert each other", "\"LOOP_A\" inserts itself"},
        {"missing block", "no block named \"NO_SUCH_BLOCK\""},
        {"zero scale", "zero scale"},
        {"array of ten billion shelves", "more than the 100000 one read lists"},
    };
    int named = 0;
    for (std::size_t i = 0; i < mMade.expected.size(); ++i) {
        const cabinet::ExpectedBox& want = mMade.expected[i];
        const auto c = std::find_if(std::begin(cases), std::end(cases),
                                    [&](const Case& k) { return want.what == k.what; });
        const QString failure = got.failures.value(static_cast<int>(i));
        if (c == std::end(cases)) {
            EXPECT_TRUE(failure.isEmpty()) << want.what << ": " << failure.toStdString();
            continue;
        }
        ++named;
        EXPECT_TRUE(failure.startsWith(QLatin1String("AutoCAD.Error.NoExtents: ")))
            << failure.toStdString();
        EXPECT_TRUE(failure.contains(QLatin1String(c->words))) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QString::fromStdString(want.handle))) << failure.toStdString();
        // What can be read is listed: the line beside a block inserting itself.
        EXPECT_EQ(got.counts[static_cast<qsizetype>(i)], static_cast<int>(want.leaves.size()));
    }
    EXPECT_EQ(named, 5);
    // The index past the end lists nothing (-1) and is named by an OutOfRange failure.
    EXPECT_EQ(got.counts.back(), -1);
    EXPECT_TRUE(got.failures.value(static_cast<int>(mMade.expected.size()))
                    .startsWith(QLatin1String("AutoCAD.Error.OutOfRange")));

    // More indices than one call carries fail the whole call.
    const QDBusMessage tooMany = read(QList<int>(4097, 0), {});
    EXPECT_EQ(tooMany.errorName(), QStringLiteral("AutoCAD.Error.InvalidArgument"));
}

// Two arrays of 60,000 copies of a one-line block: together more parts than
// one reply lists, so the second is left for a call of its own.
TEST_F(LeafReadsTest, AFullReplyLeavesTheRestForTheNextCall) {
    // Block TICK holds one LINE, handle 21, from (0,0,0) to (5,0,0); the ENTITIES section gets two
    // MINSERTs, handles 30 and 31.
    QByteArray text =
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n5\n20\n8\n0\n2\nTICK\n70\n0\n"
        "10\n0\n20\n0\n30\n0\n0\nLINE\n5\n21\n8\n0\n10\n0\n20\n0\n30\n0\n"
        "11\n5\n21\n0\n31\n0\n0\nENDBLK\n5\n22\n8\n0\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n";
    // Group 70 gives 300 columns, 71 gives 200 rows, and 44 and 45 a spacing of 10: 300 × 200 =
    // 60,000 copies each, 120,000 for the two.
    for (const char* handle : {"30", "31"}) {
        text += QByteArray("0\nINSERT\n5\n") + handle +
                "\n100\nAcDbEntity\n8\n0\n100\nAcDbMInsertBlock\n2\nTICK\n10\n0\n20\n0\n"
                "30\n0\n70\n300\n71\n200\n44\n10\n45\n10\n";
    }
    text += "0\nENDSEC\n0\nEOF\n";
    const QString path = mFolder.filePath(QStringLiteral("ticks.dxf"));
    writeAll(path, text);
    startHost({path});
    const Leaves first = readLeaves(read({0, 1}, {}), 0);
    // The first reference fills 60,000 of the reply's 100,000 parts; the second would pass that
    // limit, so it gets -2 and no failure.
    ASSERT_EQ(first.counts, (QList<int>{60'000, -2}));
    EXPECT_TRUE(first.failures.isEmpty());
    EXPECT_EQ(first.byIndex[0].back().path,
              (QStringList{QStringLiteral("30:59999"), QStringLiteral("21")}));
    // The last copy: column 299, row 199, ten units apart.
    EXPECT_NEAR(first.byIndex[0].back().numbers[0], 2990, 1e-9);
    EXPECT_NEAR(first.byIndex[0].back().numbers[1], 1990, 1e-9);
    // Asked for alone, the second reference lists all of its copies.
    const Leaves rest = readLeaves(read({1}, {}), 0);
    EXPECT_EQ(rest.counts, QList<int>{60'000});
}

TEST_F(LeafReadsTest, ACaptionOnAPartOfABlockIsReadOnEveryInstance) {
    const QString path = furniture();
    startHost({path});
    // The shelf's solid, inside the block SHELF, found by its handle.
    const cabinet::ExpectedBox& unit = mMade.expected.front();
    const auto shelf = std::find_if(unit.leaves.begin(), unit.leaves.end(), [](const auto& l) {
        return l.path.size() == 4;  // wall unit / cabinet / shelf reference / solid
    });
    ASSERT_NE(shelf, unit.leaves.end());
    // The solid's handle is the path's last step, so the part inside the block can be addressed as
    // an entity of its own.
    const QString solid = entity(QString::fromStdString(shelf->path.back()));
    const QString caption = QStringLiteral("Полка");
    // Two applications on the same solid: name holding the caption, and tip.
    ASSERT_EQ(setXData(solid, {1001, 1000}, {QStringLiteral("name"), caption}).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_EQ(
        setXData(solid, {1001, 1000}, {QStringLiteral("tip"), QStringLiteral("Фасад")}).type(),
        QDBusMessage::ReplyMessage);
    const XData stored = readXData(
        call(solid, kEntityInterface, QStringLiteral("GetXData"), {QStringLiteral("name")}));
    EXPECT_EQ(stored.values.value(1).toString(), caption);

    // Applications asked for in the order tip, name, so xdata[0] is the tip and xdata[1] the
    // caption; parts without them get a null text, not an empty one.
    const Leaves got = readLeaves(read({0}, {QStringLiteral("tip"), QStringLiteral("name")}), 2);
    ASSERT_EQ(got.byIndex.size(), 1);
    int shelves = 0;
    for (const Leaf& leaf : got.byIndex.front()) {
        const bool isShelf = leaf.path.back() == QString::fromStdString(shelf->path.back());
        shelves += isShelf;
        EXPECT_EQ(leaf.xdata.value(0), isShelf ? QStringLiteral("Фасад") : QString());
        EXPECT_EQ(leaf.xdata.value(1), isShelf ? caption : QString());
        EXPECT_EQ(leaf.xdata.value(1).isNull(), !isShelf);
    }
    EXPECT_EQ(shelves, 6);  // two in each of three cabinets

    // A part shared by every instance is not coloured or erased through one.
    for (const auto& [member, arguments] : {std::pair{QStringLiteral("Color"), QVariantList{1}},
                                            std::pair{QStringLiteral("Delete"), QVariantList{}}}) {
        // Color and Delete on the shared solid must each be refused with a message about the block
        // definition.
        const QDBusMessage refused = call(solid, kEntityInterface, member, arguments);
        EXPECT_EQ(refused.errorName(), QStringLiteral("AutoCAD.Error.InvalidArgument"))
            << member.toStdString();
        EXPECT_TRUE(refused.errorMessage().contains(QLatin1String("block definition")));
    }

    // The caption is saved into the block definition and read back after a reload.
    ASSERT_EQ(call(kDocument, kDocInterface, QStringLiteral("Save")).type(),
              QDBusMessage::ReplyMessage);
    // Stops the host so that a new one loads the saved file.
    mHosts.clear();
    startHost({path});
    const Leaves again = readLeaves(read({0}, {QStringLiteral("name")}), 1);
    ASSERT_EQ(again.byIndex.size(), 1);
    // All six shelf copies carry the caption again after the reload.
    EXPECT_EQ(std::count_if(again.byIndex.front().begin(), again.byIndex.front().end(),
                            [&](const Leaf& l) { return l.xdata.value(0) == caption; }),
              6);
}

TEST_F(LeafReadsTest, HighlightInstanceChecksThePathAndChangesNothing) {
    const QString path = furniture();
    const QByteArray before = readAll(path);
    startHost({path});
    const cabinet::ExpectedBox& unit = mMade.expected.front();
    // The path of the first unit's eighth part, a valid instance path under the first reference.
    const QStringList good = pathOf(unit.leaves[7].path);
    const QString reference = entity(QString::fromStdString(unit.handle));
    const QString cabinet = entity(QString::fromStdString(mMade.expected[1].handle));
    auto highlight = [&](const QString& on, const QStringList& p) {
        return call(on, kEntityInterface, QStringLiteral("HighlightInstance"), {p});
    };
    struct Case {
        const char* what;
        QString on;
        QStringList path;
        const char* error;  // empty for success
    };
    // The third case keeps the first and last steps but puts FFFF between them, a step that does
    // not exist; an empty path succeeds.
    const Case cases[] = {
        {"an instance", reference, good, ""},
        {"a path from another reference", cabinet, good, "AutoCAD.Error.InvalidArgument"},
        {"a step that is not there", reference,
         QStringList{good.front(), QStringLiteral("FFFF"), good.back()},
         "AutoCAD.Error.NoSuchObject"},
        {"none", reference, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QDBusMessage reply = highlight(c.on, c.path);
        // An empty error name means success.
        EXPECT_EQ(reply.errorName().toStdString(), c.error) << reply.errorMessage().toStdString();
    }
    EXPECT_EQ(call(kDocument, kDocInterface, QStringLiteral("Save")).type(),
              QDBusMessage::ReplyMessage);
    // Highlighting and the refused calls write nothing into the drawing, so saving gives the
    // loaded bytes back.
    EXPECT_EQ(readAll(path), before);
}

}  // namespace
}  // namespace cadhost::test
