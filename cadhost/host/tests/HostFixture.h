#pragma once

#include <gtest/gtest.h>
#include <QDBusMessage>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "CadHostProcess.h"
#include "PrivateBus.h"

namespace cadhost::test {

inline const QString kApplication = QStringLiteral("/Application");
inline const QString kAppInterface = QStringLiteral("AutoCAD.IAcadApplication");
inline const QString kDocInterface = QStringLiteral("AutoCAD.IAcadDocument");
inline const QString kSpaceInterface = QStringLiteral("AutoCAD.IAcadModelSpace");
inline const QString kEntityInterface = QStringLiteral("AutoCAD.IAcadEntity");

// A private bus per test suite, a fresh host and a temporary folder with copies
// of the drawings per test.
class HostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Copies a drawing into the temporary folder and returns the copy's path.
    // Names without a folder come from the tests' own data, others are taken
    // relative to the shared fixtures.
    QString copyDrawing(const QString& name, const QString& as = {});
    // Starts a (further) host with the given drawings.
    testsupport::CadHostProcess& startHost(const QStringList& files);

    static QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                             const QVariantList& arguments = {});
    // SetXData with the codes as int16 array and each value wrapped in a variant.
    static QDBusMessage setXData(const QString& entity, const QList<short>& codes,
                                 const QVariantList& values);
    static QDBusConnection connection() { return sBus->connection(); }
    static testsupport::PrivateBus& bus() { return *sBus; }

    // The reply's first argument, after checking that the call succeeded.
    static QVariant value(const QDBusMessage& reply);
    static QString objectPath(const QDBusMessage& reply);

    QTemporaryDir mFolder;
    std::vector<std::unique_ptr<testsupport::CadHostProcess>> mHosts;

private:
    static testsupport::PrivateBus* sBus;
};

// The group codes and values of a GetXData reply.
struct XData {
    QList<short> codes;
    QVariantList values;
};
XData readXData(const QDBusMessage& reply);

// A file's bytes, and a file written with bytes; both fail the test when the
// file cannot be opened.
QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);

// Runs /usr/bin/python3 with ezdxf on a script; returns its standard output.
QString runEzdxf(const QString& script, const QStringList& arguments);

}  // namespace cadhost::test
