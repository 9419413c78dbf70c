/*
 * Tests the automation layer over D-Bus: the mapping from object path to interface, attaching to a
 * running program by its bus name, and calls through Object to a probe service. ProbeProcess runs
 * that service as a child process on a private bus and waits for it to report ready. The Probe
 * fixture then attaches to the program id and casts the reference to the probe interface before
 * each test. Some tests need no service: they use a bus address that leads nowhere, or rerun this
 * same test binary as a child process with such an address. The failure tests check that every
 * failing path throws automation::Error carrying the bus error name and message.
 */
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "ActiveObject.h"
#include "ColumnReads.h"
#include "Object.h"
#include "ObjectKinds.h"
#include "PrivateBus.h"

namespace {

const QString kProgramId = QStringLiteral("AutoCAD.Application");

// The probe service as a child process on a private bus.
class ProbeProcess {
public:
    // Kills the child even when a test stops midway, so no probe outlives its fixture; it waits at
    // most five seconds for the process to end.
    ~ProbeProcess() {
        mProcess.kill();
        mProcess.waitForFinished(5000);
    }
    // Succeeds only when the child starts within ten seconds and its first line is "ready". The
    // bus address goes in through DBUS_SESSION_BUS_ADDRESS, so the probe takes `names` on the
    // private bus rather than on the user's session bus.
    [[nodiscard]] bool start(testsupport::PrivateBus& bus, const QStringList& names) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        mProcess.setProcessEnvironment(env);
        mProcess.start(QStringLiteral(PROBE_SERVICE_PATH), names);
        if (!mProcess.waitForStarted(10000)) {
            return false;
        }
        // A read may bring only part of a line, so it waits, up to ten seconds each time, until a
        // whole line is there.
        while (!mProcess.canReadLine()) {
            if (!mProcess.waitForReadyRead(10000)) {
                return false;
            }
        }
        return mProcess.readLine().trimmed() == "ready";
    }
    // Lets a test make the host vanish while references to it are still held.
    void kill() {
        mProcess.kill();
        mProcess.waitForFinished(5000);
    }

private:
    QProcess mProcess;
};

// Only the path shapes listed with an interface map to one. A missing, extra or trailing segment,
// a document index that is not a number, a plural root or a path without its leading slash all
// give an empty string.
TEST(ObjectKinds, InterfaceFollowsThePathKind) {
    struct Case {
        const char* path;
        const char* interface;
    };
    for (const Case& c : {
             Case{"/Application", "AutoCAD.IAcadApplication"},
             Case{"/Document/1", "AutoCAD.IAcadDocument"},
             Case{"/Document/12/ModelSpace", "AutoCAD.IAcadModelSpace"},
             Case{"/Document/3/Entity/2A", "AutoCAD.IAcadEntity"},
             Case{"/", ""},
             Case{"/Applications", ""},
             Case{"/Application/1", ""},
             Case{"/Document", ""},
             Case{"/Document/x", ""},
             Case{"/Document/1/Entity", ""},
             Case{"/Document/1/Entity/", ""},
             Case{"/Document/1/Layers", ""},
             Case{"Document/1", ""},
         }) {
        // Streaming the path names the failing case in the report.
        EXPECT_EQ(automation::interfaceForPath(QString::fromLatin1(c.path)),
                  QString::fromLatin1(c.interface))
            << c.path;
    }
}

TEST(Attach, FailsWithoutABus) {
    const QString name = QStringLiteral("automation-test-nowhere");
    // A connection to an address with no bus never connects, so getActiveObject must throw, and
    // its message must name the program id.
    QDBusConnection nowhere =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/detalex-bus"), name);
    try {
        (void)automation::getActiveObject(kProgramId, nowhere);
        ADD_FAILURE() << "attached without a bus";
    } catch (const automation::Error& e) {
        EXPECT_FALSE(e.name().isEmpty());
        EXPECT_NE(e.message().indexOf(kProgramId), -1) << e.what();
    }
    // Drops the named connection so it does not stay registered for later tests.
    QDBusConnection::disconnectFromBus(name);
}

// Run by FailsWithoutASessionBus in a child process whose session bus
// address leads nowhere.
TEST(Attach, NoSessionBusChild) {
    // The parent test sets this variable, so in a normal run this test does nothing.
    if (qEnvironmentVariableIsEmpty("DETALEX_AUTOMATION_CHILD")) {
        GTEST_SKIP() << "runs only as the child of FailsWithoutASessionBus";
    }
    // The overload without a connection uses the session bus, which here leads nowhere.
    EXPECT_THROW((void)automation::getActiveObject(kProgramId), automation::Error);
}

// The session bus comes from the process environment, so this test reruns the binary as a child
// process with a bad address. It expects "1 test" passed because a skipped test would report zero.
TEST(Attach, FailsWithoutASessionBus) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent/detalex-bus"));
    env.insert(QStringLiteral("DETALEX_AUTOMATION_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // Merged channels put the child's errors into the output shown on failure.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Attach.NoSessionBusChild")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// The service file tells the bus daemon to run touch on the marker when the name is asked for. The
// private bus is created while XDG_DATA_HOME points at the temporary directory, so that bus can
// see the file.
TEST(Attach, FailsWhenNobodyOwnsTheNameAndStartsNothing) {
    // A bus that could start a program for the name: automatic start must
    // stay off, so the marker file is never made.
    QTemporaryDir data;
    const QString marker = data.filePath(QStringLiteral("started"));
    QDir().mkpath(data.filePath(QStringLiteral("dbus-1/services")));
    QFile service(data.filePath(QStringLiteral("dbus-1/services/AutoCAD.Application.service")));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    service.write(
        QStringLiteral("[D-BUS Service]\nName=AutoCAD.Application\nExec=/usr/bin/touch %1\n")
            .arg(marker)
            .toUtf8());
    service.close();
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    testsupport::PrivateBus bus;
    qputenv("XDG_DATA_HOME", oldDataHome);
    ASSERT_TRUE(bus.isRunning()) << bus.errorText().toStdString();

    try {
        (void)automation::getActiveObject(kProgramId, bus.connection());
        ADD_FAILURE() << "attached to nobody";
    } catch (const automation::Error& e) {
        // This is the error the bus gives when nobody owns the name and it does not start anything
        // for it.
        EXPECT_EQ(e.name(), QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"));
        EXPECT_NE(e.message().indexOf(kProgramId), -1) << e.what();
    }
    // A stored reference does not start the program either.
    const automation::Object stale(bus.connection(), kProgramId, QStringLiteral("/Application"),
                                   automation::interfaceForPath(QStringLiteral("/Application")));
    // A reference built by hand, with no attach step, must fail just the same, through both a
    // blocking call and an asynchronous one.
    EXPECT_THROW(stale.call(QStringLiteral("Visible"), {true}), automation::Error);
    EXPECT_THROW((void)stale.callAsync(QStringLiteral("Visible"), {true}).value(),
                 automation::Error);
    // Gives any program the bus might have started time to create the marker before the check.
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(marker)) << "a program was started for the name";
}

TEST(Attach, RejectsAnIdentifierThatIsNoBusName) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.errorText().toStdString();
    // Under D-Bus rules none of these is a bus name: it is empty, has a single element, has an
    // empty element, or contains a space.
    for (const char* id : {"", "AutoCAD", "AutoCAD..Application", "Auto CAD.Application"}) {
        EXPECT_THROW((void)automation::getActiveObject(QString::fromLatin1(id), bus.connection()),
                     automation::Error)
            << id;
    }
}

// Members are destroyed in reverse order, so the probe is killed before the private bus goes away.
class Probe : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning()) << bus.errorText().toStdString();
        ASSERT_TRUE(probe.start(bus, {kProgramId}));
        application = automation::getActiveObject(kProgramId, bus.connection());
        object = application.as(QStringLiteral("org.detalex.test.Probe"));
    }

    testsupport::PrivateBus bus;
    ProbeProcess probe;
    automation::Object application;
    automation::Object object;
};

// Each fault name makes the probe spoil its ReadColumns reply in one way. Every spoilt reply must
// end in InvalidSignature with the fixed message prefix rather than a crash. The "none" reply
// shows the good shape: item 2's first read has 1, 2, 3 as its second value.
TEST_F(Probe, ColumnsAPeerSpoiltFailWithAClearErrorAndNoCrash) {
    const QList<int> indices{0, 1, 2};
    const auto answers = [&](const QString& fault) {
        return automation::readColumnsAsync(object, indices, {fault}).answers();
    };
    // The reply as it should be, for a start.
    const std::vector<automation::ColumnAnswers> good = answers(QStringLiteral("none"));
    ASSERT_EQ(good.size(), 3u);
    EXPECT_EQ(good[2].reads.at(0).values().value(1).value<QList<double>>(),
              (QList<double>{1, 2, 3}));
    for (const char* fault :
         {"odd-bytes", "short-numbers", "long-shape", "huge-length", "negative-length", "text-pick",
          "other-type", "failure-index", "no-columns", "plain-number"}) {
        try {
            (void)answers(QLatin1String(fault));
            ADD_FAILURE() << fault << ": read without complaint";
        } catch (const automation::Error& error) {
            EXPECT_EQ(error.name(), QStringLiteral("org.freedesktop.DBus.Error.InvalidSignature"))
                << fault;
            EXPECT_TRUE(error.message().startsWith(
                QStringLiteral("The answer of \"ReadColumns\" cannot be read: ")))
                << fault << ": " << error.message().toStdString();
        }
    }
}

// The application reference carries its own interface, but the probe behind it does not offer that
// interface, so the call fails with a name beginning org.freedesktop.DBus.Error.Unknown.
TEST_F(Probe, CastToTheApplicationFailsOnAnotherObject) {
    EXPECT_EQ(application.path(), QStringLiteral("/Application"));
    EXPECT_EQ(application.interface(), QStringLiteral("AutoCAD.IAcadApplication"));
    try {
        application.as(QStringLiteral("AutoCAD.IAcadApplication"))
            .call(QStringLiteral("Visible"), {true});
        ADD_FAILURE() << "the probe answered as the application";
    } catch (const automation::Error& e) {
        EXPECT_TRUE(e.name().startsWith(QStringLiteral("org.freedesktop.DBus.Error.Unknown")))
            << e.name().toStdString();
        EXPECT_FALSE(e.message().isEmpty());
    }
}

// as({}) sends the call with no interface, and the probe reports an empty one.
TEST_F(Probe, CallsNameTheInterfaceOfTheReference) {
    EXPECT_EQ(object.call(QStringLiteral("CalledInterface")).toString(),
              QStringLiteral("org.detalex.test.Probe"));
    EXPECT_EQ(object.as({}).call(QStringLiteral("CalledInterface")).toString(), QString());
}

// Each value goes out wrapped as a bus variant. It must come back with the same metatype as well
// as an equal value; this covers non-ASCII text, an empty string, typed arrays, a mixed list and
// an object reference.
TEST_F(Probe, ValuesMakeTheRoundTrip) {
    const automation::Object entity(bus.connection(), kProgramId,
                                    QStringLiteral("/Document/1/Entity/2A"),
                                    QStringLiteral("AutoCAD.IAcadEntity"));
    const QVariant cases[] = {
        QVariant(qint32(-7)),
        QVariant(true),
        QVariant(600.5),
        QVariant(QStringLiteral("Каркас")),
        QVariant(QString()),
        QVariant::fromValue(QList<qint16>{1001, 1000}),
        QVariant::fromValue(QList<double>{1.5, -2, 0}),
        QVariant(QVariantList{QStringLiteral("tip"), QStringLiteral("Фасад"), 3}),
        QVariant::fromValue(entity),
    };
    for (const QVariant& value : cases) {
        const QVariant back =
            object.call(QStringLiteral("Echo"), {QVariant::fromValue(QDBusVariant(value))});
        EXPECT_EQ(back.metaType(), value.metaType()) << value.typeName();
        EXPECT_EQ(back, value) << value.typeName();
    }
}

// callValues returns the out values in the order the member declares them.
TEST_F(Probe, SeveralOutValuesComeInOrder) {
    const QVariantList box = object.callValues(QStringLiteral("Box"));
    ASSERT_EQ(box.size(), 2);
    EXPECT_EQ(box[0].value<QList<double>>(), (QList<double>{1, -2.25, 3}));
    EXPECT_EQ(box[1].value<QList<double>>(), (QList<double>{4.5, 5, 6}));

    // The arrays go out with their own bus types ("an", "av"): the probe
    // would not find Store otherwise.
    object.call(QStringLiteral("Store"),
                {QVariant::fromValue(QList<qint16>{1001, 1000}),
                 QVariantList{QStringLiteral("name"), QStringLiteral("Полка")}});
    const QVariantList xdata = object.callValues(QStringLiteral("Stored"));
    ASSERT_EQ(xdata.size(), 2);
    EXPECT_EQ(xdata[0].value<QList<qint16>>(), (QList<qint16>{1001, 1000}));
    EXPECT_EQ(xdata[1].toList(), (QVariantList{QStringLiteral("name"), QStringLiteral("Полка")}));
}

// callObject turns a returned object path into a reference on the same service and connection. Its
// interface comes from the path kind, as in the table test. Next answers with no path, so
// callObject throws.
TEST_F(Probe, ObjectPathsBecomeReferences) {
    const automation::Object entity =
        object.callObject(QStringLiteral("Reference"), {QStringLiteral("/Document/2/Entity/1F")});
    EXPECT_EQ(entity.path(), QStringLiteral("/Document/2/Entity/1F"));
    EXPECT_EQ(entity.interface(), QStringLiteral("AutoCAD.IAcadEntity"));
    EXPECT_EQ(entity.service(), kProgramId);
    EXPECT_EQ(entity.connection().name(), bus.connection().name());
    EXPECT_EQ(object.callAsync(QStringLiteral("Reference"), {QStringLiteral("/Document/2")})
                  .object()
                  .interface(),
              QStringLiteral("AutoCAD.IAcadDocument"));
    EXPECT_THROW((void)object.callObject(QStringLiteral("Next")), automation::Error);
}

// The blocking and the asynchronous call must give the same name and message, and what() must
// equal the message. A default Object has nothing to call and throws too.
TEST_F(Probe, FailuresCarryTheBusErrorNameAndMessage) {
    const QVariantList arguments{QStringLiteral("AutoCAD.Error.NoExtents"),
                                 QStringLiteral("The entity 2A has no extents")};
    auto check = [](const automation::Error& e) {
        EXPECT_EQ(e.name(), QStringLiteral("AutoCAD.Error.NoExtents"));
        EXPECT_EQ(e.message(), QStringLiteral("The entity 2A has no extents"));
        EXPECT_STREQ(e.what(), "The entity 2A has no extents");
    };
    try {
        object.call(QStringLiteral("Fail"), arguments);
        ADD_FAILURE() << "no error";
    } catch (const automation::Error& e) {
        check(e);
    }
    const automation::PendingResult pending = object.callAsync(QStringLiteral("Fail"), arguments);
    try {
        (void)pending.value();
        ADD_FAILURE() << "no error";
    } catch (const automation::Error& e) {
        check(e);
    }
    EXPECT_THROW(object.call(QStringLiteral("NoSuchMember")), automation::Error);
    EXPECT_THROW(automation::Object().call(QStringLiteral("Count")), automation::Error);
}

// All 200 calls go out before any answer is taken. Answer i must be i + 1, so each reply has to
// match its own call.
TEST_F(Probe, PipelinedCallsAnswerInOrder) {
    std::vector<automation::PendingResult> pending;
    for (int i = 0; i < 200; ++i) {
        pending.push_back(object.callAsync(QStringLiteral("Next")));
    }
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(pending[i].value().toInt(), i + 1);
    }
}

// Once the host is gone, a blocking call, an asynchronous call and a new attach all throw.
TEST_F(Probe, AProgramThatQuitFailsTheNextCall) {
    probe.kill();
    EXPECT_THROW(object.call(QStringLiteral("Next")), automation::Error);
    EXPECT_THROW((void)object.callAsync(QStringLiteral("Next")).value(), automation::Error);
    EXPECT_THROW((void)automation::getActiveObject(kProgramId, bus.connection()),
                 automation::Error);
}

}  // namespace
