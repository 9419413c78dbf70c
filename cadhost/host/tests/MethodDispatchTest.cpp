#include <QSet>
#include <QXmlStreamReader>

#include "HostFixture.h"

namespace cadhost::test {
namespace {

// small.dxf: LINE 31, XLINE 32, CIRCLE 33 and LINE 34 in model space.
const QString kDoc = QStringLiteral("/Document/1");
const QString kSpace = QStringLiteral("/Document/1/ModelSpace");
const QString kLine = QStringLiteral("/Document/1/Entity/31");

class DispatchTest : public HostTest {
protected:
    static QSet<QString> introspectedMethods(const QString& path, const QString& interface);
};

// The method names that introspection lists for an object's interface.
QSet<QString> DispatchTest::introspectedMethods(const QString& path, const QString& interface) {
    const QDBusMessage reply = call(path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                    QStringLiteral("Introspect"));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    QXmlStreamReader xml(reply.arguments().value(0).toString());
    QSet<QString> names;
    bool inInterface = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("interface")) {
            inInterface = xml.attributes().value(QLatin1String("name")) == interface;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("interface")) {
            inInterface = false;
        } else if (inInterface && xml.isStartElement() && xml.name() == QLatin1String("method")) {
            names.insert(xml.attributes().value(QLatin1String("name")).toString());
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return names;
}

QSet<QString> setOf(std::initializer_list<const char*> names) {
    QSet<QString> set;
    for (const char* name : names) {
        set.insert(QLatin1String(name));
    }
    return set;
}

// Introspection shows each object with exactly the methods of its interface.
TEST_F(DispatchTest, IntrospectionListsEachInterfacesMethods) {
    startHost({copyDrawing(QStringLiteral("small.dxf"))});
    EXPECT_EQ(introspectedMethods(kApplication, kAppInterface),
              setOf({"Visible", "ActiveDocument", "Open", "Quit", "PeerAddress"}));
    EXPECT_EQ(introspectedMethods(kDoc, kDocInterface),
              setOf({"ModelSpace", "Name", "Regen", "Save", "SaveAs", "Close"}));
    EXPECT_EQ(introspectedMethods(kSpace, kSpaceInterface),
              setOf({"Count", "Item", "ReadItems", "ReadColumns", "ReadLeaves", "ReadOutlines"}));
    EXPECT_EQ(introspectedMethods(kLine, kEntityInterface),
              setOf({"GetBoundingBox", "GetPartBox", "Layer", "Handle", "GetXData", "SetXData",
                     "Color", "GetColor", "Delete", "HighlightInstance"}));
}

// A call that no row of the object's kind answers is refused as unknown, even
// when another kind of object has a method of that name, and nothing happens:
// no drawing closes, no entity goes, the host goes on.
TEST_F(DispatchTest, ACallThatMatchesNoRowIsAnUnknownMethod) {
    startHost({copyDrawing(QStringLiteral("small.dxf"))});
    struct Case {
        QString path;
        const char* member;
        QVariantList arguments;
    };
    // Without an interface name, so that the member alone picks the method.
    const std::vector<Case> cases{
        {kApplication, "Close", {}}, {kApplication, "Delete", {}},
        {kApplication, "Count", {}}, {kApplication, "NoSuchMethod", {}},
        {kDoc, "Delete", {}},        {kDoc, "Quit", {}},
        {kDoc, "PeerAddress", {}},   {kDoc, "Item", {0}},
        {kSpace, "Close", {}},       {kSpace, "Delete", {}},
        {kSpace, "ModelSpace", {}},  {kLine, "Close", {}},
        {kLine, "Quit", {}},         {kLine, "PeerAddress", {}},
        {kLine, "Item", {0}},        {kLine, "delete", {}},
    };
    for (const Case& c : cases) {
        const QDBusMessage reply = call(c.path, QString(), QLatin1String(c.member), c.arguments);
        EXPECT_EQ(reply.errorName(), QStringLiteral("AutoCAD.Error.UnknownMethod"))
            << c.path.toStdString() << " " << c.member << ": "
            << reply.errorMessage().toStdString();
        EXPECT_TRUE(reply.errorMessage().contains(QLatin1String(c.member)))
            << reply.errorMessage().toStdString();
    }
    EXPECT_EQ(value(call(kSpace, kSpaceInterface, QStringLiteral("Count"))).toInt(), 4);
    EXPECT_EQ(value(call(kLine, kEntityInterface, QStringLiteral("Handle"))).toString(),
              QStringLiteral("31"));
    EXPECT_EQ(objectPath(call(kApplication, kAppInterface, QStringLiteral("ActiveDocument"))),
              kDoc);
}

}  // namespace
}  // namespace cadhost::test
