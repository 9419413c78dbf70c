// The parts file: every field of a part kept and read back, the upgrade of
// each earlier layout (also when it is stopped half-way) and the refusal of a
// newer one.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AppPaths.h"
#include "DatasetError.h"
#include "PartStore.h"
#include "Table.h"
#include "d_zak_pod.h"

namespace {

const QString kFixtures = QStringLiteral(DETALEX_SOURCE_DIR "/app/tests/fixtures/");

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs SQL on the file through a connection of its own, as another program
// would; the first column of the first row of the last statement.
QString sqlOn(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    QString answer;
    const QByteArray text = sql.toUtf8();
    const char* rest = text.constData();
    while (rest != nullptr && *rest != 0) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, rest, -1, &statement, &rest) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db);
            break;
        }
        if (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
            answer =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return answer;
}

class PartStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mFolder.isValid());
        QDir(mFolder.path()).mkpath(QStringLiteral("System"));
    }
    void TearDown() override {
        PartStore::setUpgradeStepHookForTesting({});
        setProgramFolderForTesting(QString());
    }

    [[nodiscard]] QString file() const {
        return mFolder.path() + QStringLiteral("/System/spec.db");
    }

    void copyFixture(const QString& name) {
        QFile::remove(file());
        ASSERT_TRUE(QFile::copy(kFixtures + name + QStringLiteral("/spec.db"), file()));
        QFile::setPermissions(file(), QFile::ReadOwner | QFile::WriteOwner);
    }

    QTemporaryDir mFolder;
};

// What the earlier layouts held, read back after the upgrade.
struct Earlier {
    const char* fixture;
    int rows;
    // Per row: the board's thickness (0 for none), material and grain mark
    // (-1 for none).
    std::vector<std::tuple<double, QString, int>> boards;
    // Tables the old layout has, besides `spec`.
    int oldTables;
};

const Earlier kEarlier[] = {
    {"table-without-boards", 3, {{0, "", -1}, {0, "", -1}, {0, "", -1}}, 0},
    {"table-with-boards", 4, {{18, "ЛДСП", -1}, {16, "МДФ", 1}, {18, "ЛДСП", 0}, {0, "", -1}}, 1},
};

TEST_F(PartStoreTest, EachEarlierLayoutOpensWithAllItsRowsAndIsUpgraded) {
    for (const Earlier& earlier : kEarlier) {
        SCOPED_TRACE(earlier.fixture);
        copyFixture(QString::fromLatin1(earlier.fixture));
        EXPECT_EQ(PartStore::fileVersion(file()), 0);
        const QString rowsBefore = sqlOn(file(),
                                         "SELECT group_concat(Name || Kol_vo || X || Y || "
                                         "Sloy || Tip || Handle || \"Index\", '|') FROM spec");
        {
            PartStore store(file());
            const std::vector<Part> parts = store.readParts();
            ASSERT_EQ(static_cast<int>(parts.size()), earlier.rows);
            for (std::size_t i = 0; i < parts.size(); ++i) {
                const auto& [thickness, material, grain] = earlier.boards[i];
                EXPECT_EQ(parts[i].thickness.value_or(0), thickness) << i;
                EXPECT_EQ(parts[i].material, material) << i;
                EXPECT_EQ(parts[i].grain ? int(*parts[i].grain) : -1, grain) << i;
                EXPECT_EQ(parts[i].index, static_cast<int>(i));
                EXPECT_FALSE(parts[i].ownSizes.has_value());
                EXPECT_TRUE(parts[i].blockPath.isEmpty());
                EXPECT_EQ(parts[i].edges, PartEdges{});
            }
            EXPECT_EQ(parts[0].name, QStringLiteral("Бок"));
            EXPECT_EQ(parts[0].amount, 2);
            EXPECT_EQ(parts[0].x, 720);
            EXPECT_EQ(parts[0].y, 560);
            EXPECT_EQ(parts[0].tip, QStringLiteral("Каркас"));
            EXPECT_EQ(parts[0].handle, QStringLiteral("1A"));
        }
        EXPECT_EQ(PartStore::fileVersion(file()), PartStore::kVersion);
        // The table keeps its eight fields and its rows as they were.
        EXPECT_EQ(sqlOn(file(),
                        "SELECT group_concat(Name || Kol_vo || X || Y || Sloy || Tip || "
                        "Handle || \"Index\", '|') FROM spec"),
                  rowsBefore);
        EXPECT_EQ(sqlOn(file(), "SELECT count(*) FROM sqlite_master WHERE name = 'board'"), "0");
        // Opened again, nothing is upgraded twice.
        EXPECT_EQ(static_cast<int>(PartStore(file()).readParts().size()), earlier.rows);
    }
}

// Stops the upgrade after each of its steps, by a failing step or by the end
// of the process: the file is each time as it was, and opens afterwards.
TEST_F(PartStoreTest, AnUpgradeStoppedHalfWayLeavesTheOldFileWhole) {
    for (const Earlier& earlier : kEarlier) {
        for (const bool killed : {false, true}) {
            for (int stopAt = 1;; ++stopAt) {
                SCOPED_TRACE(std::string(earlier.fixture) + (killed ? " killed" : " failed") +
                             " at step " + std::to_string(stopAt));
                copyFixture(QString::fromLatin1(earlier.fixture));
                bool reached = false;
                if (killed) {
                    const pid_t child = fork();
                    ASSERT_GE(child, 0);
                    if (child == 0) {
                        PartStore::setUpgradeStepHookForTesting([stopAt](int step) {
                            if (step == stopAt) {
                                std::raise(SIGKILL);
                            }
                        });
                        try {
                            const PartStore store(file());
                        } catch (...) {
                            _exit(2);
                        }
                        _exit(0);
                    }
                    int status = 0;
                    ASSERT_EQ(waitpid(child, &status, 0), child);
                    reached = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
                    if (!reached) {
                        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                    }
                } else {
                    PartStore::setUpgradeStepHookForTesting([&](int step) {
                        if (step == stopAt) {
                            reached = true;
                            throw std::runtime_error("disk full");
                        }
                    });
                    try {
                        const PartStore store(file());
                        EXPECT_FALSE(reached);
                    } catch (const dataset::DatasetError& error) {
                        EXPECT_TRUE(reached);
                        const QString message = QString::fromUtf8(error.what());
                        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(file())) &&
                                    message.contains(QStringLiteral("disk full")))
                            << error.what();
                    }
                    PartStore::setUpgradeStepHookForTesting({});
                }
                if (!reached) {
                    // Past the last step: the upgrade completed.
                    EXPECT_GT(stopAt, 1);
                    EXPECT_EQ(PartStore::fileVersion(file()), PartStore::kVersion);
                    break;
                }
                EXPECT_EQ(PartStore::fileVersion(file()), 0);
                EXPECT_EQ(sqlOn(file(), "SELECT count(*) FROM sqlite_master WHERE type = 'table'"),
                          QString::number(1 + earlier.oldTables));
                EXPECT_EQ(sqlOn(file(), "SELECT count(*) FROM spec"),
                          QString::number(earlier.rows));
                if (earlier.oldTables > 0) {
                    EXPECT_EQ(sqlOn(file(), "SELECT count(*) FROM board"), "4");
                }
                // The next start upgrades it.
                const std::vector<Part> parts = PartStore(file()).readParts();
                ASSERT_EQ(static_cast<int>(parts.size()), earlier.rows);
                EXPECT_EQ(parts[0].thickness.value_or(0), std::get<0>(earlier.boards[0]));
            }
        }
    }
}

TEST_F(PartStoreTest, AFileFromANewerVersionIsRefusedUntouched) {
    PartStore::createFile(file());
    sqlOn(file(),
          QStringLiteral("INSERT INTO spec (Name) VALUES ('Door'); PRAGMA user_version = %1")
              .arg(PartStore::kVersion + 1));
    const QByteArray before = bytesOf(file());

    const auto refused = [&](const std::function<void()>& open) {
        try {
            open();
            ADD_FAILURE() << "opened";
        } catch (const dataset::DatasetError& error) {
            const QString message = QString::fromUtf8(error.what());
            EXPECT_TRUE(message.contains(QDir::toNativeSeparators(file())) &&
                        message.contains(QStringLiteral("newer version")))
                << error.what();
        }
    };
    refused([&] { (void)PartStore(file()); });
    // The parts list refuses it at start, and every time it would write.
    setProgramFolderForTesting(mFolder.path());
    {
        Tbase parts;
        refused([&] { parts.DataModuleCreate(); });
        refused([&] { parts.startRefill(); });
        refused([&] { (void)parts.totals(); });
        EXPECT_FALSE(parts.spec.isActive());
    }
    EXPECT_EQ(bytesOf(file()), before);
    EXPECT_EQ(QDir(mFolder.path() + QStringLiteral("/System")).entryList(QDir::Files),
              QStringList{QStringLiteral("spec.db")});
}

TEST_F(PartStoreTest, EveryFieldOfAPartComesBackAndGoesWithItsRow) {
    PartStore::createFile(file());
    setProgramFolderForTesting(mFolder.path());
    Tbase list;
    list.DataModuleCreate();
    list.spec.open();

    // Two parts of one block reference share its handle; each keeps its own.
    Part door;
    door.name = QStringLiteral("Дверь");
    door.amount = 2;
    door.x = 716;
    door.y = 396;
    door.layer = QStringLiteral("МДФ");
    door.tip = QStringLiteral("Фасад");
    door.handle = QStringLiteral("2F");
    door.index = 4;
    door.thickness = 16;
    door.material = QStringLiteral("МДФ");
    door.grain = true;
    door.ownSizes = std::array<double, 3>{716, 396, 16};
    door.blockPath = QStringList{QStringLiteral("2F"), QStringLiteral("31")};
    door.edges = {QStringLiteral("PVC 2"), QStringLiteral("PVC 2"), QStringLiteral("ABS 1"),
                  QStringLiteral("Veneer (unknown)")};
    Part shelf = door;
    shelf.name = QStringLiteral("Полка");
    shelf.amount = std::nullopt;
    shelf.grain = false;
    shelf.ownSizes.reset();
    shelf.blockPath = QStringList{QStringLiteral("2F"), QStringLiteral("32")};
    shelf.edges = {QStringLiteral("PVC 0.4"), {}, {}, {}};
    Part byHand;
    byHand.name = QStringLiteral("typed");
    byHand.x = 100;
    byHand.y = 50;

    list.startRefill();
    for (const Part& part : {door, shelf, byHand}) {
        list.insertPart(part);
    }
    list.endRefill();

    std::vector<Part> parts = list.store().readParts();
    ASSERT_EQ(parts.size(), 3U);
    const auto same = [](const Part& got, const Part& want) {
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.amount, want.amount);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.layer, want.layer);
        EXPECT_EQ(got.tip, want.tip);
        EXPECT_EQ(got.handle, want.handle);
        EXPECT_EQ(got.index, want.index);
        EXPECT_EQ(got.thickness, want.thickness);
        EXPECT_EQ(got.material, want.material);
        EXPECT_EQ(got.grain, want.grain);
        EXPECT_EQ(got.ownSizes, want.ownSizes);
        EXPECT_EQ(got.blockPath, want.blockPath);
        EXPECT_EQ(got.edges, want.edges);
        EXPECT_NE(got.row, 0);
    };
    same(parts[0], door);
    same(parts[1], shelf);
    same(parts[2], byHand);

    // Grain and edges change by row, also for a row no scan measured.
    list.store().setGrain({parts[1].row, parts[2].row}, true);
    const PartEdges none{};
    list.store().setEdges({{parts[0].row, none}, {parts[2].row, door.edges}});
    parts = list.store().readParts();
    EXPECT_EQ(parts[0].grain, true);
    EXPECT_EQ(parts[1].grain, true);
    EXPECT_EQ(parts[2].grain, true);
    EXPECT_EQ(parts[0].edges, none);
    EXPECT_EQ(parts[1].edges, shelf.edges);
    EXPECT_EQ(parts[2].edges, door.edges);
    EXPECT_FALSE(parts[2].hasBoard());

    // A row deleted in the grid takes its details along: a row that takes
    // its place later starts bare.
    list.spec.first();
    list.spec.deleteRecord();
    EXPECT_EQ(sqlOn(file(), "SELECT count(*) FROM detail"), "2");
    list.startRefill();
    list.endRefill();
    EXPECT_EQ(sqlOn(file(), "SELECT count(*) FROM detail"), "0");
    EXPECT_TRUE(list.store().readParts().empty());
}

}  // namespace
