/*
 * Drives the host through hostile input and through each way of ending, checking that it refuses,
 * reports and cleans up instead of hanging, crashing or leaving files behind. Some tests run the
 * program's --extents command as a child process through extents() and read its exit code and
 * standard error. The others start a host on the test bus through the HostTest fixture and call it
 * over D-Bus. notDrawings() builds the same three non-files for the command and for Open.
 * socketFolders() counts the host's socket folders inside a private TMPDIR, so only this host's
 * folder is seen.
 */
#include <signal.h>
#include <sys/stat.h>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "HostFixture.h"

namespace cadhost::test {
namespace {

// kDoc is the object path of the first document the host opens; kLine is that of entity 31 in it,
// the LINE the XData tests read and write.
const QString kDoc = QStringLiteral("/Document/1");
const QString kLine = QStringLiteral("/Document/1/Entity/31");

using RobustnessTest = HostTest;

// Whether a text holds only printable ASCII (and line ends): nothing a
// terminal would take for a control sequence or a broken character.
bool isPrintableAscii(const QString& text) {
    // Walks UTF-16 units: an error text read as Latin-1 keeps each raw byte as one unit, so any
    // byte outside 0x20..0x7e other than a newline fails the check.
    for (QChar c : text) {
        if (c != u'\n' && (c.unicode() < 0x20 || c.unicode() > 0x7e)) {
            return false;
        }
    }
    return true;
}

// exitCode is -1 when the program did not end normally (a crash or a kill), so a crash can never
// pass for the expected exit code 1.
struct ProgramRun {
    int exitCode;
    QString err;
};

ProgramRun extents(const QString& file) {
    QProcess process;
    // CADHOST_PATH is the built host program; with --extents it reads the one file and ends
    // without joining a bus.
    process.start(QStringLiteral(CADHOST_PATH), {QStringLiteral("--extents"), file});
    // Waits at most 60 seconds, so a host stuck reading a pipe or an endless device fails here
    // instead of blocking the whole suite.
    EXPECT_TRUE(process.waitForFinished(60000)) << file.toStdString();
    const QByteArray err = process.readAllStandardError();
    // Latin-1 decoding maps every byte to exactly one character, so isPrintableAscii sees any byte
    // the host let through unescaped.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLatin1(err)};
}

TEST_F(RobustnessTest, GetXDataAnswersStoredNumbersAsTheyAre) {
    // LINE 31 carries a point of NaN, a real of NaN and a real that is no
    // number at all, beside a text that must stay readable.
    QByteArray bytes = readAll(QStringLiteral(CADHOST_TEST_DATA "/small.dxf"));
    const QByteArray lineEnd(" 31\n18.0\n  0\nXLINE\n");
    ASSERT_TRUE(bytes.contains(lineEnd));
    // After the ACAD application name come a point whose x is nan and z is -inf, a real of nan, a
    // distance (1041) whose text is no number, and a plain string.
    bytes.replace(lineEnd,
                  " 31\n18.0\n1001\nACAD\n1010\nnan\n1020\n1.5\n1030\n-inf\n1040\nnan\n"
                  "1041\nabc\n1000\nkept\n  0\nXLINE\n");
    const QString path = mFolder.filePath(QStringLiteral("nan.dxf"));
    writeAll(path, bytes);
    startHost({path});

    QElapsedTimer timer;
    timer.start();
    // The answer must still come within 20 seconds although some values cannot be parsed as
    // numbers.
    const XData data = readXData(
        call(kLine, kEntityInterface, QStringLiteral("GetXData"), {QStringLiteral("ACAD")}));
    EXPECT_LT(timer.elapsed(), 20000);
    // The three point groups 1010/1020/1030 come back as one code with one value, so five codes
    // stand for the seven groups stored.
    ASSERT_EQ(data.codes, (QList<short>{1001, 1010, 1040, 1041, 1000}));
    QList<double> point;
    // The point arrives as a D-Bus array of three doubles and has to be demarshalled before it can
    // be read.
    data.values[1].value<QDBusArgument>() >> point;
    ASSERT_EQ(point.size(), 3);
    EXPECT_TRUE(std::isnan(point[0]));
    EXPECT_EQ(point[1], 1.5);
    EXPECT_EQ(point[2], -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(data.values[2].toDouble()));
    // The 1041 group whose text is "abc" is answered with that text, not turned into a number or
    // an error.
    EXPECT_EQ(data.values[3], QVariant(QStringLiteral("abc")));
    EXPECT_EQ(data.values[4], QVariant(QStringLiteral("kept")));
}

TEST_F(RobustnessTest, SetXDataRefusesWholeNumbersOutOfRange) {
    startHost({copyDrawing(QStringLiteral("small.dxf"))});
    struct Case {
        const char* what;
        short code;
        QVariant value;
        bool accepted;
    };
    // In DXF, 1071 holds a 32-bit signed integer and 1070 a 16-bit one. 2^31 is one past
    // 2147483647 whether it is sent as signed 64-bit or unsigned 32-bit, 40000 is past 32767, and
    // 1.5 is no whole number. 0x7fffffff, -5 and an unsigned 64-bit 7 are in range, so the range
    // is judged on the value, not on the Qt type.
    const std::vector<Case> cases{
        {"1071, 2^64-1 unsigned", 1071, QVariant::fromValue(std::numeric_limits<quint64>::max()),
         false},
        {"1071, 2^31", 1071, QVariant::fromValue(qlonglong(1) << 31), false},
        {"1071, 2^31 unsigned 32-bit", 1071, QVariant::fromValue(quint32(1) << 31), false},
        {"1070, 2^64-1 unsigned", 1070, QVariant::fromValue(std::numeric_limits<quint64>::max()),
         false},
        {"1070, 40000 unsigned 16-bit", 1070, QVariant::fromValue(quint16(40000)), false},
        {"1071, a fraction", 1071, QVariant(1.5), false},
        {"1071, 2^31-1 unsigned 32-bit", 1071, QVariant::fromValue(quint32(0x7fffffff)), true},
        {"1071, -5", 1071, QVariant(-5), true},
        {"1070, 7 unsigned 64-bit", 1070, QVariant::fromValue(quint64(7)), true},
    };
    for (const Case& c : cases) {
        // Each case writes the application "range" with one number, replacing what the previous
        // case stored.
        const QDBusMessage reply =
            setXData(kLine, {1001, c.code}, {QStringLiteral("range"), c.value});
        // The stored data is read back for every case, refused or not, but only accepted cases
        // check it.
        const XData stored = readXData(
            call(kLine, kEntityInterface, QStringLiteral("GetXData"), {QStringLiteral("range")}));
        if (!c.accepted) {
            EXPECT_EQ(reply.errorName(), QStringLiteral("AutoCAD.Error.InvalidArgument"))
                << c.what << ": " << reply.errorMessage().toStdString();
            continue;
        }
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << c.what << ": " << reply.errorMessage().toStdString();
        // Two values: the application name and the number.
        ASSERT_EQ(stored.values.size(), 2) << c.what;
        // Compared as 64-bit integers, so the stored number matches whatever integer type was
        // sent.
        EXPECT_EQ(stored.values[1].toLongLong(), c.value.toLongLong()) << c.what;
    }
}

// The things with a drawing's name that are no drawing file.
struct NotADrawing {
    // what names the case in failure output; says is a word the refusal text must contain.
    const char* what;
    QString path;
    QString says;
};

std::vector<NotADrawing> notDrawings(const QTemporaryDir& folder) {
    // A folder whose name ends in .dxf, so only the kind of file, not its name, can be the reason
    // for refusing it.
    const QString dir = folder.filePath(QStringLiteral("d.dxf"));
    QDir().mkdir(dir);
    // A named pipe nobody writes to: opening it for reading waits for a writer, so a host that
    // opens before it checks the kind would hang.
    const QString fifo = folder.filePath(QStringLiteral("fifo.dxf"));
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    return {
        {"a folder", dir, QStringLiteral("folder")},
        {"a pipe without a writer", fifo, QStringLiteral("pipe")},
        {"an endless device", QStringLiteral("/dev/zero"), QStringLiteral("device")},
    };
}

// Each non-file must make the command end with exit code 1 and name both the path and the kind of
// thing found there.
TEST_F(RobustnessTest, TheExtentsCommandRefusesWhatIsNotARegularFile) {
    for (const NotADrawing& c : notDrawings(mFolder)) {
        const ProgramRun run = extents(c.path);
        EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.path) && run.err.contains(c.says))
            << c.what << ": " << run.err.toStdString();
    }
}

// Over the bus the refusal is a LoadFailed error naming the path and the kind, and the drawing
// already open stays active after each one.
TEST_F(RobustnessTest, OpenRefusesWhatIsNotARegularFileAndTheHostGoesOn) {
    startHost({copyDrawing(QStringLiteral("small.dxf"))});
    for (const NotADrawing& c : notDrawings(mFolder)) {
        const QDBusMessage reply =
            call(kApplication, kAppInterface, QStringLiteral("Open"), {c.path});
        EXPECT_EQ(reply.errorName(), QStringLiteral("AutoCAD.Error.LoadFailed"))
            << c.what << ": " << reply.errorMessage().toStdString();
        EXPECT_TRUE(reply.errorMessage().contains(c.path) && reply.errorMessage().contains(c.says))
            << c.what << ": " << reply.errorMessage().toStdString();
        EXPECT_EQ(objectPath(call(kApplication, kAppInterface, QStringLiteral("ActiveDocument"))),
                  kDoc)
            << c.what;
    }
}

TEST_F(RobustnessTest, AFileThatGrowsWhileItIsReadIsRefused) {
    // Another program appends a little, often, for as long as the host runs
    // (at most 64 MB), so that a read of the file mostly overlaps its writes.
    const QString path = mFolder.filePath(QStringLiteral("growing.dxf"));
    // The HEADER section is opened and never closed: 50000 comment groups (999) of 24 bytes each
    // make 1,200,000 bytes, so reading takes long enough for writes to overlap it.
    QByteArray start("  0\nSECTION\n  2\nHEADER\n");
    for (int i = 0; i < 50000; ++i) {
        start += "999\nfiller comment line\n";
    }
    writeAll(path, start);
    std::atomic<bool> stop{false};
    // The writer captures stop and path by reference, so it must be joined before either goes out
    // of scope.
    std::thread writer([&] {
        QFile file(path);
        // If the file cannot be opened the writer does nothing, and only the cut-off header
        // refusal can follow.
        if (!file.open(QIODevice::Append | QIODevice::Unbuffered)) {
            return;
        }
        // 80 copies of a 13-byte comment group make a 1040-byte chunk, written every 100
        // microseconds; Unbuffered sends each write to the file at once.
        const QByteArray chunk = QByteArray("999\nappended\n").repeated(80);
        // qint64(64) << 20 is 67,108,864 bytes, the cap for a host that never ends.
        for (qint64 written = 0; !stop && written < (qint64(64) << 20); written += chunk.size()) {
            file.write(chunk);
            QThread::usleep(100);
        }
    });
    const ProgramRun run = extents(path);
    // Stopped only after the host has finished, so the writes span the whole read.
    stop = true;
    writer.join();
    // On a loaded machine the writer may not get to run while the host reads:
    // the host then reads a whole file that holds a cut-off header. Either way
    // the drawing is refused, never loaded torn.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // Either refusal is accepted, depending on whether any write overlapped the read.
    EXPECT_TRUE(run.err.contains(path) &&
                (run.err.contains(QStringLiteral("changed while it was read")) ||
                 run.err.contains(QStringLiteral("the file ends inside the HEADER section"))))
        << run.err.toStdString();
}

TEST_F(RobustnessTest, BytesOfABinaryFileAreShownEscapedAndCut) {
    // A fixed start, including control bytes, that the error must show escaped, followed by bytes
    // from a generator seeded with 15, so every run writes the same file.
    QByteArray noise("\x9f\x01\x1b[31m");
    QRandomGenerator random(15);
    while (noise.size() < 4096) {
        const auto byte = static_cast<char>(random.bounded(256));
        // Newlines are left out, so all 4096 bytes form one line, which the reader takes as the
        // first group code.
        if (byte != '\n') {
            noise.append(byte);
        }
    }
    const QString path = mFolder.filePath(QStringLiteral("noise.dxf"));
    writeAll(path, noise);

    const ProgramRun run = extents(path);
    EXPECT_EQ(run.exitCode, 1);
    // The start of the bad line is quoted, with each byte outside printable ASCII written as \x
    // and two hex digits.
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("group code is not a number: \"\\x9f\\x01\\x1b[31m")))
        << run.err.toStdString();
    EXPECT_TRUE(isPrintableAscii(run.err)) << run.err.toStdString();
    // Under 300 characters besides the path: the 4096-byte line is cut, not quoted whole.
    EXPECT_LT(run.err.size(), path.size() + 300) << run.err.toStdString();

    // A host with no drawing; Open over the bus must report the same bytes, escaped the same way.
    startHost({});
    const QDBusMessage reply = call(kApplication, kAppInterface, QStringLiteral("Open"), {path});
    EXPECT_EQ(reply.errorName(), QStringLiteral("AutoCAD.Error.LoadFailed"));
    EXPECT_TRUE(reply.errorMessage().contains(QStringLiteral("\\x9f")))
        << reply.errorMessage().toStdString();
    EXPECT_TRUE(isPrintableAscii(reply.errorMessage()));
}

QStringList socketFolders(const QString& temp) {
    // Folders in temp whose names start with cadhost-, hidden entries included.
    return QDir(temp).entryList({QStringLiteral("cadhost-*")}, QDir::Dirs | QDir::Hidden);
}

TEST_F(RobustnessTest, TheSocketFolderGoesOnEveryWayOut) {
    // The host makes its socket folder in TMPDIR; each way out must remove it.
    const QString temp = mFolder.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    qputenv("TMPDIR", QFile::encodeName(temp));
    struct WayOut {
        const char* what;
        int signal;  // 0: the Quit call
    };
    // The Quit call and three signals; each round starts a fresh host and expects it to exit with
    // code 0 and leave nothing behind.
    for (const WayOut& way : {WayOut{"Quit", 0}, WayOut{"SIGTERM", SIGTERM},
                              WayOut{"SIGINT", SIGINT}, WayOut{"SIGHUP", SIGHUP}}) {
        testsupport::CadHostProcess& host = startHost({copyDrawing(QStringLiteral("small.dxf"))});
        // A reply to PeerAddress shows the host is up and serving before its folder is counted.
        const QString address =
            value(call(kApplication, kAppInterface, QStringLiteral("PeerAddress"))).toString();
        ASSERT_FALSE(address.isEmpty()) << way.what;
        ASSERT_EQ(socketFolders(temp).size(), 1) << way.what;
        if (way.signal == 0) {
            ASSERT_EQ(value(call(kApplication, kAppInterface, QStringLiteral("Quit"))), QVariant());
        } else {
            // The bus daemon reports the process id of whoever owns AutoCAD.Application, which is
            // the host just started.
            const uint pid =
                connection().interface()->servicePid(QStringLiteral("AutoCAD.Application")).value();
            ASSERT_EQ(::kill(static_cast<pid_t>(pid), way.signal), 0);
        }
        ASSERT_TRUE(host.waitForExit()) << way.what;
        EXPECT_EQ(host.exitCode(), 0) << way.what;
        EXPECT_TRUE(socketFolders(temp).isEmpty())
            << way.what << ": " << socketFolders(temp).join(u' ').toStdString();
        // The host must also give up its bus name on the way out.
        EXPECT_FALSE(testsupport::CadHostProcess::isNameOwned(bus())) << way.what;
    }
    // TMPDIR is removed again so later tests use the usual temporary folder.
    qunsetenv("TMPDIR");
}

TEST_F(RobustnessTest, TheHostEndsWhenItsBusGoes) {
    const QString temp = mFolder.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    qputenv("TMPDIR", QFile::encodeName(temp));
    // A bus of its own, so destroying it takes the bus away from this host alone.
    auto ownBus = std::make_unique<testsupport::PrivateBus>();
    ASSERT_TRUE(ownBus->isRunning());
    testsupport::CadHostProcess host(*ownBus);
    ASSERT_TRUE(host.start({copyDrawing(QStringLiteral("small.dxf"))}))
        << host.errorText().toStdString();
    QDBusMessage peer =
        QDBusMessage::createMethodCall(QStringLiteral("AutoCAD.Application"), kApplication,
                                       kAppInterface, QStringLiteral("PeerAddress"));
    // Without auto-start, the call goes only to a host already running and cannot ask the bus to
    // start a service.
    peer.setAutoStartService(false);
    // Waits up to 30 seconds; a reply shows the host is serving on this bus.
    ASSERT_EQ(ownBus->connection().call(peer, QDBus::Block, 30000).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_EQ(socketFolders(temp).size(), 1);
    // Destroying the PrivateBus ends the bus the host is connected to; the host must then exit
    // within 15 seconds and remove its socket folder.
    ownBus.reset();
    EXPECT_TRUE(host.waitForExit(15000));
    EXPECT_TRUE(socketFolders(temp).isEmpty());
    qunsetenv("TMPDIR");
}

}  // namespace
}  // namespace cadhost::test
