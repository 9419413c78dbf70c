#include <gtest/gtest.h>

#include <QDir>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "Query.h"
#include "TestTable.h"
#include "Transaction.h"

namespace dataset::test {
namespace {

// Posts rows the way a scan does until it is killed, reporting each row once
// its post has returned.
[[noreturn]] void postForever(const QString& folder, int reportFd) {
    Table table;
    table.setDatabaseName(folder);
    table.setTableName(QStringLiteral("spec.db"));
    table.setFieldDefs(specFieldDefs());
    Query totals;
    totals.setDatabaseName(folder);
    table.onAfterPost = [&] {
        for (const char* sql :
             {"select sum(kol_vo) as k from spec;", "select sum(x*y*kol_vo) as k from spec;"}) {
            totals.close();
            totals.sql().clear();
            totals.sql().append(QString::fromLatin1(sql));
            totals.open();
        }
    };
    table.open();
    for (int i = 1;; ++i) {
        table.insert();
        table.fieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("part %1").arg(i));
        table.fieldByName(QStringLiteral("Kol_vo")).setValue(1);
        table.fieldByName(QStringLiteral("Index")).setValue(i);
        table.post();
        if (write(reportFd, &i, sizeof i) != sizeof i) {
            _exit(3);
        }
    }
}

// Runs work(folder, fd) in a child process and kills it once it has reported
// 400 posted rows: the last row it reported, and whether the kill ended it.
struct KilledRun {
    int posted = 0;
    bool killed = false;
};

KilledRun killAfter400Posts(void (*work)(const QString&, int), const QString& folder) {
    KilledRun run;
    int fds[2];
    if (pipe(fds) != 0) {
        return run;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return run;
    }
    if (child == 0) {
        close(fds[0]);
        work(folder, fds[1]);
    }
    close(fds[1]);
    int value = 0;
    while (run.posted < 400 && read(fds[0], &value, sizeof value) == sizeof value) {
        run.posted = value;
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Rows whose report was already in the pipe also count.
    while (read(fds[0], &value, sizeof value) == sizeof value) {
        run.posted = value;
    }
    close(fds[0]);
    run.killed = WIFSIGNALED(status);
    return run;
}

TEST(TableDurability, KilledWhilePostingKeepsEveryPostedRow) {
    TestTable fixture(0);
    const KilledRun run = killAfter400Posts(postForever, fixture.folder());
    ASSERT_TRUE(run.killed);
    const int posted = run.posted;
    ASSERT_GE(posted, 400);

    EXPECT_EQ(scalar(fixture.file(), QStringLiteral("pragma integrity_check")),
              QVariant(QStringLiteral("ok")));
    Table& table = fixture.table();
    table.open();
    EXPECT_GE(table.recordCount(), posted);
    EXPECT_LE(table.recordCount(), posted + 1);  // at most the row being reported
    table.moveBy(posted - 1);
    EXPECT_EQ(table.fieldByName(QStringLiteral("Index")).asInteger(), posted);
    table.close();
    EXPECT_EQ(QDir(fixture.folder()).entryList(QDir::Files),
              QStringList{QStringLiteral("spec.db")});
}

// Empties the table and posts rows, all in one transaction, until it is
// killed; reports each row once its post has returned.
[[noreturn]] void refillForever(const QString& folder, int reportFd) {
    Table table;
    table.setDatabaseName(folder);
    table.setTableName(QStringLiteral("spec.db"));
    table.setFieldDefs(specFieldDefs());
    Transaction refill(folder + QStringLiteral("/spec.db"));
    Query empty;
    empty.setDatabaseName(folder);
    empty.sql().append(QStringLiteral("delete from spec;"));
    empty.execSql();
    table.open();
    for (int i = 1;; ++i) {
        table.insert();
        table.fieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("new %1").arg(i));
        table.fieldByName(QStringLiteral("Kol_vo")).setValue(1);
        table.post();
        if (write(reportFd, &i, sizeof i) != sizeof i) {
            _exit(3);
        }
    }
}

TEST(TableDurability, KilledInsideATransactionKeepsTheRowsFromBefore) {
    TestTable fixture(5);
    const KilledRun run = killAfter400Posts(refillForever, fixture.folder());
    ASSERT_TRUE(run.killed);
    ASSERT_GE(run.posted, 400);

    EXPECT_EQ(scalar(fixture.file(), QStringLiteral("pragma integrity_check")),
              QVariant(QStringLiteral("ok")));
    EXPECT_EQ(scalar(fixture.file(), QStringLiteral("select count(*) from spec")),
              QVariant(qlonglong(5)));
    EXPECT_EQ(scalar(fixture.file(), QStringLiteral("select min(Name) from spec")),
              QVariant(QStringLiteral("row 1")));
}

TEST(TableDurability, ARolledBackTransactionShowsTheRowsFromBefore) {
    TestTable fixture(3);
    Table& table = fixture.table();
    table.open();
    {
        Transaction refill(fixture.file());
        table.last();
        table.deleteRecord();
        table.insert();
        table.fieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("new"));
        table.post();
        EXPECT_EQ(
            scalar(fixture.file(), QStringLiteral("select count(*) from spec where Name = 'new'")),
            QVariant(qlonglong(0)));
    }
    EXPECT_EQ(table.recordCount(), 3);
    table.last();
    EXPECT_EQ(table.fieldByName(QStringLiteral("Name")).asString(), QStringLiteral("row 3"));

    {
        Transaction refill(fixture.file());
        table.first();
        table.deleteRecord();
        refill.commit();
    }
    EXPECT_EQ(table.recordCount(), 2);
    EXPECT_EQ(scalar(fixture.file(), QStringLiteral("select count(*) from spec")),
              QVariant(qlonglong(2)));
}

}  // namespace
}  // namespace dataset::test
