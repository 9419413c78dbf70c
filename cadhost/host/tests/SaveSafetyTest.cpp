#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include "HostFixture.h"
#include "PrivateBus.h"

namespace cadhost::test {
namespace {

const QString kDoc = QStringLiteral("/Document/1");
const QString kLine = QStringLiteral("/Document/1/Entity/31");

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Sets environment variables for the hosts started while it lives.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::initializer_list<std::pair<const char*, QByteArray>> values) {
        for (const auto& [name, value] : values) {
            mNames.push_back(name);
            qputenv(name, value);
        }
    }
    ~ScopedEnvironment() {
        for (const char* name : mNames) {
            qunsetenv(name);
        }
    }

private:
    std::vector<const char*> mNames;
};

class SaveSafetyTest : public HostTest {
protected:
    // The host built with test hooks, on the suite's bus.
    testsupport::CadHostProcess& startTestBuild(const QStringList& files) {
        mHosts.push_back(std::make_unique<testsupport::CadHostProcess>(
            bus(), QStringLiteral(CADHOST_TEST_BUILD_PATH)));
        testsupport::CadHostProcess& host = *mHosts.back();
        EXPECT_TRUE(host.start(files)) << host.errorText().toStdString();
        return host;
    }

    static uint hostPid() {
        return connection().interface()->servicePid(QStringLiteral("AutoCAD.Application")).value();
    }

    static QDBusMessage saveCall() {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("AutoCAD.Application"), kDoc, kDocInterface, QStringLiteral("Save"));
        message.setAutoStartService(false);
        return message;
    }

    // The file as small.dxf is after the edit the tests make (LINE 31 red).
    QByteArray editedDrawing() {
        const QString folder = mFolder.filePath(QStringLiteral("reference"));
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString path =
            copyDrawing(QStringLiteral("small.dxf"), QStringLiteral("reference/small.dxf"));
        testsupport::CadHostProcess& host = startTestBuild({path});
        EXPECT_EQ(value(call(kLine, kEntityInterface, QStringLiteral("Color"), {1})), QVariant());
        EXPECT_EQ(value(call(kDoc, kDocInterface, QStringLiteral("Save"))), QVariant());
        EXPECT_EQ(value(call(kApplication, kAppInterface, QStringLiteral("Quit"))), QVariant());
        EXPECT_TRUE(host.waitForExit());
        return readAll(path);
    }
};

bool waitUntilStopped(uint pid) {
    const QString stat = QStringLiteral("/proc/%1/stat").arg(pid);
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QFile file(stat);
        if (file.open(QIODevice::ReadOnly)) {
            // "pid (name) S ...": the state follows the closing parenthesis.
            const QByteArray line = file.readAll();
            const qsizetype close = line.lastIndexOf(')');
            if (close > 0 && line.mid(close + 2, 1) == "T") {
                return true;
            }
        }
        QThread::msleep(10);
    }
    return false;
}

struct KillCase {
    const char* step;
    bool withoutHardLinks;
    bool leavesTemporaryFiles;
    bool drawingIsNew;        // otherwise the old drawing
    bool backupIsOldDrawing;  // otherwise the backup from before the save
};

// The host stops itself (SIGSTOP) at the step and is killed there with
// SIGKILL, as a crash or a power cut would end it.
TEST_F(SaveSafetyTest, AKillAtAnyStepOfASaveLeavesWholeFilesAndNoTemporaryOnes) {
    const QByteArray oldDrawing = readAll(QStringLiteral(CADHOST_TEST_DATA "/small.dxf"));
    const QByteArray oldBackup("0\nEOF\n");
    const QByteArray newDrawing = editedDrawing();
    ASSERT_NE(newDrawing, oldDrawing);

    const std::vector<KillCase> cases{
        {"temporary-half-written", false, true, false, false},
        {"temporary-written", false, true, false, false},
        {"backup-made", false, true, false, false},
        {"backup-replaced", false, true, false, true},
        {"drawing-replaced", false, false, true, true},
        {"backup-half-copied", true, true, false, false},
        {"backup-made", true, true, false, false},
    };
    int number = 0;
    for (const KillCase& c : cases) {
        const std::string what = std::string(c.step) + (c.withoutHardLinks ? " (copy)" : "");
        const QString folder = mFolder.filePath(QStringLiteral("kill%1").arg(++number));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString drawing = copyDrawing(QStringLiteral("small.dxf"),
                                            QStringLiteral("kill%1/small.dxf").arg(number));
        const QString backup = drawing + QStringLiteral(".bak");
        writeAll(backup, oldBackup);
        {
            const ScopedEnvironment environment{
                {"CADHOST_TEST_STOP_AT", QByteArray(c.step)},
                {"CADHOST_TEST_WITHOUT_HARD_LINKS", c.withoutHardLinks ? "1" : "0"}};
            testsupport::CadHostProcess& host = startTestBuild({drawing});
            ASSERT_EQ(value(call(kLine, kEntityInterface, QStringLiteral("Color"), {1})),
                      QVariant());
            const uint pid = hostPid();
            ASSERT_GT(pid, 0u);
            const QDBusPendingCall pending = connection().asyncCall(saveCall(), 60000);
            ASSERT_TRUE(waitUntilStopped(pid)) << what;
            ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
            ASSERT_TRUE(host.waitForExit()) << what;
        }
        EXPECT_TRUE(readAll(drawing) == (c.drawingIsNew ? newDrawing : oldDrawing)) << what;
        EXPECT_TRUE(readAll(backup) == (c.backupIsOldDrawing ? oldDrawing : oldBackup)) << what;
        EXPECT_EQ(entries(folder).size() > 2, c.leavesTemporaryFiles)
            << what << ": " << entries(folder).join(u' ').toStdString();

        // The next open of the drawing clears what the killed save left.
        testsupport::CadHostProcess& next = startHost({drawing});
        EXPECT_EQ(entries(folder),
                  (QStringList{QStringLiteral("small.dxf"), QStringLiteral("small.dxf.bak")}))
            << what;
        ASSERT_EQ(value(call(kApplication, kAppInterface, QStringLiteral("Quit"))), QVariant());
        ASSERT_TRUE(next.waitForExit());
    }
}

// A host that opens the drawing while another one is in the middle of saving
// it must not take the running save's files for leftovers.
TEST_F(SaveSafetyTest, OpeningDuringAnotherHostsSaveLeavesThatSaveAlone) {
    const QByteArray newDrawing = editedDrawing();
    ASSERT_TRUE(QDir().mkpath(mFolder.filePath(QStringLiteral("live"))));
    const QString drawing =
        copyDrawing(QStringLiteral("small.dxf"), QStringLiteral("live/small.dxf"));
    uint pid = 0;
    {
        const ScopedEnvironment environment{{"CADHOST_TEST_STOP_AT", "backup-made"}};
        startTestBuild({drawing});
    }
    ASSERT_EQ(value(call(kLine, kEntityInterface, QStringLiteral("Color"), {1})), QVariant());
    pid = hostPid();
    QDBusPendingCall pending = connection().asyncCall(saveCall(), 60000);
    ASSERT_TRUE(waitUntilStopped(pid));
    const QStringList during = entries(mFolder.filePath(QStringLiteral("live")));
    ASSERT_EQ(during.size(), 3) << during.join(u' ').toStdString();

    {
        // A second host on a bus of its own opens the same drawing.
        testsupport::PrivateBus otherBus;
        testsupport::CadHostProcess other(otherBus);
        ASSERT_TRUE(other.start({drawing})) << other.errorText().toStdString();
        EXPECT_EQ(entries(mFolder.filePath(QStringLiteral("live"))), during);
    }

    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGCONT), 0);
    pending.waitForFinished();
    EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
    EXPECT_TRUE(readAll(drawing) == newDrawing);
    EXPECT_EQ(entries(mFolder.filePath(QStringLiteral("live"))),
              (QStringList{QStringLiteral("small.dxf"), QStringLiteral("small.dxf.bak")}));
}

TEST_F(SaveSafetyTest, TheBackupCopyFailsOnAReadErrorAndKeepsBothFiles) {
    const QByteArray oldBackup("0\nEOF\n");
    const QString drawing = copyDrawing(QStringLiteral("small.dxf"));
    const QByteArray oldDrawing = readAll(drawing);
    writeAll(drawing + QStringLiteral(".bak"), oldBackup);
    {
        const ScopedEnvironment environment{{"CADHOST_TEST_WITHOUT_HARD_LINKS", "1"},
                                            {"CADHOST_TEST_BACKUP_READ_FAILS", "1"}};
        startTestBuild({drawing});
    }
    ASSERT_EQ(value(call(kLine, kEntityInterface, QStringLiteral("Color"), {1})), QVariant());
    const QDBusMessage failed = call(kDoc, kDocInterface, QStringLiteral("Save"));
    EXPECT_EQ(failed.errorName(), QStringLiteral("AutoCAD.Error.SaveFailed"));
    EXPECT_TRUE(failed.errorMessage().contains(QStringLiteral(".bak")))
        << failed.errorMessage().toStdString();
    EXPECT_TRUE(readAll(drawing) == oldDrawing);
    EXPECT_TRUE(readAll(drawing + QStringLiteral(".bak")) == oldBackup);
    EXPECT_EQ(entries(mFolder.path()),
              (QStringList{QStringLiteral("small.dxf"), QStringLiteral("small.dxf.bak")}));
}

TEST_F(SaveSafetyTest, WithoutHardLinksTheBackupIsAWholeCopy) {
    const QString drawing = copyDrawing(QStringLiteral("small.dxf"));
    const QByteArray oldDrawing = readAll(drawing);
    {
        const ScopedEnvironment environment{{"CADHOST_TEST_WITHOUT_HARD_LINKS", "1"}};
        startTestBuild({drawing});
    }
    ASSERT_EQ(value(call(kLine, kEntityInterface, QStringLiteral("Color"), {1})), QVariant());
    ASSERT_EQ(value(call(kDoc, kDocInterface, QStringLiteral("Save"))), QVariant());
    EXPECT_TRUE(readAll(drawing + QStringLiteral(".bak")) == oldDrawing);
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(QFile::encodeName(drawing).constData(), &a), 0);
    ASSERT_EQ(::stat(QFile::encodeName(drawing + QStringLiteral(".bak")).constData(), &b), 0);
    EXPECT_EQ(b.st_mode & 07777, a.st_mode & 07777);
}

TEST_F(SaveSafetyTest, SavingThroughASymbolicLinkWritesTheLinksTarget) {
    const QByteArray newDrawing = editedDrawing();
    ASSERT_TRUE(QDir().mkpath(mFolder.filePath(QStringLiteral("real"))));
    const QString real = copyDrawing(QStringLiteral("small.dxf"), QStringLiteral("real/small.dxf"));
    const QByteArray oldDrawing = readAll(real);
    const QString link = mFolder.filePath(QStringLiteral("link.dxf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("real/small.dxf"), link));
    startHost({link});
    ASSERT_EQ(value(call(kLine, kEntityInterface, QStringLiteral("Color"), {1})), QVariant());
    ASSERT_EQ(value(call(kDoc, kDocInterface, QStringLiteral("Save"))), QVariant());

    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    EXPECT_TRUE(readAll(real) == newDrawing);
    EXPECT_TRUE(readAll(real + QStringLiteral(".bak")) == oldDrawing);
    EXPECT_FALSE(QFileInfo::exists(link + QStringLiteral(".bak")));
    EXPECT_EQ(value(call(kDoc, kDocInterface, QStringLiteral("Name"))).toString(),
              QStringLiteral("link.dxf"));
    // A second save finds the file as the first one left it.
    ASSERT_EQ(value(call(kLine, kEntityInterface, QStringLiteral("Color"), {256})), QVariant());
    EXPECT_EQ(value(call(kDoc, kDocInterface, QStringLiteral("Save"))), QVariant());
    EXPECT_TRUE(readAll(real + QStringLiteral(".bak")) == newDrawing);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

struct OtherProgram {
    const char* what;
    std::function<void(const QString& path)> change;
};

TEST_F(SaveSafetyTest, SaveRefusesToReplaceAFileThatAnotherProgramChanged) {
    const std::vector<OtherProgram> programs{
        {"appended to",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("999\nadded by another program\n");
         }},
        {"rewritten in place, same size",
         [](const QString& path) {
             QByteArray bytes = readAll(path);
             bytes.replace("parts", "PARTS");
             writeAll(path, bytes);
         }},
        {"replaced by a new file of the same size and time",
         [](const QString& path) {
             struct stat before {};
             ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
             QByteArray bytes = readAll(path);
             bytes.replace("parts", "PARTS");
             const QString other = path + QStringLiteral(".other");
             writeAll(other, bytes);
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0), 0);
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                                QFile::encodeName(path).constData()),
                       0);
         }},
    };
    int number = 0;
    for (const OtherProgram& program : programs) {
        const QString drawing =
            copyDrawing(QStringLiteral("small.dxf"), QStringLiteral("changed%1.dxf").arg(++number));
        testsupport::CadHostProcess& host = startHost({drawing});
        ASSERT_EQ(value(call(kLine, kEntityInterface, QStringLiteral("Color"), {1})), QVariant());
        program.change(drawing);
        const QByteArray theirs = readAll(drawing);

        const QDBusMessage reply = call(kDoc, kDocInterface, QStringLiteral("Save"));
        EXPECT_EQ(reply.errorName(), QStringLiteral("AutoCAD.Error.SaveFailed")) << program.what;
        EXPECT_TRUE(reply.errorMessage().contains(QStringLiteral("changed on disk")))
            << program.what << ": " << reply.errorMessage().toStdString();
        EXPECT_TRUE(readAll(drawing) == theirs) << program.what;
        EXPECT_FALSE(QFileInfo::exists(drawing + QStringLiteral(".bak"))) << program.what;
        // Saving under another name still works.
        EXPECT_EQ(value(call(kDoc, kDocInterface, QStringLiteral("SaveAs"),
                             {drawing + QStringLiteral(".mine.dxf")})),
                  QVariant())
            << program.what;
        ASSERT_EQ(value(call(kApplication, kAppInterface, QStringLiteral("Quit"))), QVariant());
        ASSERT_TRUE(host.waitForExit());
    }
}

TEST_F(SaveSafetyTest, SaveRefusesAReadOnlyDrawing) {
    const QString drawing = copyDrawing(QStringLiteral("small.dxf"));
    const QByteArray before = readAll(drawing);
    ASSERT_TRUE(
        QFile::setPermissions(drawing, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    startHost({drawing});
    ASSERT_EQ(value(call(kLine, kEntityInterface, QStringLiteral("Color"), {1})), QVariant());
    const QDBusMessage reply = call(kDoc, kDocInterface, QStringLiteral("Save"));
    EXPECT_EQ(reply.errorName(), QStringLiteral("AutoCAD.Error.SaveFailed"));
    EXPECT_TRUE(reply.errorMessage().contains(QStringLiteral("read-only")))
        << reply.errorMessage().toStdString();
    EXPECT_TRUE(readAll(drawing) == before);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(drawing).constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    EXPECT_EQ(entries(mFolder.path()), QStringList{QStringLiteral("small.dxf")});
}

TEST_F(SaveSafetyTest, SaveAsOntoAFolderLeavesNothingBehind) {
    const QString drawing = copyDrawing(QStringLiteral("small.dxf"));
    ASSERT_TRUE(QDir(mFolder.path()).mkdir(QStringLiteral("d.dxf")));
    startHost({drawing});
    const QDBusMessage reply = call(kDoc, kDocInterface, QStringLiteral("SaveAs"),
                                    {mFolder.filePath(QStringLiteral("d.dxf"))});
    EXPECT_EQ(reply.errorName(), QStringLiteral("AutoCAD.Error.SaveFailed"));
    EXPECT_TRUE(reply.errorMessage().contains(QStringLiteral("folder")))
        << reply.errorMessage().toStdString();
    EXPECT_EQ(entries(mFolder.path()),
              (QStringList{QStringLiteral("d.dxf"), QStringLiteral("small.dxf")}));
    EXPECT_TRUE(entries(mFolder.filePath(QStringLiteral("d.dxf"))).isEmpty());
    EXPECT_EQ(value(call(kDoc, kDocInterface, QStringLiteral("Name"))).toString(),
              QStringLiteral("small.dxf"));
}

}  // namespace
}  // namespace cadhost::test
