/*
 * Exercises a host process over the bus with the application, document, model-space and entity
 * methods, mostly on copies of small.dxf in the fixture's folder. Objects are reached by path:
 * documents as /Document/N, their model space below that, and entities as Entity/ plus their
 * handle. Each test starts its own host, drives it through the fixture's call and setXData
 * helpers, and checks return values, reply signatures and error names. The last test also saves
 * before and after a long list of failing calls and compares the files, to show that no failed
 * call changed the drawing.
 */
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QFile>

#include "HostFixture.h"

namespace cadhost::test {
namespace {

// small.dxf: LINE 31 (0,0,0)-(600,300,18) on "parts", XLINE 32, CIRCLE 33 on
// "obl" around (100,50,0) with radius 25, LINE 34 in colour 5.
const QString kDoc = QStringLiteral("/Document/1");
// An entity's path is the document path, then Entity/, then its handle; Handle returns "31" for
// kLine.
const QString kSpace = QStringLiteral("/Document/1/ModelSpace");
const QString kLine = QStringLiteral("/Document/1/Entity/31");
const QString kXLine = QStringLiteral("/Document/1/Entity/32");
const QString kCircle = QStringLiteral("/Document/1/Entity/33");
const QString kBlueLine = QStringLiteral("/Document/1/Entity/34");

// The code takes an "ad" reply argument as a QDBusArgument and streams it out into a list of
// doubles.
QList<double> doubles(const QVariant& v) {
    QList<double> list;
    v.value<QDBusArgument>() >> list;
    return list;
}

using ContractTest = HostTest;

TEST_F(ContractTest, AnswersTheApplicationAndDocumentMethods) {
    const QString small = copyDrawing(QStringLiteral("small.dxf"));
    startHost({small});

    // Methods without a return value are compared with an empty QVariant throughout these tests.
    EXPECT_EQ(value(call(kApplication, kAppInterface, QStringLiteral("Visible"), {true})),
              QVariant());
    EXPECT_EQ(objectPath(call(kApplication, kAppInterface, QStringLiteral("ActiveDocument"))),
              kDoc);
    EXPECT_EQ(value(call(kDoc, kDocInterface, QStringLiteral("Name"))).toString(),
              QStringLiteral("small.dxf"));
    EXPECT_EQ(objectPath(call(kDoc, kDocInterface, QStringLiteral("ModelSpace"))), kSpace);
    EXPECT_EQ(value(call(kDoc, kDocInterface, QStringLiteral("Regen"), {0})), QVariant());

    // A second drawing becomes the active one; closing it gives the first back.
    const QString other = copyDrawing(QStringLiteral("dxf/sample_AC1018_ascii.dxf"));
    // Open gives the next document number and makes the new drawing active.
    EXPECT_EQ(objectPath(call(kApplication, kAppInterface, QStringLiteral("Open"), {other})),
              QStringLiteral("/Document/2"));
    EXPECT_EQ(objectPath(call(kApplication, kAppInterface, QStringLiteral("ActiveDocument"))),
              QStringLiteral("/Document/2"));
    EXPECT_EQ(value(call(QStringLiteral("/Document/2"), kDocInterface, QStringLiteral("Name")))
                  .toString(),
              QStringLiteral("sample_AC1018_ascii.dxf"));
    // Opening the same file again gives the open drawing, not a second copy.
    EXPECT_EQ(objectPath(call(kApplication, kAppInterface, QStringLiteral("Open"), {small})), kDoc);
    // Reopening small.dxf returns /Document/1 and makes it active again.
    EXPECT_EQ(objectPath(call(kApplication, kAppInterface, QStringLiteral("ActiveDocument"))),
              kDoc);
    // Closing /Document/2 leaves /Document/1 as the active drawing.
    EXPECT_EQ(value(call(QStringLiteral("/Document/2"), kDocInterface, QStringLiteral("Close"))),
              QVariant());
    EXPECT_EQ(objectPath(call(kApplication, kAppInterface, QStringLiteral("ActiveDocument"))),
              kDoc);

    // Save writes the file; SaveAs with a bare name puts it beside the drawing.
    EXPECT_EQ(value(call(kLine, kEntityInterface, QStringLiteral("Color"), {1})), QVariant());
    // The colour change before Save gives Save something to write. The backup check accepts either
    // small.dxf.bak or small.bak.
    EXPECT_EQ(value(call(kDoc, kDocInterface, QStringLiteral("Save"))), QVariant());
    EXPECT_TRUE(
        QFile::exists(small + QStringLiteral(".bak")) ||
        QFile::exists(QString(small).replace(QStringLiteral(".dxf"), QStringLiteral(".bak"))));
    // A bare name in SaveAs lands in the drawing's folder, and the document takes the new name.
    EXPECT_EQ(
        value(call(kDoc, kDocInterface, QStringLiteral("SaveAs"), {QStringLiteral("copy.dxf")})),
        QVariant());
    EXPECT_TRUE(QFile::exists(mFolder.filePath(QStringLiteral("copy.dxf"))));
    EXPECT_EQ(value(call(kDoc, kDocInterface, QStringLiteral("Name"))).toString(),
              QStringLiteral("copy.dxf"));
}

// Runs on a fresh small.dxf, so its four entities are in model-space order 31 to 34.
TEST_F(ContractTest, AnswersTheModelSpaceAndEntityMethods) {
    startHost({copyDrawing(QStringLiteral("small.dxf"))});

    // The XLINE counts even though it has no extents, so the count is 4.
    EXPECT_EQ(value(call(kSpace, kSpaceInterface, QStringLiteral("Count"))).toInt(), 4);
    EXPECT_EQ(objectPath(call(kSpace, kSpaceInterface, QStringLiteral("Item"), {0})), kLine);
    EXPECT_EQ(objectPath(call(kSpace, kSpaceInterface, QStringLiteral("Item"), {3})), kBlueLine);

    EXPECT_EQ(value(call(kLine, kEntityInterface, QStringLiteral("Handle"))).toString(),
              QStringLiteral("31"));
    EXPECT_EQ(value(call(kLine, kEntityInterface, QStringLiteral("Layer"))).toString(),
              QStringLiteral("parts"));
    EXPECT_EQ(value(call(kCircle, kEntityInterface, QStringLiteral("Layer"))).toString(),
              QStringLiteral("obl"));

    const QDBusMessage box = call(kLine, kEntityInterface, QStringLiteral("GetBoundingBox"));
    ASSERT_EQ(box.signature(), QStringLiteral("adad")) << box.errorMessage().toStdString();
    // The line's box is just its two end points, (0,0,0) and (600,300,18).
    EXPECT_EQ(doubles(box.arguments()[0]), (QList<double>{0, 0, 0}));
    EXPECT_EQ(doubles(box.arguments()[1]), (QList<double>{600, 300, 18}));
    const QDBusMessage circle = call(kCircle, kEntityInterface, QStringLiteral("GetBoundingBox"));
    ASSERT_EQ(circle.signature(), QStringLiteral("adad"));
    // Centre (100,50) with radius 25 gives x 75..125 and y 25..75, with z staying 0.
    EXPECT_EQ(doubles(circle.arguments()[0]), (QList<double>{75, 25, 0}));
    EXPECT_EQ(doubles(circle.arguments()[1]), (QList<double>{125, 75, 0}));

    // The part box: a line keeps its world box and the world axes; the circle,
    // flat in its plane, gets its square.
    const QDBusMessage part = call(kLine, kEntityInterface, QStringLiteral("GetPartBox"));
    // Three arrays come back: a corner, nine axis numbers and a size. For the line they match the
    // world box, with the identity as axes.
    ASSERT_EQ(part.signature(), QStringLiteral("adadad")) << part.errorMessage().toStdString();
    EXPECT_EQ(doubles(part.arguments()[0]), (QList<double>{0, 0, 0}));
    EXPECT_EQ(doubles(part.arguments()[1]), (QList<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(doubles(part.arguments()[2]), (QList<double>{600, 300, 18}));
    const QDBusMessage round = call(kCircle, kEntityInterface, QStringLiteral("GetPartBox"));
    ASSERT_EQ(round.signature(), QStringLiteral("adadad"));
    // The circle's size is its diameter both ways (50 by 50) with no height, and its corner equals
    // its world box minimum.
    EXPECT_EQ(doubles(round.arguments()[2]), (QList<double>{50, 50, 0}));
    EXPECT_EQ(doubles(round.arguments()[0]), (QList<double>{75, 25, 0}));

    // Introspection lists it with the names of its three arrays.
    const QDBusMessage xml = call(kLine, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                  QStringLiteral("Introspect"));
    // The match includes the newlines and indentation of the host's XML, so a change in formatting
    // fails this check too.
    EXPECT_TRUE(value(xml).toString().contains(
        QStringLiteral("<method name=\"GetPartBox\">\n"
                       "      <arg name=\"corner\" type=\"ad\" direction=\"out\"/>\n"
                       "      <arg name=\"axes\" type=\"ad\" direction=\"out\"/>\n"
                       "      <arg name=\"size\" type=\"ad\" direction=\"out\"/>\n")))
        << value(xml).toString().toStdString();

    // Colours: by layer when none is set, the entity's own otherwise.
    EXPECT_EQ(value(call(kLine, kEntityInterface, QStringLiteral("GetColor"))).toInt(), 256);
    EXPECT_EQ(value(call(kBlueLine, kEntityInterface, QStringLiteral("GetColor"))).toInt(), 5);
    // Setting 1 and then 256 shows a colour can be set and then returned to by layer.
    EXPECT_EQ(value(call(kLine, kEntityInterface, QStringLiteral("Color"), {1})), QVariant());
    EXPECT_EQ(value(call(kLine, kEntityInterface, QStringLiteral("GetColor"))).toInt(), 1);
    EXPECT_EQ(value(call(kBlueLine, kEntityInterface, QStringLiteral("Color"), {256})), QVariant());
    EXPECT_EQ(value(call(kBlueLine, kEntityInterface, QStringLiteral("GetColor"))).toInt(), 256);

    // XDATA: nothing stored gives two empty arrays; what is set comes back
    // with the application name in element 0.
    const XData none = readXData(
        call(kLine, kEntityInterface, QStringLiteral("GetXData"), {QStringLiteral("tip")}));
    // Nothing stored gives two empty arrays, not an error.
    EXPECT_TRUE(none.codes.isEmpty());
    EXPECT_TRUE(none.values.isEmpty());
    // A non-ASCII text checks that the text comes back unchanged through the bus.
    const QString type = QStringLiteral("Полка");
    EXPECT_EQ(value(setXData(kLine, {1001, 1000}, {QStringLiteral("tip"), type})), QVariant());
    // An empty text value is stored and returned as an empty string.
    EXPECT_EQ(value(setXData(kLine, {1001, 1000}, {QStringLiteral("name"), QString()})),
              QVariant());
    const XData tip = readXData(
        call(kLine, kEntityInterface, QStringLiteral("GetXData"), {QStringLiteral("tip")}));
    // Code 1001 and the application name come first, then the stored value.
    EXPECT_EQ(tip.codes, (QList<short>{1001, 1000}));
    EXPECT_EQ(tip.values, (QVariantList{QStringLiteral("tip"), type}));
    const XData name = readXData(
        call(kLine, kEntityInterface, QStringLiteral("GetXData"), {QStringLiteral("name")}));
    EXPECT_EQ(name.values, (QVariantList{QStringLiteral("name"), QString()}));
    // Writing the same application again replaces its text.
    EXPECT_EQ(value(setXData(kLine, {1001, 1000}, {QStringLiteral("tip"), QStringLiteral("x")})),
              QVariant());
    // Writing "tip" again gives two elements, not four, so the old data was replaced and not
    // appended to.
    EXPECT_EQ(readXData(call(kLine, kEntityInterface, QStringLiteral("GetXData"),
                             {QStringLiteral("tip")}))
                  .values,
              (QVariantList{QStringLiteral("tip"), QStringLiteral("x")}));

    // Delete takes the entity out of model space.
    EXPECT_EQ(value(call(kBlueLine, kEntityInterface, QStringLiteral("Delete"))), QVariant());
    // After Delete, Item and Count no longer see entity 34: 4 becomes 3.
    EXPECT_EQ(value(call(kSpace, kSpaceInterface, QStringLiteral("Count"))).toInt(), 3);
}

// A host started with no drawing answers ActiveDocument with NoDocument and a message that is not
// empty.
TEST_F(ContractTest, ActiveDocumentFailsWithoutADrawing) {
    startHost({});
    const QDBusMessage reply = call(kApplication, kAppInterface, QStringLiteral("ActiveDocument"));
    EXPECT_EQ(reply.errorName(), QStringLiteral("AutoCAD.Error.NoDocument"));
    EXPECT_FALSE(reply.errorMessage().isEmpty());
}

// One failing call: where it goes, with what, and what the reply must say.
struct ErrorCase {
    const char* what;
    QString path;
    QString interface;
    QString method;
    QVariantList arguments;
    QString error;     // the expected error name
    QString mentions;  // a word the message must contain
};

// Every call here must fail with its error and leave the drawing as it was.
TEST_F(ContractTest, AnswersBadCallsWithErrorsAndChangesNothing) {
    // Two copies of the same drawing give two documents, so one can be closed while the other
    // stays open.
    const QString small = copyDrawing(QStringLiteral("small.dxf"));
    const QString other = copyDrawing(QStringLiteral("small.dxf"), QStringLiteral("other.dxf"));
    // This file opens a LINE whose value line is not a number, so Open must fail with LoadFailed.
    const QString broken = mFolder.filePath(QStringLiteral("broken.dxf"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\nnot a number\n");
    }
    // An empty regular file: a path below it cannot be a folder, so SaveAs into it fails.
    QFile blocker(mFolder.filePath(QStringLiteral("plainfile")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    startHost({small, other});
    // Document 2 is closed and LINE 34 of document 1 erased before the cases run.
    ASSERT_EQ(value(call(QStringLiteral("/Document/2"), kDocInterface, QStringLiteral("Close"))),
              QVariant());
    // Three entities remain after this Delete, so only indices 0 to 2 are valid and Item {3} is
    // past the end.
    ASSERT_EQ(value(call(QStringLiteral("/Document/1/Entity/34"), kEntityInterface,
                         QStringLiteral("Delete"))),
              QVariant());
    // The XDATA "old" is saved to disk here. The file then holds the state the failing calls must
    // not alter.
    ASSERT_EQ(value(setXData(kLine, {1001, 1000}, {QStringLiteral("tip"), QStringLiteral("old")})),
              QVariant());
    ASSERT_EQ(value(call(kDoc, kDocInterface, QStringLiteral("Save"))), QVariant());

    // 256 characters, used below as an application name that SetXData must refuse.
    const QString longName(256, u'a');
    const QString e = QStringLiteral("AutoCAD.Error.");
    const std::vector<ErrorCase> cases{
        {"Item past the end", kSpace, kSpaceInterface, "Item", {3}, e + "OutOfRange", "3"},
        {"Item below 0", kSpace, kSpaceInterface, "Item", {-1}, e + "OutOfRange", "-1"},
        {"Item with a text",
         kSpace,
         kSpaceInterface,
         "Item",
         {QStringLiteral("0")},
         e + "InvalidArgument",
         "Item"},
        {"an XLINE has no extents",
         kXLine,
         kEntityInterface,
         "GetBoundingBox",
         {},
         e + "NoExtents",
         "32"},
        {"an XLINE has no part box either",
         kXLine,
         kEntityInterface,
         "GetPartBox",
         {},
         e + "NoExtents",
         "infinite"},
        {"an erased entity's part box",
         "/Document/1/Entity/34",
         kEntityInterface,
         "GetPartBox",
         {},
         e + "EntityErased",
         "34"},
        {"a part box asked with an argument",
         kLine,
         kEntityInterface,
         "GetPartBox",
         {1},
         e + "InvalidArgument",
         "GetPartBox"},
        {"an unknown handle",
         "/Document/1/Entity/FFFF",
         kEntityInterface,
         "Layer",
         {},
         e + "NoSuchObject",
         "FFFF"},
        {"an erased entity",
         "/Document/1/Entity/34",
         kEntityInterface,
         "Layer",
         {},
         e + "EntityErased",
         "34"},
        {"an erased entity's colour",
         "/Document/1/Entity/34",
         kEntityInterface,
         "Color",
         {1},
         e + "EntityErased",
         "34"},
        {"a document never opened",
         "/Document/7",
         kDocInterface,
         "Name",
         {},
         e + "NoSuchObject",
         "7"},
        {"a closed document",
         "/Document/2",
         kDocInterface,
         "Name",
         {},
         e + "DocumentClosed",
         "other.dxf"},
        {"a closed document's model space",
         "/Document/2/ModelSpace",
         kSpaceInterface,
         "Count",
         {},
         e + "DocumentClosed",
         "other.dxf"},
        {"an entity of a closed document",
         "/Document/2/Entity/31",
         kEntityInterface,
         "Handle",
         {},
         e + "DocumentClosed",
         "other.dxf"},
        {"the application interface on a document",
         kDoc,
         kAppInterface,
         "Visible",
         {true},
         e + "UnknownInterface",
         "AutoCAD.IAcadDocument"},
        {"a method the object lacks",
         kDoc,
         kDocInterface,
         "Count",
         {},
         e + "UnknownMethod",
         "Count"},
        {"a colour out of range",
         kLine,
         kEntityInterface,
         "Color",
         {257},
         e + "InvalidArgument",
         "257"},
        {"a colour as a text",
         kLine,
         kEntityInterface,
         "Color",
         {QStringLiteral("1")},
         e + "InvalidArgument",
         "Color"},
        {"Regen of an unknown kind", kDoc, kDocInterface, "Regen", {5}, e + "InvalidArgument", "5"},
        {"Open of a missing file",
         kApplication,
         kAppInterface,
         "Open",
         {mFolder.filePath(QStringLiteral("missing.dxf"))},
         e + "LoadFailed",
         "missing.dxf"},
        {"Open of a broken file",
         kApplication,
         kAppInterface,
         "Open",
         {broken},
         e + "LoadFailed",
         "broken.dxf"},
        {"SaveAs below a plain file",
         kDoc,
         kDocInterface,
         "SaveAs",
         {mFolder.filePath(QStringLiteral("plainfile/x.dxf"))},
         e + "SaveFailed",
         "x.dxf"},
        {"SaveAs into a missing folder",
         kDoc,
         kDocInterface,
         "SaveAs",
         {mFolder.filePath(QStringLiteral("nowhere/x.dxf"))},
         e + "SaveFailed",
         "x.dxf"},
    };
    // Each call must fail with its own error name and a message containing the given word, such as
    // the index, handle or file name.
    for (const ErrorCase& c : cases) {
        const QDBusMessage reply = call(c.path, c.interface, c.method, c.arguments);
        EXPECT_EQ(reply.errorName(), c.error)
            << c.what << ": " << reply.errorMessage().toStdString();
        EXPECT_TRUE(reply.errorMessage().contains(c.mentions))
            << c.what << ": " << reply.errorMessage().toStdString();
    }

    struct BadXData {
        const char* what;
        QList<short> codes;
        QVariantList values;
    };
    const std::vector<BadXData> badXData{
        {"fewer values than codes", {1001, 1000}, {QStringLiteral("tip")}},
        {"more values than codes", {1001}, {QStringLiteral("tip"), QStringLiteral("x")}},
        {"nothing at all", {}, {}},
        {"no application name first", {1000, 1001}, {QStringLiteral("x"), QStringLiteral("tip")}},
        {"an application name of 256 characters", {1001, 1000}, {longName, QStringLiteral("x")}},
        {"an empty application name", {1001, 1000}, {QString(), QStringLiteral("x")}},
        {"an application name that is a number", {1001, 1000}, {42, QStringLiteral("x")}},
    };
    // Every bad code/value pairing here is refused with InvalidArgument before anything is stored.
    for (const BadXData& c : badXData) {
        const QDBusMessage reply = setXData(kLine, c.codes, c.values);
        EXPECT_EQ(reply.errorName(), e + "InvalidArgument")
            << c.what << ": " << reply.errorMessage().toStdString();
    }
    // Wrong argument types are refused before anything is read.
    QDBusMessage wrongTypes = QDBusMessage::createMethodCall(
        QStringLiteral("AutoCAD.Application"), kLine, kEntityInterface, QStringLiteral("SetXData"));
    // A string list where codes are expected and a text where values are expected. Only the fact
    // that the reply is an error is checked.
    wrongTypes.setArguments({QStringList{QStringLiteral("1001")}, QStringLiteral("tip")});
    EXPECT_EQ(connection().call(wrongTypes).type(), QDBusMessage::ErrorMessage);

    // Nothing changed: the stored XDATA and colour are as before, the drawing
    // keeps its name, and the file written now is the one saved before.
    EXPECT_EQ(readXData(call(kLine, kEntityInterface, QStringLiteral("GetXData"),
                             {QStringLiteral("tip")}))
                  .values,
              (QVariantList{QStringLiteral("tip"), QStringLiteral("old")}));
    // Still 256 after the Color calls with 257 and with a text.
    EXPECT_EQ(value(call(kLine, kEntityInterface, QStringLiteral("GetColor"))).toInt(), 256);
    // Still named small.dxf, though a successful SaveAs renames the document, so both failed
    // SaveAs calls left the name alone.
    EXPECT_EQ(value(call(kDoc, kDocInterface, QStringLiteral("Name"))).toString(),
              QStringLiteral("small.dxf"));
    // Holds the file saved before the cases. A copy written now must match it byte for byte if no
    // failed call changed the drawing in memory.
    QFile saved(small);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    ASSERT_EQ(value(call(kDoc, kDocInterface, QStringLiteral("SaveAs"),
                         {mFolder.filePath(QStringLiteral("after.dxf"))})),
              QVariant());
    QFile after(mFolder.filePath(QStringLiteral("after.dxf")));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_TRUE(after.readAll() == before);
}

}  // namespace
}  // namespace cadhost::test
