#include <QDir>
#include <QStandardPaths>
#include <QStatusBar>

#include <sqlite3.h>

#include "AppHarness.h"
#include "AppPaths.h"
#include "CuttingSettings.h"
#include "Profile.h"
#include "SettingValues.h"

namespace {

// Rows of a table file as a plain connection counts them.
int storedRows(const QString& file) {
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "select count(*) from spec", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            rows = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

// An installed copy whose System folder the user cannot write to: the probe
// says so for that folder (the tests run as root, whom permission bits do not
// stop), and the user's data folder lies inside the test's own folder.
class ReadOnlyProgramFolder : public apptest::ProgramHarness {
protected:
    void SetUp() override {
        ASSERT_TRUE(mHome.isValid());
        mOldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", mHome.path().toUtf8());
        apptest::ProgramHarness::SetUp();
    }
    void TearDown() override {
        apptest::ProgramHarness::TearDown();
        setWritableProbeForTesting({});
        qputenv("XDG_DATA_HOME", mOldDataHome);
    }

    // Restarts the program with the installed folder read-only.
    void restartReadOnly() {
        stop();
        const QString installed = installedDataFolder();
        setWritableProbeForTesting([installed](const QString& folder) {
            return QDir(folder).canonicalPath() != QDir(installed).canonicalPath();
        });
        start();
    }

    [[nodiscard]] QString ownFolder() const {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/');
    }

    QTemporaryDir mHome;
    QByteArray mOldDataHome;
};

TEST_F(ReadOnlyProgramFolder, KeepsTheListAndSettingsInTheUsersFolder) {
    addParts({{600, 300, QStringLiteral("Side"), 1}});
    apptest::writeFile(dataPath(QStringLiteral("setting.ini")), "[system]\r\ntol=0\r\n");
    restartReadOnly();

    ASSERT_TRUE(ownFolder().startsWith(mHome.path())) << ownFolder().toStdString();
    EXPECT_EQ(dataFolder(), ownFolder());
    EXPECT_EQ(NSpec->StatusBar1->currentMessage(),
              QStringLiteral("Read-only program folder: data in your folder"));
    EXPECT_TRUE(NSpec->StatusBar1->toolTip().contains(QDir::toNativeSeparators(ownFolder())))
        << NSpec->StatusBar1->toolTip().toStdString();
    // The catalogue is still the installed one.
    EXPECT_EQ(NSpec->discon->text(), apptest::kNotLinked);

    // The installed list and settings were copied; what is written goes to
    // the copies and leaves the installed files as they were.
    EXPECT_TRUE(statusText().startsWith(apptest::kTotalsLead + QStringLiteral("1;")));
    addParts({{700, 300, QStringLiteral("Top"), 1}});
    writeCuttingTexts(settingsPath(), readCuttingTexts(settingsPath()));
    EXPECT_EQ(storedRows(ownFolder() + QStringLiteral("spec.db")), 2);
    EXPECT_EQ(storedRows(dataPath(QStringLiteral("spec.db"))), 1);
    EXPECT_EQ(profile::readString(ownFolder() + QStringLiteral("setting.ini"),
                                  QStringLiteral("system"), QStringLiteral("tol"), kNotSet),
              QStringLiteral("0"));
    EXPECT_EQ(profile::readString(dataPath(QStringLiteral("setting.ini")),
                                  QStringLiteral("cutting"), QStringLiteral("sheet"), kNotSet),
              kNotSet);

    // A later start keeps the user's copies instead of copying again.
    restartReadOnly();
    EXPECT_TRUE(statusText().startsWith(apptest::kTotalsLead + QStringLiteral("2;")));
}

TEST_F(ReadOnlyProgramFolder, AWritableFolderIsUsedAsItIs) {
    stop();
    start();
    EXPECT_FALSE(dataFolderMoved());
    EXPECT_EQ(dataFolder(), dataPath(QString()));
    EXPECT_TRUE(NSpec->StatusBar1->currentMessage().isEmpty());
    EXPECT_TRUE(NSpec->StatusBar1->toolTip().isEmpty());
    EXPECT_TRUE(QDir(mHome.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // The probe leaves nothing behind.
    EXPECT_TRUE(QDir(dataPath(QString()))
                    .entryList({QStringLiteral("*probe*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
}

}  // namespace
