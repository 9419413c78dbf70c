#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <optional>
#include <set>

#include "ExcelExport.h"
#include "PartStore.h"
#include "Query.h"
#include "Schema.h"
#include "Spreadsheet.h"
#include "Table.h"
#include "XlsxReader.h"

using spreadsheet::testing::readXlsx;
using Cells = std::map<QString, QString>;

namespace {

struct Part {
    std::optional<double> x;
    std::optional<double> y;
    std::optional<QString> name;
    std::optional<int> amount;
};

// A data folder with a real spec.db holding the parts, the table and the
// grouping query on it as the data module sets them up, and a spreadsheet
// backend whose opener records the workbooks.
class ExportFixture {
public:
    explicit ExportFixture(const std::vector<Part>& parts) {
        const QString file = mData.filePath(QStringLiteral("spec.db"));
        dataset::createTable(file, specFieldDefs());
        store(file, parts);
        spec.setDatabaseName(mData.path());
        spec.setTableName(QStringLiteral("spec.db"));
        spec.setFieldDefs(specFieldDefs());
        spec.open();
        specGroup.setDatabaseName(mData.path());
        specGroup.sql().append(
            QStringLiteral("select X,Y,Name,sum(kol_vo) as k  from spec GROUP BY X,Y,Name"));
        specGroup.open();
        factory = spreadsheet::createXlsxFactory(
            {mSheets.path(), [this](const QString& path) { opened << path; }});
    }

    // The one workbook shown since the last call, read back.
    Cells takeWorkbook() {
        EXPECT_EQ(opened.size(), 1) << "workbooks shown";
        if (opened.size() != 1) {
            return {};
        }
        const auto content = readXlsx(opened.takeFirst());
        EXPECT_EQ(content.sheets.size(), 1);
        return content.cells;
    }

    // Selects records by their 0-based position, as bookmarks.
    std::function<bool()> selection(const std::set<int>& positions) {
        mSelected.clear();
        spec.first();
        for (int i = 0; i < spec.recordCount(); ++i, spec.next()) {
            if (positions.count(i)) {
                mSelected.insert(spec.bookmark());
            }
        }
        return [this] { return mSelected.count(spec.bookmark()) != 0; };
    }

    dataset::Table spec;
    dataset::Query specGroup;
    std::unique_ptr<spreadsheet::Factory> factory;
    QStringList opened;

private:
    static void store(const QString& file, const std::vector<Part>& parts) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "insert into spec (Name, Kol_vo, X, Y, Sloy, Tip, Handle, "
                                     "\"Index\") values (?, ?, ?, ?, '0', 'Каркас', 'A', 0)",
                                     -1, &insert, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        for (const Part& p : parts) {
            sqlite3_reset(insert);
            sqlite3_clear_bindings(insert);
            if (p.name) {
                const QByteArray name = p.name->toUtf8();
                sqlite3_bind_text(insert, 1, name.constData(), -1, SQLITE_TRANSIENT);
            }
            if (p.amount) {
                sqlite3_bind_int(insert, 2, *p.amount);
            }
            if (p.x) {
                sqlite3_bind_double(insert, 3, *p.x);
            }
            if (p.y) {
                sqlite3_bind_double(insert, 4, *p.y);
            }
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    QTemporaryDir mData;
    QTemporaryDir mSheets;
    std::set<dataset::Bookmark> mSelected;
};

Cells header() {
    return {{"A1", "s:X"}, {"B1", "s:Y"}, {"C1", "s:Amount"}, {"D1", "s:Name"}};
}

// Header plus rows given as {row, X, Y, amount, name}, the sizes as the
// reader shows numbers; an empty name leaves the D cell empty.
struct Row {
    int row;
    const char* x;
    const char* y;
    int amount;
    const char* name;
};
Cells sheet(std::initializer_list<Row> rows) {
    Cells cells = header();
    for (const Row& r : rows) {
        const QString n = QString::number(r.row);
        cells[QStringLiteral("A") + n] = QStringLiteral("n:") + QString::fromUtf8(r.x);
        cells[QStringLiteral("B") + n] = QStringLiteral("n:") + QString::fromUtf8(r.y);
        cells[QStringLiteral("C") + n] = QStringLiteral("n:%1").arg(r.amount);
        if (*r.name) {
            cells[QStringLiteral("D") + n] = QStringLiteral("s:") + QString::fromUtf8(r.name);
        }
    }
    return cells;
}

const Part shelf{600, 300, QStringLiteral("Полка"), 1};

struct ExportCase {
    const char* title;
    std::vector<Part> parts;
    std::set<int> selected;
    Cells grouped;
    Cells selection;
};

class Exports : public ::testing::TestWithParam<ExportCase> {};

TEST_P(Exports, WriteEveryCellWithItsType) {
    const ExportCase& c = GetParam();
    ExportFixture f(c.parts);

    exportAllRecords(f.spec, f.specGroup, *f.factory);
    EXPECT_EQ(f.takeWorkbook(), c.grouped);
    EXPECT_FALSE(f.specGroup.isActive()) << "the grouping query is closed at the end";

    exportSelectedRecords(f.spec, f.selection(c.selected), *f.factory);
    EXPECT_EQ(f.takeWorkbook(), c.selection);
}

// SQLite delivers the groups in the order of X, Y and Name.
INSTANTIATE_TEST_SUITE_P(
    Cases, Exports,
    ::testing::Values(
        ExportCase{"empty table", {}, {}, header(), header()},
        ExportCase{"nothing selected",
                   {shelf, shelf},
                   {},
                   sheet({{2, "600", "300", 2, "Полка"}}),
                   header()},
        ExportCase{"first and third of five",
                   {{100, 50, QStringLiteral("a"), 1},
                    {200, 60, QStringLiteral("b"), 2},
                    {300, 70, QStringLiteral("c"), 3},
                    {400, 80, QStringLiteral("d"), 4},
                    {500, 90, QStringLiteral("e"), 5}},
                   {0, 2},
                   sheet({{2, "100", "50", 1, "a"},
                          {3, "200", "60", 2, "b"},
                          {4, "300", "70", 3, "c"},
                          {5, "400", "80", 4, "d"},
                          {6, "500", "90", 5, "e"}}),
                   sheet({{2, "100", "50", 1, "a"}, {4, "300", "70", 3, "c"}})},
        ExportCase{"three equal records",
                   {shelf, shelf, shelf},
                   {0, 1, 2},
                   sheet({{2, "600", "300", 3, "Полка"}}),
                   sheet({{2, "600", "300", 1, "Полка"},
                          {3, "600", "300", 1, "Полка"},
                          {4, "600", "300", 1, "Полка"}})},
        ExportCase{"halves go to the even neighbour",
                   {{600.5, 2.5, QStringLiteral("r"), 1},
                    {601.5, 3.5, QStringLiteral("r"), 1},
                    {-2.5, 0.4, QStringLiteral("r"), 1},
                    {-0.4, 1e15 + 0.5, QStringLiteral("r"), 1}},
                   {0, 1, 2, 3},
                   sheet({{2, "-2", "0", 1, "r"},
                          {3, "0", "1000000000000000", 1, "r"},
                          {4, "600", "2", 1, "r"},
                          {5, "602", "4", 1, "r"}}),
                   sheet({{2, "600", "2", 1, "r"},
                          {3, "602", "4", 1, "r"},
                          {4, "-2", "0", 1, "r"},
                          {5, "0", "1000000000000000", 1, "r"}})},
        ExportCase{"groups differing in fractions show the same length",
                   {{599.8, 300, QStringLiteral("p"), 1}, {600.2, 300, QStringLiteral("p"), 2}},
                   {1},
                   sheet({{2, "600", "300", 1, "p"}, {3, "600", "300", 2, "p"}}),
                   sheet({{3, "600", "300", 2, "p"}})},
        ExportCase{"captions that read as numbers stay text",
                   {{600, 300, QStringLiteral("007"), 1}, {600, 300, QStringLiteral("1e3"), 1}},
                   {0, 1},
                   sheet({{2, "600", "300", 1, "007"}, {3, "600", "300", 1, "1e3"}}),
                   sheet({{2, "600", "300", 1, "007"}, {3, "600", "300", 1, "1e3"}})},
        ExportCase{"null caption and amount",
                   {{600, 300, std::nullopt, std::nullopt}, {600, 300, QString(), 4}},
                   {0, 1},
                   sheet({{2, "600", "300", 0, ""}, {3, "600", "300", 4, ""}}),
                   sheet({{2, "600", "300", 0, ""}, {3, "600", "300", 4, ""}})}),
    [](const ::testing::TestParamInfo<ExportCase>& info) {
        std::string name;
        for (const char* c = info.param.title; *c; ++c) {
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

TEST(ExcelExport, SelectionWalksTheRealCursorAndGroupedLeavesItAlone) {
    ExportFixture f({shelf, shelf, shelf, shelf});
    const auto isSelected = f.selection({1});
    f.spec.first();
    f.spec.next();  // on record 2
    int afterScrolls = 0;
    f.spec.onAfterScroll = [&] { ++afterScrolls; };

    exportAllRecords(f.spec, f.specGroup, *f.factory);
    (void)f.takeWorkbook();
    EXPECT_EQ(f.spec.recNo(), 2);
    EXPECT_EQ(afterScrolls, 0);

    std::vector<int> visited;
    exportSelectedRecords(
        f.spec,
        [&] {
            visited.push_back(f.spec.recNo());
            return isSelected();
        },
        *f.factory);
    (void)f.takeWorkbook();
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(f.spec.recNo(), 4) << "the cursor ends on the last record";
    EXPECT_EQ(afterScrolls, 4) << "first() and three moves";
}

TEST(ExcelExport, AFailureKeepsWhatWasWrittenAndShowsIt) {
    ExportFixture f({shelf, shelf, shelf, shelf});
    const auto isSelected = f.selection({0, 1, 2, 3});
    // A scroll reaction that fails on the third record, as a lost drawing
    // link would.
    f.spec.onAfterScroll = [&] {
        if (f.spec.recNo() == 3) {
            throw std::runtime_error("the drawing stopped answering");
        }
    };
    EXPECT_THROW(exportSelectedRecords(f.spec, isSelected, *f.factory), std::runtime_error);
    EXPECT_EQ(f.takeWorkbook(),
              sheet({{2, "600", "300", 1, "Полка"}, {3, "600", "300", 1, "Полка"}}));
}

TEST(ExcelExport, ClosedTableFailsAfterTheHeaderAndLeavesTheQueryOpen) {
    ExportFixture f({shelf});
    f.spec.close();
    EXPECT_THROW(exportAllRecords(f.spec, f.specGroup, *f.factory), dataset::DatasetError);
    EXPECT_EQ(f.takeWorkbook(), header());
    EXPECT_TRUE(f.specGroup.isActive());
    EXPECT_THROW(exportSelectedRecords(
                     f.spec, [] { return true; }, *f.factory),
                 dataset::DatasetError);
    EXPECT_EQ(f.takeWorkbook(), header());
}

TEST(ExcelExport, NoProgramForTheWorkbookNamesItsFile) {
    ExportFixture f({shelf});
    QTemporaryDir sheets;
    auto factory = spreadsheet::createXlsxFactory(
        {sheets.path(), [](const QString& path) {
             throw spreadsheet::OpenError(QStringLiteral("saved as ") + path, path);
         }});
    try {
        exportAllRecords(f.spec, f.specGroup, *factory);
        ADD_FAILURE() << "no error";
    } catch (const spreadsheet::OpenError& e) {
        EXPECT_EQ(readXlsx(e.path()).cells, sheet({{2, "600", "300", 1, "Полка"}}));
    }
    EXPECT_FALSE(f.specGroup.isActive());
}

TEST(ExcelExport, WholeLength) {
    struct Case {
        double value;
        double whole;
    };
    for (const Case& c : {Case{600.5, 600}, Case{601.5, 602}, Case{2.5, 2}, Case{3.5, 4},
                          Case{0.5, 0}, Case{-0.5, 0}, Case{-1.5, -2}, Case{599.49, 599},
                          Case{599.51, 600}, Case{-0.4, 0}, Case{0, 0}}) {
        EXPECT_EQ(wholeLength(c.value), c.whole) << c.value;
        EXPECT_FALSE(std::signbit(wholeLength(c.value)) && c.whole == 0) << c.value;
    }
}

}  // namespace
