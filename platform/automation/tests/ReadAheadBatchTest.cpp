// The read-ahead through ReadItems and ReadColumns against the single calls,
// on the real host.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ActiveObject.h"
#include "CadBusContract.h"
#include "CadHostProcess.h"
#include "ColumnReads.h"
#include "ItemReads.h"
#include "PrivateBus.h"
#include "ReadAhead.h"

namespace {

using automation::Read;

QString member(const char* name) {
    return QString::fromLatin1(name);
}

// Lines 18 thick; in the first `helpers` positions two of three are on the
// layer "obl", after them one in ten; every seventh is a construction line
// without extents, every fifth carries "tip" data.
QByteArray drawing(int count, int helpers) {
    QByteArray text =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\nFFFFF\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nAPPID\n5\n9\n70\n1\n"
        "0\nAPPID\n5\nA\n2\ntip\n70\n0\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < count; ++i) {
        const QByteArray handle = QByteArray::number(0x100 + i, 16).toUpper();
        const bool helper = i < helpers ? i % 3 != 0 : i % 10 == 0;
        const QByteArray layer = helper ? "obl" : "parts";
        if (i % 7 == 0) {
            text += "0\nXLINE\n5\n" + handle + "\n100\nAcDbEntity\n8\n" + layer +
                    "\n100\nAcDbXline\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n";
            continue;
        }
        text += "0\nLINE\n5\n" + handle + "\n100\nAcDbEntity\n8\n" + layer +
                "\n100\nAcDbLine\n39\n18\n10\n0\n20\n0\n30\n0\n11\n" + QByteArray::number(300 + i) +
                "\n21\n500\n31\n0\n";
        if (i % 5 == 0) {
            text += "1001\ntip\n1000\nPanel " + QByteArray::number(i) + "\n";
        }
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

// An answer as text: its values, or the error's name and message.
QString outcome(const std::function<QVariantList()>& take) {
    try {
        QStringList parts;
        for (const QVariant& value : take()) {
            parts << value.toString() + QLatin1Char('/') +
                         QString::number(value.value<QList<double>>().size() +
                                         value.value<QList<qint16>>().size() +
                                         value.toList().size());
        }
        return parts.join(QLatin1Char(' '));
    } catch (const automation::Error& error) {
        return QStringLiteral("error ") + error.name() + QLatin1Char(' ') + error.message();
    }
}

const std::vector<Read> kReads{{member(cadbus::members::kGetBoundingBox)},
                               {member(cadbus::members::kLayer)},
                               {member(cadbus::members::kHandle)},
                               {member(cadbus::members::kGetXData), {QStringLiteral("tip")}}};

// The scan's filter over the first two reads: a box, and not on "obl".
bool kept(const automation::ItemReads& item) {
    return !item.answer(0).failed() && item.answer(1).value().toString() != QLatin1String("obl");
}

class ReadAheadBatches : public ::testing::Test {
protected:
    automation::Object start(const QByteArray& text, const QString& program = {}) {
        EXPECT_TRUE(mBus.isRunning()) << mBus.errorText().toStdString();
        const QString path = mFolder.filePath(QStringLiteral("walk.dxf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        mHost = std::make_unique<testsupport::CadHostProcess>(mBus, program);
        EXPECT_TRUE(mHost->start({path})) << mHost->errorText().toStdString();
        return automation::getActiveObject(member(cadbus::kService), mBus.connection())
            .as(member(cadbus::interfaces::kApplication))
            .callObject(member(cadbus::members::kActiveDocument))
            .callObject(member(cadbus::members::kModelSpace));
    }

    // Every position of the read-ahead against the single calls; counts the
    // items the filter kept.
    static void expectSingleCallAnswers(
        const automation::Object& space, automation::ReadAhead& ahead, int count, int& picked,
        const std::vector<Read>& reads = kReads,
        const std::function<bool(const automation::ItemReads&)>& picks = kept) {
        picked = 0;
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            automation::ItemReads& item = ahead.at(i);
            automation::Object expected;
            try {
                expected = space.callObject(member(cadbus::members::kItem), {i});
            } catch (const automation::Error& error) {
                EXPECT_TRUE(item.itemFailed());
                EXPECT_EQ(outcome([&]() -> QVariantList {
                              (void)item.item();
                              return {};
                          }),
                          outcome([&]() -> QVariantList { throw error; }));
                continue;
            }
            ASSERT_FALSE(item.itemFailed());
            EXPECT_EQ(item.item().path(), expected.path());
            picked += picks(item) ? 1 : 0;
            for (std::size_t k = 0; k < reads.size(); ++k) {
                EXPECT_EQ(outcome([&] { return item.answer(k).values(); }), outcome([&] {
                              return expected.callValues(reads[k].member, reads[k].arguments);
                          }))
                    << reads[k].member.toStdString();
            }
        }
    }

    QTemporaryDir mFolder;
    testsupport::PrivateBus mBus;
    std::unique_ptr<testsupport::CadHostProcess> mHost;
};

TEST_F(ReadAheadBatches, GiveWhatCallsOneAfterAnotherGive) {
    // Mostly helpers first, mostly parts after: the calls change from asking
    // the rest for the kept items only to asking everything at once.
    constexpr int kBatch = 64;
    constexpr int kCount = 9 * kBatch + 17;
    const automation::Object space = start(drawing(kCount, 3 * kBatch));
    ASSERT_TRUE(automation::offersItemReads(space));
    ASSERT_TRUE(automation::offersColumnReads(space));
    // With columns, the first reads of a run come through ReadColumns, in
    // calls of another size; the items it does not bring are asked when taken.
    for (const bool columns : {false, true}) {
        for (const std::size_t firstReads : {std::size_t(2), std::size_t(0), kReads.size()}) {
            SCOPED_TRACE(testing::Message()
                         << "first reads " << firstReads << (columns ? ", columns" : ""));
            automation::ReadAhead::Batches batches{kBatch, 2,       firstReads,
                                                   kept,   columns, kBatch / 2 + 3};
            // Two positions past the end, where the collection refuses the item.
            automation::ReadAhead ahead(
                space, kCount + 2, [](int) { return kReads; }, {}, batches);
            int picked = 0;
            expectSingleCallAnswers(space, ahead, kCount + 2, picked);
            EXPECT_GT(picked, kCount / 2);
        }
    }
}

TEST_F(ReadAheadBatches, ReadsThatAreAllFirstGoByColumnsToo) {
    // A walk for handles: every third entity is picked, as a write to a set
    // of handles picks them; the others' items are asked when taken.
    constexpr int kCount = 150;
    const automation::Object space = start(drawing(kCount, 0));
    const std::vector<Read> handles{{member(cadbus::members::kHandle)}};
    const auto everyThird = [](const automation::ItemReads& item) {
        return item.answer(0).value().toString().toInt(nullptr, 16) % 3 == 0;
    };
    automation::ReadAhead ahead(
        space, kCount + 1, [&](int) { return handles; }, {},
        automation::ReadAhead::Batches{32, 1, 1, everyThird, true, 40});
    int picked = 0;
    expectSingleCallAnswers(space, ahead, kCount + 1, picked, handles, everyThird);
    EXPECT_EQ(picked, kCount / 3);
}

TEST_F(ReadAheadBatches, AnOlderHostIsReadWithWhatItOffers) {
    struct Case {
        const char* variable;  // what the test build of the host leaves out
        bool itemReads;        // whether it still offers ReadItems
    };
    for (const Case c : {Case{"CADHOST_TEST_WITHOUT_READ_COLUMNS", true},
                         Case{"CADHOST_TEST_WITHOUT_BATCH_READS", false}}) {
        SCOPED_TRACE(c.variable);
        qputenv(c.variable, "1");
        const automation::Object space =
            start(drawing(40, 20), QStringLiteral(CADHOST_TEST_BUILD_PATH));
        qunsetenv(c.variable);
        EXPECT_EQ(automation::offersItemReads(space), c.itemReads);
        EXPECT_FALSE(automation::offersColumnReads(space));
        // Asked for columns all the same, it answers as calls one by one do.
        automation::ReadAhead ahead(
            space, 42, [](int) { return kReads; }, {},
            automation::ReadAhead::Batches{16, 2, 2, kept, true, 8});
        int picked = 0;
        expectSingleCallAnswers(space, ahead, 42, picked);
        EXPECT_GT(picked, 0);
        mHost.reset();
    }
}

TEST_F(ReadAheadBatches, ReadsReadItemsDoesNotMakeGoAsSingleCalls) {
    const automation::Object space = start(drawing(30, 0));
    std::vector<Read> reads = kReads;
    reads.push_back({QStringLiteral("NoSuchMember")});
    automation::ReadAhead ahead(
        space, 30, [&](int) { return reads; }, {}, automation::ReadAhead::Batches{8, 1});
    for (int i = 0; i < 30; ++i) {
        automation::ItemReads& item = ahead.at(i);
        EXPECT_EQ(item.answer(2).value().toString(), QString::number(0x100 + i, 16).toUpper());
        EXPECT_TRUE(outcome([&] { return item.answer(4).values(); }).startsWith("error "));
    }
}

}  // namespace
