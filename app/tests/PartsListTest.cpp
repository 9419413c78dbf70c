// The data module on its own, without a window or a drawing: its signals and
// its totals.
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "AppPaths.h"
#include "PartStore.h"
#include "Query.h"
#include "Schema.h"
#include "d_zak_pod.h"

namespace {

Part sized(double x, double y, int amount) {
    Part part;
    part.x = x;
    part.y = y;
    part.amount = amount;
    return part;
}

class PartsList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mFolder.isValid());
        QDir(mFolder.path()).mkpath(QStringLiteral("System"));
        dataset::createTable(mFolder.path() + QStringLiteral("/System/spec.db"), specFieldDefs());
        setProgramFolderForTesting(mFolder.path());
        mParts = std::make_unique<Tbase>();
        mParts->DataModuleCreate();
        mParts->spec.open();
        for (const char* name : {"afterPost", "beforeScroll", "afterScroll", "nameOrTipChanged"}) {
            const QString signal = QString::fromLatin1(name);
            const auto note = [this, signal] {
                mHeard << signal + QLatin1Char('@') + QString::number(mParts->spec.recNo());
            };
            if (signal == QLatin1String("afterPost")) {
                QObject::connect(mParts.get(), &Tbase::afterPost, note);
            } else if (signal == QLatin1String("beforeScroll")) {
                QObject::connect(mParts.get(), &Tbase::beforeScroll, note);
            } else if (signal == QLatin1String("afterScroll")) {
                QObject::connect(mParts.get(), &Tbase::afterScroll, note);
            } else {
                QObject::connect(mParts.get(), &Tbase::nameOrTipChanged, note);
            }
        }
    }

    void TearDown() override {
        mParts.reset();
        setProgramFolderForTesting(QString());
    }

    // The two statements, run on a query of the test's own.
    PartTotals statements() {
        dataset::Query query;
        query.setDatabaseName(mFolder.path() + QStringLiteral("/System/"));
        PartTotals totals;
        query.sql().append(QStringLiteral("select sum(kol_vo) as k from spec;"));
        query.open();
        totals.amount = query.asString(QStringLiteral("k"));
        query.close();
        query.sql().clear();
        query.sql().append(QStringLiteral("select sum(x*y*kol_vo) as k from spec;"));
        query.open();
        totals.squareMetres = query.asFloat(QStringLiteral("k")) / 1000000;
        return totals;
    }

    QTemporaryDir mFolder;
    std::unique_ptr<Tbase> mParts;
    QStringList mHeard;
};

TEST_F(PartsList, PassesTheTablesNotificationsOnInOrder) {
    const auto heard = [this] {
        const std::string text = mHeard.join(QLatin1Char(' ')).toStdString();
        mHeard.clear();
        return text;
    };
    Part part;
    part.name = QStringLiteral("Side");
    part.tip = QStringLiteral("Frame");
    mParts->insertPart(part);
    EXPECT_EQ(heard(),
              "beforeScroll@0 afterScroll@1 nameOrTipChanged@1 nameOrTipChanged@1 afterPost@1");
    mParts->insertPart(part);
    mParts->spec.first();
    heard();

    // A post on a row that is not the last: the totals' turn comes first,
    // then the cursor moves on, and that move is announced too.
    mParts->spec.edit();
    mParts->spec.fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("Top"));
    mParts->spec.post();
    EXPECT_EQ(heard(), "nameOrTipChanged@1 afterPost@1 beforeScroll@1 afterScroll@2");

    // A change of size is no change of caption or type.
    mParts->spec.edit();
    mParts->spec.fieldByName(QStringLiteral("X")).setValue(610.0);
    mParts->spec.post();
    EXPECT_EQ(heard(), "afterPost@2");
}

TEST_F(PartsList, TotalsDuringARefillAreTheStatementsFigures) {
    mParts->insertPart(sized(1000, 1000, 7));
    const std::vector<Part> parts{
        sized(600, 300, 1),      sized(123.25, 77.5, 3), sized(0.1, 0.2, 1),
        sized(2800, 2070, 1000), sized(-5, 40, 1),       sized(450, 450, 0),
    };
    mParts->startRefill();
    EXPECT_EQ(mParts->spec.recordCount(), 0);
    EXPECT_EQ(mParts->totals().amount, QString());
    EXPECT_EQ(mParts->totals().squareMetres, 0);
    for (const Part& part : parts) {
        mParts->insertPart(part);
        const PartTotals running = mParts->totals();
        const PartTotals stated = statements();
        EXPECT_EQ(running.amount, stated.amount) << part.x.value_or(0);
        EXPECT_DOUBLE_EQ(running.squareMetres, stated.squareMetres) << part.x.value_or(0);
    }
    mParts->endRefill();
    // After the refill the statements themselves give the figures.
    EXPECT_EQ(mParts->totals().amount, QStringLiteral("1006"));
    EXPECT_DOUBLE_EQ(mParts->totals().squareMetres, statements().squareMetres);
}

TEST_F(PartsList, WholeMillimetresSumExactlyOverManyRows) {
    mParts->startRefill();
    for (int i = 0; i < 3000; ++i) {
        mParts->insertPart(sized(300 + i % 997, 18 + i % 13, 1 + i % 3));
    }
    const PartTotals running = mParts->totals();
    mParts->endRefill();
    const PartTotals stated = mParts->totals();
    EXPECT_EQ(running.amount, stated.amount);
    EXPECT_EQ(running.squareMetres, stated.squareMetres);
}

}  // namespace
