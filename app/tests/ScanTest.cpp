/*
 * Tests the drawing scan started by GetDataExecute against a host filled with given entities:
 * which entities become rows and with what sizes, layer, type and caption, how the settings file's
 * thickness bounds filter them, and what happens when model space is empty, no host answers or a
 * setting fails to parse. Each test builds the host through HostWithDrawing, runs the scan, then
 * reads the parts table back through rows() or names(), the status line and the host itself. Later
 * tests check the totals caption, that a repeated scan replaces rows instead of adding them, and
 * when the new list becomes visible in the database file.
 */
#include <QLabel>
#include <QProgressBar>

#include <sqlite3.h>

#include "AppHarness.h"
#include "HostDrawing.h"
#include "Profile.h"

namespace {

using apptest::BoxAnswerer;
using apptest::Entity;
using apptest::HostWithDrawing;

// One table row as the tests compare it; index is the model-space position of the entity the row
// came from, and layer is read from the field named Sloy.
struct Row {
    double x;
    double y;
    QString name;
    QString layer;
    QString tip;
    int index;
};

class Scan : public apptest::ProgramHarness {
protected:
    void writeSettings(const char* text) {
        apptest::writeFile(dataPath(QStringLiteral("setting.ini")), QByteArray(text));
    }

    // Reads the values as displayed, row by row in table order, so the comparisons follow the
    // order the scan posted the rows in.
    std::vector<Row> rows() {
        std::vector<Row> result;
        dataset::Table& table = spec();
        for (int row = 0; row < table.recordCount(); ++row) {
            // Looks the field up by name on every call; a name absent from the table yields an
            // empty QVariant, which reads as 0 or an empty text.
            const auto value = [&](const char* field) {
                for (int i = 0; i < table.fieldCount(); ++i) {
                    if (table.fieldDefs()[static_cast<std::size_t>(i)].name ==
                        QLatin1String(field)) {
                        return table.displayValue(row, i);
                    }
                }
                return QVariant();
            };
            result.push_back({value("X").toDouble(), value("Y").toDouble(),
                              value("Name").toString(), value("Sloy").toString(),
                              value("Tip").toString(), value("Index").toInt()});
        }
        return result;
    }
};

// The type a row gets when its entity carries none, as expected for entities 0 to 7 and 9.
const QString kFrame = QStringLiteral("Каркас");

TEST_F(Scan, MakesOneRowPerAcceptedEntity) {
    HostWithDrawing host(
        *this, {
                   {600, 300, 18, "Sides"},                           // 0
                   {18, 300, 600, "Sides"},                           // 1: the same part turned
                   {100, 100, 100},                                   // 2: equal extents
                   {3.5, 2.5, 1},                                     // 3: halves to even
                   {600.5, 599.5, 18},                                // 4
                   {0, 0, 0, "0", {}, {}, true},                      // 5: no extents
                   {600, 300, 18, "obl"},                             // 6: helper layer
                   {600, 300, 18, "OBL"},                             // 7: only "obl" is skipped
                   {500, 400, 18, "0", QStringLiteral("Стенка")},     // 8: type, no caption
                   {500, 400, 18, "0", {}, QStringLiteral("Полка")},  // 9: caption, no type
                   {500, 400, 18, "0", QStringLiteral("Фасад"), QStringLiteral("Дверь")},  // 10
               });
    NSpec->GetDataExecute();
    // Sizes come out largest first and rounded half to even: 18 by 300 by 600 gives 600 by 300,
    // 3.5 by 2.5 gives 4 by 2, 600.5 by 599.5 gives 600 by 600. Entities 5 and 6 leave no row, and
    // entity 9 loses its caption because it has no type.
    const std::vector<Row> expected = {
        {600, 300, "", "Sides", kFrame, 0},
        {600, 300, "", "Sides", kFrame, 1},
        {100, 100, "", "0", kFrame, 2},
        {4, 2, "", "0", kFrame, 3},
        {600, 600, "", "0", kFrame, 4},
        {600, 300, "", "OBL", kFrame, 7},
        {500, 400, "", "0", QStringLiteral("Стенка"), 8},
        {500, 400, "", "0", kFrame, 9},
        {500, 400, QStringLiteral("Дверь"), "0", QStringLiteral("Фасад"), 10},
    };
    const std::vector<Row> actual = rows();
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].x, expected[i].x) << i;
        EXPECT_EQ(actual[i].y, expected[i].y) << i;
        EXPECT_EQ(actual[i].name, expected[i].name) << i;
        EXPECT_EQ(actual[i].layer, expected[i].layer) << i;
        EXPECT_EQ(actual[i].tip, expected[i].tip) << i;
        EXPECT_EQ(actual[i].index, expected[i].index) << i;
    }

    // The link is up and the window names the drawing.
    EXPECT_TRUE(linkActive());
    EXPECT_FALSE(NSpec->discon->isVisible());
    EXPECT_TRUE(NSpec->con->isVisible());
    EXPECT_EQ(NSpec->con->text(), QStringLiteral("Connection to cabinet.dxf comlited"));
    EXPECT_EQ(NSpec->windowTitle(), QStringLiteral("\"cabinet.dxf\" - Detalex"));
    // The bar ends back at 0, with its maximum at 10 for the eleven entities offered.
    EXPECT_EQ(NSpec->ProgressBar1->value(), 0);
    EXPECT_EQ(NSpec->ProgressBar1->maximum(), 10);
    // Every post refreshed the totals.
    EXPECT_TRUE(statusText().startsWith(apptest::kTotalsLead + QStringLiteral("9;")));
    // The scan marked nothing in the drawing.
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(host.colour(i), 256) << i;
    }
}

// accepted lists positions in the order the rows appear, so an extra or reordered row also fails.
struct FilterCase {
    const char* what;
    const char* settings;
    std::vector<Entity> entities;
    std::vector<int> accepted;  // model-space positions that become rows
};

class ScanFilter : public Scan, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(ScanFilter, KeepsPartsWhoseThicknessLiesBetweenTheBounds) {
    const FilterCase& c = GetParam();
    // With no settings no file is written, and the scan runs on its defaults.
    if (c.settings != nullptr) {
        writeSettings(c.settings);
    }
    HostWithDrawing host(*this, c.entities);
    NSpec->GetDataExecute();
    std::vector<int> indexes;
    for (const Row& row : rows()) {
        indexes.push_back(row.index);
    }
    EXPECT_EQ(indexes, c.accepted) << c.what;
}

// First case: 16 and 18 themselves pass, 15.9 and 18.1 do not, and neither does the turned entity
// with a 15.9 extent. Second: the entity with a 99999 extent passes while the one whose extents
// all exceed 99999 does not. Fourth: with no max only the 16 lower bound applies, so 40 passes and
// 4 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanFilter,
    ::testing::Values(
        FilterCase{
            "bounds 16 and 18 included",
            "[system]\r\ntol=1\r\nsloy=0\r\nmin=16\r\nmax=18\r\n",
            {{600, 300, 16}, {600, 300, 18}, {600, 300, 15.9}, {600, 300, 18.1}, {18.1, 15.9, 600}},
            {0, 1}},
        FilterCase{"filter off: flat parts pass, all above 99999 do not",
                   nullptr,
                   {{600, 300, 0}, {100000, 100001, 100002}, {99999, 100000, 100001}},
                   {0, 2}},
        FilterCase{"tol 0 ignores the bounds",
                   "[system]\r\ntol=0\r\nmin=16\r\nmax=18\r\n",
                   {{600, 300, 4}, {600, 300, 40}},
                   {0, 1}},
        FilterCase{"tol 1 without max",
                   "[system]\r\ntol=1\r\nmin=16\r\n",
                   {{600, 300, 4}, {600, 300, 40}},
                   {1}}));

// With nothing to scan the old row stays, the link is not kept and the title shows no drawing.
TEST_F(Scan, EmptyModelSpaceLeavesEverythingAsItWas) {
    addParts({{600, 300, "Old", 1}});
    HostWithDrawing host(*this, {});
    NSpec->GetDataExecute();
    EXPECT_EQ(names(), std::vector<QString>{"Old"});
    EXPECT_FALSE(linkActive());
    EXPECT_TRUE(NSpec->discon->isVisible());
    EXPECT_EQ(NSpec->windowTitle(), QStringLiteral("Detalex"));
}

TEST_F(Scan, NoHostGivesOneMessageAndChangesNothing) {
    addParts({{600, 300, "Old", 1}});
    // A private bus with no host on it, so the lookup for the host fails.
    testsupport::PrivateBus emptyBus;
    setHostBus(emptyBus.connection());
    BoxAnswerer answerer;
    NSpec->GetDataExecute();
    // The session bus is restored before any assertion, so a failing check cannot leave the
    // harness on the empty bus.
    setHostBus(QDBusConnection::sessionBus());
    ASSERT_EQ(answerer.seen.size(), 1);
    EXPECT_EQ(answerer.seen[0].text, QStringLiteral("No drawing host"));
    EXPECT_EQ(answerer.seen[0].title, QStringLiteral("Detalex"));
    EXPECT_EQ(answerer.seen[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(names(), std::vector<QString>{"Old"});
    EXPECT_FALSE(linkActive());
}

TEST_F(Scan, BadSettingsStopTheScanBeforeItAttaches) {
    addParts({{600, 300, "Old", 1}});
    // A min that is not a number makes the scan throw before it touches the host or the stored
    // rows.
    writeSettings("[system]\r\ntol=1\r\nmin=abc\r\n");
    HostWithDrawing host(*this, {{600, 300, 18}});
    try {
        NSpec->GetDataExecute();
        FAIL() << "the conversion error must reach the error box";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "'abc' is not a valid floating point value");
    }
    EXPECT_EQ(names(), std::vector<QString>{"Old"});
    EXPECT_FALSE(linkActive());
}

TEST_F(Scan, TheTotalsCaptionIsTheCataloguesWhenTheScanStarts) {
    HostWithDrawing host(*this, {{600, 300, 18}, {700, 300, 18}});
    const auto setCaption = [this](const QString& caption) {
        // The totals caption is the k5 key of the [common] section, written in CP1251 as the
        // catalogue is read.
        apptest::writeFile(
            dataPath(QStringLiteral("msg.lng")),
            profile::toCp1251(QStringLiteral("[common]\r\nk5=\"%1\"\r\n").arg(caption)));
    };
    NSpec->GetDataExecute();
    EXPECT_TRUE(statusText().startsWith(apptest::kTotalsLead + QStringLiteral("2;")));
    // An edited catalogue is read by the next scan, and by the totals
    // outside a scan at once.
    setCaption(QStringLiteral("Total: "));
    NSpec->GetDataExecute();
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("Total: 2;"))) << statusText().toStdString();
    setCaption(QStringLiteral("Sum: "));
    NSpec->UpdateTotals();
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("Sum: 2;"))) << statusText().toStdString();
}

// Two scans of a two-entity drawing must leave two rows, not four.
TEST_F(Scan, ASecondScanReplacesTheRows) {
    HostWithDrawing host(*this, {{600, 300, 18}, {700, 300, 18}});
    NSpec->GetDataExecute();
    NSpec->GetDataExecute();
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_TRUE(statusText().startsWith(apptest::kTotalsLead + QStringLiteral("2;")));
}

// The names in the parts table as a second connection to the file sees them:
// what a program killed at that moment would leave.
QString storedNames(const QString& file) {
    // Opens its own read-only connection, so it sees only what the scan has committed; if the open
    // fails the text stays "(unreadable)".
    sqlite3* db = nullptr;
    QString names = QStringLiteral("(unreadable)");
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        // The inner query fixes the order by rowid so the names join in the order they were
        // inserted.
        if (sqlite3_prepare_v2(db,
                               "select group_concat(Name, ',') from (select Name from spec "
                               "order by rowid)",
                               -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            // group_concat over an empty table gives NULL, which is returned as an empty text.
            names = text == nullptr ? QString()
                                    : QString::fromUtf8(reinterpret_cast<const char*>(text));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return names;
}

TEST_F(Scan, ReplacesTheListInOneTransaction) {
    addParts({{100, 50, "Old", 1}});
    HostWithDrawing host(*this, {{600, 300, 18, "0", "Бок", "A"}, {700, 300, 18, "0", "Бок", "B"}});
    QStringList seenDuringTheScan;
    // afterPost fires once per posted row, so each of the two scanned rows records a snapshot.
    QObject::connect(base, &Tbase::afterPost, [&] {
        seenDuringTheScan.append(storedNames(dataPath(QStringLiteral("spec.db"))));
    });
    NSpec->GetDataExecute();
    // Both snapshots still show only Old: the new rows are not visible to another connection until
    // the scan finishes.
    EXPECT_EQ(seenDuringTheScan, QStringList({QStringLiteral("Old"), QStringLiteral("Old")}));
    EXPECT_EQ(storedNames(dataPath(QStringLiteral("spec.db"))), QStringLiteral("A,B"));
    EXPECT_TRUE(statusText().startsWith(apptest::kTotalsLead + QStringLiteral("2;")));
}

TEST_F(Scan, AScanThatKeepsNoPartsEmptiesTheTotals) {
    HostWithDrawing host(*this, {{600, 300, 18}, {700, 300, 18}});
    NSpec->GetDataExecute();
    ASSERT_TRUE(statusText().startsWith(apptest::kTotalsLead + QStringLiteral("2;")));
    // The same drawing with a filter that keeps none of its entities.
    writeSettings("[system]\r\ntol=1\r\nmin=100\r\nmax=200\r\n");
    NSpec->GetDataExecute();
    EXPECT_TRUE(rows().empty());
    // With no rows the totals keep their caption but show an empty count and zero area.
    EXPECT_EQ(statusText(), apptest::kTotalsLead + QStringLiteral(";      S= 0.00м2"));
}

}  // namespace
