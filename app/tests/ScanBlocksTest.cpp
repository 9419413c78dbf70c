// The scan with the parts inside block references listed, on the furniture
// drawing of the sample generator served by a real host: its rows against the
// generator's truth, and a caption, a highlight, a delete and an export on
// them.
#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>

#include <algorithm>
#include <set>
#include <tuple>

#include "AppHarness.h"
#include "CadBusContract.h"
#include "CadHostProcess.h"
#include "EdgesAnswerer.h"
#include "FurnitureBlocks.h"
#include "Object.h"
#include "PartRule.h"
#include "PartStore.h"
#include "PrivateBus.h"
#include "Spreadsheet.h"
#include "XlsxReader.h"

namespace {

using apptest::BoxAnswerer;

// What a row says, in an order that sorts: handle, index, sizes, layer, path.
using Row = std::tuple<QString, int, double, double, QString, QStringList>;

QStringList qPath(const std::vector<std::string>& path) {
    QStringList steps;
    for (const std::string& step : path) {
        steps << QString::fromStdString(step);
    }
    return steps;
}

class ScanBlocks : public apptest::ProgramHarness {
protected:
    void SetUp() override {
        ProgramHarness::SetUp();
        ASSERT_TRUE(mFolder.isValid());
        mMade = cabinet::furnitureBlocksDxf();
        const QString path = mFolder.filePath(QStringLiteral("furniture.dxf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(mMade.dxf));
        file.close();
        mHost = std::make_unique<testsupport::CadHostProcess>(mBus);
        ASSERT_TRUE(mBus.isRunning() && mHost->start({path}));
        setHostBus(mBus.connection());
    }
    void TearDown() override {
        setHostBus(QDBusConnection::sessionBus());
        mHost.reset();
        ProgramHarness::TearDown();
    }

    void scan(const char* settings) {
        apptest::writeFile(dataPath(QStringLiteral("setting.ini")), QByteArray(settings));
        NSpec->GetDataExecute();
        ASSERT_TRUE(linkActive());
    }
    [[nodiscard]] automation::Object reference(int position) {
        return automation::Object(mBus.connection(), QString::fromLatin1(cadbus::kService),
                                  QString::fromLatin1(cadbus::paths::kApplication),
                                  QString::fromLatin1(cadbus::interfaces::kApplication))
            .callObject(QStringLiteral("ActiveDocument"))
            .callObject(QStringLiteral("ModelSpace"))
            .callObject(QStringLiteral("Item"), {position});
    }
    std::vector<Part> stored() { return PartStore(dataPath(kSpecFile)).readParts(); }

    // The stored rows, sorted; with parts inside blocks, but those of the
    // references the generator does not list parts for.
    std::vector<Row> rows(bool insideBlocks) {
        std::set<QString> unlisted;
        for (const cabinet::ExpectedBox& box : mMade.expected) {
            if (insideBlocks && !box.leavesListed) {
                unlisted.insert(QString::fromStdString(box.handle));
            }
        }
        std::vector<Row> result;
        for (const Part& p : stored()) {
            if (!unlisted.contains(p.handle)) {
                result.emplace_back(p.handle, p.index.value_or(-1), p.x.value_or(0),
                                    p.y.value_or(0), p.layer, p.blockPath);
            }
        }
        std::sort(result.begin(), result.end());
        return result;
    }
    // The rows the truth makes: one per reference with a box, or one per
    // instance of a part inside one.
    std::vector<Row> truth(bool insideBlocks, bool ownAxes) {
        std::vector<Row> result;
        const auto add = [&](const QString& handle, int index, const cabinet::Vec3& lower,
                             const cabinet::Vec3& upper, const QString& layer,
                             const QStringList& path) {
            if (const auto size = partSize(lower, upper, {})) {
                result.emplace_back(handle, index, size->x, size->y, layer, path);
            }
        };
        for (std::size_t i = 0; i < mMade.expected.size(); ++i) {
            const cabinet::ExpectedBox& box = mMade.expected[i];
            const QString handle = QString::fromStdString(box.handle);
            const int index = static_cast<int>(i);
            if (!insideBlocks) {
                if (box.hasBox) {
                    add(handle, index, box.min, box.max, QStringLiteral("PANELS"), {});
                }
                continue;
            }
            if (!box.leavesListed) {
                continue;
            }
            for (const cabinet::ExpectedLeaf& leaf : box.leaves) {
                const QString layer = QString::fromStdString(leaf.layer);
                if (ownAxes) {
                    add(handle, index, {0, 0, 0}, leaf.ownSize, layer, qPath(leaf.path));
                } else {
                    add(handle, index, leaf.min, leaf.max, layer, qPath(leaf.path));
                }
            }
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    QTemporaryDir mFolder;
    cabinet::FurnitureDrawing mMade;
    testsupport::PrivateBus mBus;
    std::unique_ptr<testsupport::CadHostProcess> mHost;
};

TEST_F(ScanBlocks, RowsFollowTheSetting) {
    struct Case {
        const char* name;
        const char* settings;
        bool insideBlocks;
        bool ownAxes;
    };
    const Case cases[] = {
        {"no key: each reference one row", "[system]\r\naxes=0\r\n", false, false},
        {"blocks 0: each reference one row", "[system]\r\nblocks=0\r\n", false, false},
        {"blocks 1: each part instance in world axes", "[system]\r\nblocks=1\r\n", true, false},
        {"blocks 1 and axes 1: along the parts' own axes", "[system]\r\nblocks=1\r\naxes=1\r\n",
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scan(c.settings);
        const std::vector<Row> want = truth(c.insideBlocks, c.ownAxes);
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(rows(c.insideBlocks), want);
    }
}

TEST_F(ScanBlocks, BadBlocksAreReportedAndTheScanGoesOn) {
    scan("[system]\r\nblocks=1\r\n");
    // The bad references of the drawing are named in the status line.
    EXPECT_TRUE(NSpec->StatusBar1->currentMessage().startsWith(QStringLiteral("Not read: ")))
        << NSpec->StatusBar1->currentMessage().toStdString();
    EXPECT_EQ(rows(true), truth(true, false));
}

// Scan, caption a part inside a block, scan again, highlight one instance,
// delete a row, export.
TEST_F(ScanBlocks, ACaptionOnAPartInsideABlockNamesEveryInstance) {
    scan("[system]\r\nblocks=1\r\n");
    // A part whose entity several rows share.
    std::map<QString, int> instances;
    for (const Part& p : stored()) {
        if (!p.blockPath.isEmpty()) {
            ++instances[p.blockPath.last()];
        }
    }
    const auto shared = std::max_element(instances.begin(), instances.end(),
                                         [](auto& a, auto& b) { return a.second < b.second; });
    ASSERT_NE(shared, instances.end());
    ASSERT_GT(shared->second, 1);
    const QString leaf = shared->first;

    dataset::Table& table = spec();
    table.first();
    while (base->store().blockPath(table.bookmark()).last() != leaf) {
        table.next();
        ASSERT_FALSE(table.eof());
    }
    const int rowCount = table.recordCount();
    table.edit();
    table.fieldByName(QStringLiteral("Tip")).setValue(QStringLiteral("Shelf"));
    table.fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("Top shelf"));
    table.post();

    scan("[system]\r\nblocks=1\r\n");
    ASSERT_EQ(table.recordCount(), rowCount);
    int named = 0;
    for (const Part& p : stored()) {
        const bool ofLeaf = !p.blockPath.isEmpty() && p.blockPath.last() == leaf;
        EXPECT_EQ(p.name == QStringLiteral("Top shelf"), ofLeaf)
            << p.blockPath.join('/').toStdString();
        if (ofLeaf) {
            EXPECT_EQ(p.tip, QStringLiteral("Shelf"));
            ++named;
        }
    }
    EXPECT_EQ(named, shared->second);

    // Edges set on one instance are the block part's: they go onto its
    // entity in the block definition, never onto the reference, and come
    // back on every instance.
    table.first();
    while (base->store().blockPath(table.bookmark()).last() != leaf) {
        table.next();
    }
    const int holder = table.fieldByName(QStringLiteral("Index")).value().toInt();
    const QString abs = QStringLiteral("ABS 1");
    {
        apptest::EdgesAnswerer answerer({abs, QString(), abs, QString()});
        NSpec->EdgesExecute();
    }
    const QVariantList onReference =
        reference(holder).callValues(QStringLiteral("GetXData"), {QStringLiteral("edges")});
    EXPECT_TRUE(onReference.size() < 2 || onReference[1].toList().isEmpty());
    scan("[system]\r\nblocks=1\r\n");
    int edged = 0;
    for (const Part& p : stored()) {
        if (!p.blockPath.isEmpty() && p.blockPath.last() == leaf) {
            EXPECT_EQ(p.edges, (PartEdges{abs, QString(), abs, QString()}));
            ++edged;
        }
    }
    EXPECT_EQ(edged, shared->second);

    // The highlight of one instance changes nothing in the drawing and keeps
    // the list: no rebuild follows it.
    table.first();
    while (base->store().blockPath(table.bookmark()).last() != leaf) {
        table.next();
    }
    const qint64 current = table.bookmark();
    const int position = table.fieldByName(QStringLiteral("Index")).value().toInt();
    const int colour = reference(position).call(QStringLiteral("GetColor")).toInt();
    table.next();
    table.prior();
    EXPECT_EQ(table.bookmark(), current);
    EXPECT_EQ(reference(position).call(QStringLiteral("GetColor")).toInt(), colour);
    EXPECT_EQ(table.recordCount(), rowCount);
    EXPECT_TRUE(linkActive());

    // Delete the current row; the export lists the rest.
    grid()->selectedRows().setCurrentRowSelected(true);
    {
        BoxAnswerer answerer(QMessageBox::Yes);
        NSpec->DelRecExecute();
    }
    EXPECT_EQ(table.recordCount(), rowCount - 1);
    EXPECT_EQ(stored().size(), static_cast<std::size_t>(rowCount - 1));

    QTemporaryDir sheets;
    QStringList workbooks;
    setSpreadsheets(spreadsheet::createXlsxFactory(
        {sheets.path(), [&workbooks](const QString& path) { workbooks << path; }}));
    NSpec->ExcelAllExecute();
    setSpreadsheets(nullptr);
    ASSERT_EQ(workbooks.size(), 1);
    const auto content = spreadsheet::testing::readXlsx(workbooks.front());
    // The sheet groups equal parts: the amounts of the captioned groups add
    // up to the instances left.
    int captioned = 0;
    for (const auto& [cell, value] : content.cells) {
        if (cell.startsWith(QLatin1Char('D')) && value.mid(2) == QStringLiteral("Top shelf")) {
            const QString amount = QLatin1Char('C') + cell.mid(1);
            ASSERT_TRUE(content.cells.contains(amount));
            captioned += content.cells.at(amount).mid(2).toInt();
        }
    }
    EXPECT_EQ(captioned, named - 1);
}

// A reference removed from model space makes the list stale: the next row
// reached is found at a position that holds another entity, and the drawing
// is scanned again.
TEST_F(ScanBlocks, ARemovedReferenceRebuildsTheList) {
    scan("[system]\r\nblocks=1\r\n");
    const std::size_t before = stored().size();
    const QString gone = QString::fromStdString(mMade.expected.front().handle);
    reference(0).call(QStringLiteral("Delete"));
    dataset::Table& table = spec();
    table.last();
    EXPECT_TRUE(linkActive());
    const std::vector<Part> after = stored();
    EXPECT_LT(after.size(), before);
    EXPECT_TRUE(std::none_of(after.begin(), after.end(),
                             [&gone](const Part& p) { return p.handle == gone; }));
}

}  // namespace
