#include "HostFixture.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>

namespace cadhost::test {

QByteArray readAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

testsupport::PrivateBus* HostTest::sBus = nullptr;

void HostTest::SetUpTestSuite() {
    sBus = new testsupport::PrivateBus;
}

void HostTest::TearDownTestSuite() {
    delete sBus;
    sBus = nullptr;
}

void HostTest::SetUp() {
    ASSERT_TRUE(sBus->isRunning()) << sBus->errorText().toStdString();
    ASSERT_TRUE(mFolder.isValid());
}

void HostTest::TearDown() {
    // A host left running would own the name in the next test.
    for (auto& host : mHosts) {
        if (host->isRunning()) {
            (void)call(kApplication, kAppInterface, QStringLiteral("Quit"));
            EXPECT_TRUE(host->waitForExit());
        }
    }
    mHosts.clear();
}

QString HostTest::copyDrawing(const QString& name, const QString& as) {
    const QString source = name.contains(u'/')
                               ? QStringLiteral(DETALEX_SHARED_DIR "/fixtures/") + name
                               : QStringLiteral(CADHOST_TEST_DATA "/") + name;
    const QString target = mFolder.filePath(as.isEmpty() ? QFileInfo(name).fileName() : as);
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

testsupport::CadHostProcess& HostTest::startHost(const QStringList& files) {
    mHosts.push_back(std::make_unique<testsupport::CadHostProcess>(*sBus));
    testsupport::CadHostProcess& host = *mHosts.back();
    EXPECT_TRUE(host.start(files)) << host.errorText().toStdString();
    return host;
}

QDBusMessage HostTest::call(const QString& path, const QString& interface, const QString& method,
                            const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("AutoCAD.Application"),
                                                          path, interface, method);
    message.setAutoStartService(false);
    message.setArguments(arguments);
    return sBus->connection().call(message, QDBus::Block, 30000);
}

QVariant HostTest::value(const QDBusMessage& reply) {
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
        << reply.errorName().toStdString() << ": " << reply.errorMessage().toStdString();
    return reply.arguments().value(0);
}

QString HostTest::objectPath(const QDBusMessage& reply) {
    return value(reply).value<QDBusObjectPath>().path();
}

XData readXData(const QDBusMessage& reply) {
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.signature(), QStringLiteral("anav"));
    XData result;
    reply.arguments().value(0).value<QDBusArgument>() >> result.codes;
    const auto values = reply.arguments().value(1).value<QDBusArgument>();
    values.beginArray();
    while (!values.atEnd()) {
        QDBusVariant item;
        values >> item;
        result.values.append(item.variant());
    }
    values.endArray();
    return result;
}

QDBusMessage HostTest::setXData(const QString& entity, const QList<short>& codes,
                                const QVariantList& values) {
    QVariantList wrapped;
    for (const QVariant& v : values) {
        wrapped.append(QVariant::fromValue(QDBusVariant(v)));
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("AutoCAD.Application"), entity,
                                       kEntityInterface, QStringLiteral("SetXData"));
    message.setAutoStartService(false);
    message.setArguments({QVariant::fromValue(codes), QVariant::fromValue(wrapped)});
    return sBus->connection().call(message, QDBus::Block, 30000);
}

QString runEzdxf(const QString& script, const QStringList& arguments) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), script} + arguments);
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput());
}

}  // namespace cadhost::test
