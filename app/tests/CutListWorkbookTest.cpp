/*
 * Checks the cut list workbook that CutListExecute builds from scanned or typed rows, using an
 * independent Python reader to report what the saved file holds. The fixture sends the workbook to
 * a temporary folder and, instead of opening it, notes its path in mShown. Each test therefore
 * reads back exactly the file the command produced. readSheets turns each sheet into its name,
 * frozen cell and rows, and texts flattens one row for comparison.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "AppHarness.h"
#include "CuttingCommands.h"
#include "HostDrawing.h"

namespace {

using apptest::HostWithDrawing;

// Every sheet of a workbook as an independent reader (openpyxl) sees it: its
// name, its frozen cell and its rows, each cell as "TYPE:VALUE".
QJsonArray readSheets(const QString& path) {
    // Each non-empty cell becomes openpyxl's data type letter, a colon and the value. A length
    // saved as a number reads n:720, a type text reads s:Каркас, and an empty cell is null.
    static const char* script = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    rows = []
    for row in ws.iter_rows():
        rows.append([None if c.value is None else c.data_type + ":" + str(c.value) for c in row])
    out.append({"name": ws.title, "freeze": ws.freeze_panes or "", "rows": rows})
print(json.dumps(out))
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // If the reader runs past two minutes or fails, a non-fatal failure is added and an empty
    // array returned, so the caller's size assertion stops the test.
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

QStringList texts(const QJsonValue& row) {
    QStringList cells;
    for (const QJsonValue& cell : row.toArray()) {
        // An empty cell becomes an empty string, which is what the empty entries in the expected
        // rows stand for.
        cells << (cell.isNull() ? QString() : cell.toString());
    }
    return cells;
}

class CutListWorkbook : public apptest::ProgramHarness {
protected:
    void SetUp() override {
        apptest::ProgramHarness::SetUp();
        ASSERT_TRUE(mOut.isValid());
        // The second option receives each finished workbook's path; noting it here lets the test
        // find and read the file.
        setCutListWorkbookOptions({mOut.path(), [this](const QString& path) { mShown << path; }});
    }
    void TearDown() override {
        setCutListWorkbookOptions({});
        apptest::ProgramHarness::TearDown();
    }
    QTemporaryDir mOut;
    QStringList mShown;
};

TEST_F(CutListWorkbook, OneSheetPerBoardWithNumbersAndAFrozenHeader) {
    const QString front = QStringLiteral("Фасад");
    HostWithDrawing host(
        *this, {
                   {720, 560, 18, QStringLiteral("ЛДСП белый")},
                   {720, 560, 18, QStringLiteral("ЛДСП белый")},
                   {716.5, 396, 16, QStringLiteral("МДФ"), front, QStringLiteral("Дверь")},
                   {600, 300, 18, QStringLiteral("МДФ")},
               });
    NSpec->GetDataExecute();
    ASSERT_EQ(spec().recordCount(), 4);
    // An edited amount counts.
    spec().first();
    spec().edit();
    spec().fieldByName(QStringLiteral("Kol_vo")).setValue(3);
    spec().post();
    // A part typed in by hand has no board: it is listed apart.
    addParts({{300, 250.5, QStringLiteral("Полка"), 2}});

    NSpec->CutListExecute();
    ASSERT_EQ(mShown.size(), 1);
    const QJsonArray sheets = readSheets(mShown[0]);
    // Five sheets in this order: the white 18 mm board, MDF 16, MDF 18, the rows without
    // thickness, and the bands.
    ASSERT_EQ(sheets.size(), 5);
    const QStringList header{"s:Length", "s:Width", "s:Qty",        "s:Name",
                             "s:Type",   "s:Grain", "s:L1",         "s:L2",
                             "s:W1",     "s:W2",    "s:Cut length", "s:Cut width"};

    const QJsonObject white = sheets[0].toObject();
    EXPECT_EQ(white["name"].toString(), QStringLiteral("ЛДСП белый 18 mm"));
    EXPECT_EQ(white["freeze"].toString(), QStringLiteral("A2"));
    const QJsonArray whiteRows = white["rows"].toArray();
    ASSERT_EQ(whiteRows.size(), 2);
    EXPECT_EQ(texts(whiteRows[0]), header);
    // Two equal parts on one line, amounts summed.
    EXPECT_EQ(texts(whiteRows[1]), QStringList({"n:720", "n:560", "n:4", "", "s:Каркас", "n:0", "",
                                                "", "", "", "n:720", "n:560"}));

    const QJsonObject mdf16 = sheets[1].toObject();
    EXPECT_EQ(mdf16["name"].toString(), QStringLiteral("МДФ 16 mm"));
    const QJsonArray mdf16Rows = mdf16["rows"].toArray();
    ASSERT_EQ(mdf16Rows.size(), 2);
    // Rounded as the scan rounds: 716.5 to 716. A front has grain, and its
    // type's edges: 2 mm bands all round, cut 4 mm smaller each way.
    EXPECT_EQ(texts(mdf16Rows[1]),
              QStringList({"n:716", "n:396", "n:1", "s:Дверь", "s:Фасад", "n:1", "s:PVC 2",
                           "s:PVC 2", "s:PVC 2", "s:PVC 2", "n:712", "n:392"}));

    EXPECT_EQ(sheets[2].toObject()["name"].toString(), QStringLiteral("МДФ 18 mm"));

    const QJsonObject apart = sheets[3].toObject();
    EXPECT_EQ(apart["name"].toString(), QStringLiteral("Without thickness"));
    EXPECT_EQ(apart["freeze"].toString(), QStringLiteral("A2"));
    const QJsonArray apartRows = apart["rows"].toArray();
    ASSERT_EQ(apartRows.size(), 2);
    // The typed part keeps 250.5, because only the scan rounds. With no bands, its cut size equals
    // its size.
    EXPECT_EQ(texts(apartRows[1]), QStringList({"n:300", "n:250.5", "n:2", "s:Полка", "", "n:0", "",
                                                "", "", "", "n:300", "n:250.5"}));

    // The band to order: each edge plus 30 mm, in metres; no price, no cost.
    const QJsonObject bands = sheets[4].toObject();
    EXPECT_EQ(bands["name"].toString(), QStringLiteral("Bands"));
    const QJsonArray bandRows = bands["rows"].toArray();
    ASSERT_EQ(bandRows.size(), 2);
    EXPECT_EQ(texts(bandRows[0]), QStringList({"s:Band", "s:Thickness", "s:Metres", "s:Cost"}));
    // Only the door is banded: 2 x 716 + 2 x 396 = 2224 mm of edge. Adding 30 mm for each of the
    // four edges gives 2344 mm, read as 2.344 m. The door's cut size of 712 x 392 is 716 x 396
    // less two 2 mm bands each way.
    EXPECT_EQ(texts(bandRows[1]), QStringList({"s:PVC 2", "n:2", "n:2.344", ""}));
}

TEST_F(CutListWorkbook, AnEmptyTableGivesTheHeaderOnly) {
    // With no rows there are still two sheets, the without-thickness sheet and the bands sheet,
    // each holding only its header row.
    NSpec->CutListExecute();
    ASSERT_EQ(mShown.size(), 1);
    const QJsonArray sheets = readSheets(mShown[0]);
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].toObject()["name"].toString(), QStringLiteral("Without thickness"));
    const QJsonArray rows = sheets[0].toObject()["rows"].toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(texts(rows[0]).size(), 12);
    EXPECT_EQ(sheets[1].toObject()["rows"].toArray().size(), 1);
}

// A workbook that no program can show is still a finished export: its place
// is told with the information icon, for the parts list and the cut list.
TEST_F(CutListWorkbook, AWorkbookNoProgramShowsIsReportedAsSaved) {
    addParts({{600, 300, QStringLiteral("Полка"), 1}});
    // Every open attempt throws OpenError carrying the saved path, so each command's open step
    // fails after the file is written.
    const spreadsheet::Opener noProgram = [](const QString& path) {
        throw spreadsheet::OpenError(QStringLiteral("No program; saved as ") + path, path);
    };
    setSpreadsheets(spreadsheet::createXlsxFactory({mOut.path(), noProgram}));
    setCutListWorkbookOptions({mOut.path(), noProgram});
    // Each command is run through a member function pointer, with its name kept for failure
    // messages.
    const struct {
        const char* command;
        void (TNSpec::*run)();
    } commands[] = {{"all records", &TNSpec::ExcelAllExecute},
                    {"current records", &TNSpec::ExcelSelExecute},
                    {"cut list", &TNSpec::CutListExecute}};
    for (const auto& c : commands) {
        // A fresh answerer for each command, so seen holds only the boxes that one command opened.
        apptest::BoxAnswerer answerer;
        (NSpec->*c.run)();
        ASSERT_EQ(answerer.seen.size(), 1) << c.command;
        EXPECT_EQ(answerer.seen[0].name, QStringLiteral("WorkbookSavedBox")) << c.command;
        EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Information) << c.command;
        EXPECT_TRUE(answerer.seen[0].text.contains(mOut.path())) << c.command;
    }
    setSpreadsheets(nullptr);
}

}  // namespace
