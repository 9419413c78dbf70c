/*
 * Runs the built detalex-cut executable as a separate process in a temporary folder that each test
 * gets fresh from its fixture, feeding it CSV part lists. Each test checks the tool's exit code,
 * its standard output and error, and the files it writes. The CutTool fixture writes inputs into
 * the folder, runs the tool there so relative paths land in it, parses its JSON and lists what it
 * left behind. The outputs are also read back by outside programs (pdfinfo, pdftoppm, zbarimg,
 * pdftotext) and by the saw-file reader shared with the library tests. The exit codes tested are 0
 * when every part is placed and 3 when a plan is written but parts are left out. They also cover 2
 * for bad input or options, which write nothing, and 1 when an output file cannot be written.
 */
#include "PtxReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <set>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Runs the real detalex-cut in a fresh folder.
class CutTool : public testing::Test {
protected:
    struct Result {
        int exitCode = -1;
        QString out;
        QString err;
    };

    QString path(const QString& name) const { return mDir.filePath(name); }

    void write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        // An ASSERT in a void helper returns from the helper only, so the test goes on and fails
        // later on the missing file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    Result run(const QStringList& args) const {
        QProcess process;
        process.setWorkingDirectory(mDir.path());
        // DETALEX_CUT_PATH must be a string-literal macro because it is wrapped in QStringLiteral.
        process.start(QStringLiteral(DETALEX_CUT_PATH), args);
        // A timeout of 120 s; EXPECT rather than ASSERT lets the test still read whatever output
        // there is.
        EXPECT_TRUE(process.waitForFinished(120000));
        // A crash or other abnormal end reports -1, so it never looks like a real exit code.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    nlohmann::json readJson(const QString& name) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // parse throws on text that is not JSON, and gtest reports that as a failure of the test.
        return nlohmann::json::parse(file.readAll().toStdString());
    }

    // The page count as an independent reader sees it.
    int pdfPages(const QString& name) const {
        QProcess pdfinfo;
        pdfinfo.start(QStringLiteral("pdfinfo"), {path(name)});
        EXPECT_TRUE(pdfinfo.waitForFinished(60000));
        const QString text = QString::fromUtf8(pdfinfo.readAllStandardOutput());
        // Takes the number after "Pages:". Without a match, captured(1) is empty and toInt gives
        // 0.
        const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text);
        EXPECT_TRUE(match.hasMatch()) << text.toStdString();
        return match.captured(1).toInt();
    }

    QStringList outputs() const {
        // Leaves out . and .. so the list holds only files and folders written into the test
        // folder.
        return QDir(mDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QTemporaryDir mDir;
};

// Huge, at 3000 x 2500, is larger than the 2800 x 2070 sheet the tool uses here. The Birch row
// stops before the Grain column.
const QByteArray kKitchen =
    "Length,Width,Qty,Label,Material,Thickness,Grain\n"
    "720,560,6,Side,Oak,18,0\n"
    "564,560,3,Bottom,Oak,18,0\n"
    "716,596,3,Door,Oak,18,1\n"
    "3000,2500,1,Huge,Oak,18,0\n"
    "500,150,8,Drawer side,Birch,12\n";

TEST_F(CutTool, WritesTheJsonSvgsAndPdfOfAGoodList) {
    write("parts.csv", kKitchen);
    const Result result =
        run({"--json", "plan.json", "--svg", "svg", "--pdf", "plan.pdf", "parts.csv"});
    // The part larger than the sheet is left out: the plan of the rest is
    // written, and the exit status says that it is not the whole list.
    ASSERT_EQ(result.exitCode, 3) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("Huge"))) << result.err.toStdString();

    const nlohmann::json plan = readJson("plan.json");
    std::map<std::string, int> placed;
    std::set<std::string> boards;
    for (const auto& sheet : plan["sheets"]) {
        EXPECT_EQ(sheet["length"], 2800);
        EXPECT_EQ(sheet["width"], 2070);
        // dump() writes the thickness as JSON text, so a board reads "Oak 18".
        boards.insert(sheet["material"].get<std::string>() + " " + sheet["thickness"].dump());
        for (const auto& part : sheet["parts"]) {
            ++placed[part["label"]];
            if (part["label"] == "Door") {
                // Door has grain set, so it must keep its 716 along the sheet's length.
                EXPECT_FALSE(part["turned"]);
                EXPECT_EQ(part["length"], 716);
            }
            // No part may start within 10 of the sheet's edges when no trim is given.
            EXPECT_GE(part["x"].get<double>(), 10);
            EXPECT_GE(part["y"].get<double>(), 10);
        }
        EXPECT_FALSE(sheet["cuts"].empty());
    }
    EXPECT_EQ(placed, (std::map<std::string, int>{
                          {"Side", 6}, {"Bottom", 3}, {"Door", 3}, {"Drawer side", 8}}));
    EXPECT_EQ(boards, (std::set<std::string>{"Oak 18", "Birch 12"}));
    ASSERT_EQ(plan["unplaced"].size(), 1u);
    EXPECT_EQ(plan["unplaced"][0],
              nlohmann::json::parse(
                  R"({"label": "Huge", "length": 3000, "width": 2500, "reason": "too large"})"));

    const int svgs = static_cast<int>(QDir(path("svg")).entryList({"*.svg"}).size());
    EXPECT_EQ(svgs, static_cast<int>(plan["sheets"].size()));
    // The PDF has one page more than there are SVG drawings.
    EXPECT_EQ(pdfPages("plan.pdf"), 1 + svgs);
}

TEST_F(CutTool, IdenticalSheetsMakeOnePage) {
    // Twelve parts over the three sheets expected below come to four per sheet.
    write("quarters.csv", "Length,Width,Qty,Label\n1388,1023,12,Quarter\n");
    const Result result =
        run({"--json", "plan.json", "--svg", ".", "--pdf", "plan.pdf", "quarters.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(readJson("plan.json")["sheets"].size(), 3u);
    // The three sheets are alike, so one drawing stands for all of them and the PDF holds one page
    // for it plus one more.
    EXPECT_EQ(QDir(mDir.path()).entryList({"*.svg"}).size(), 1);
    EXPECT_EQ(pdfPages("plan.pdf"), 2);
}

TEST_F(CutTool, TakesTheSheetKerfTrimAndStages) {
    write("parts.csv", "Length,Width,Qty,Label\n500,300,4,Shelf\n");
    // --trim=0 uses the equals form while the other options pass their value as the next argument.
    const Result result = run({"--sheet", "1000x600", "--kerf", "0", "--trim=0", "--stages", "2",
                               "--json", "plan.json", "parts.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const nlohmann::json plan = readJson("plan.json");
    ASSERT_EQ(plan["sheets"].size(), 1u);
    EXPECT_EQ(plan["sheets"][0]["length"], 1000);
    EXPECT_EQ(plan["sheets"][0]["width"], 600);
    // With no kerf or trim, four 500 x 300 parts fill 1000 x 600 exactly: two along by two across.
    EXPECT_EQ(plan["sheets"][0]["parts"].size(), 4u);
}

// Two sides on a whole sheet: the parts cover a small share of it, and a
// larger one of what is left once the kept offcut is set aside.
TEST_F(CutTool, NamesBothSharesOfTheParts) {
    write("sides.csv", "Length,Width,Qty,Label\n720,560,2,Side\n");
    const Result result = run({"--json", "plan.json", "sides.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const nlohmann::json plan = readJson("plan.json");
    ASSERT_EQ(plan["boards"].size(), 1u);
    const nlohmann::json& board = plan["boards"][0];
    EXPECT_EQ(board["sheets"], 1);
    // 2 × 720 × 560 = 806400 of 2800 × 2070 = 5796000 is 0.13913, rounded to 13.91 in the JSON and
    // 13.9 in the summary.
    EXPECT_EQ(board["parts_percent"], 13.91);  // 2 x 720 x 560 of 2800 x 2070
    // Setting the kept offcut aside shrinks the area compared against, so this share must be
    // larger.
    EXPECT_GT(board["use_percent"].get<double>(), 13.91);
    EXPECT_TRUE(
        result.out.contains(QStringLiteral("1 sheet of 2800 x 2070, parts cover 13.9 %, "
                                           "use without offcut")))
        << result.out.toStdString();
}

// The bound per board and in all, and how near optimal the summary says.
TEST_F(CutTool, ReportsTheBoundWhenAsked) {
    write("parts.csv", kKitchen);
    const Result result = run({"--bound", "--quiet", "--first-cut", "length", "--threads", "2",
                               "--time-limit", "30", "--json", "plan.json", "parts.csv"});
    // The part larger than any sheet is left out of the plan and its bound.
    ASSERT_EQ(result.exitCode, 3) << result.err.toStdString();
    const nlohmann::json plan = readJson("plan.json");
    ASSERT_EQ(plan["boards"].size(), 2u);
    int sum = 0;
    for (const auto& board : plan["boards"]) {
        // Each board's bound is a sheet count that cannot exceed the sheets used and must be at
        // least both fractional bounds rounded up. The 1e-6 keeps a value such as 2.0000001 from
        // rounding up to 3.
        const int bound = board["bound"];
        sum += bound;
        EXPECT_GE(board["sheets"].get<int>(), bound);
        EXPECT_GE(bound, std::ceil(board["area_bound"].get<double>() - 1e-6));
        EXPECT_GE(bound, std::ceil(board["lp_bound"].get<double>() - 1e-6));
        EXPECT_GT(board["lp_bound"].get<double>(), 0);
    }
    // The plan's bound is the sum of the board bounds.
    EXPECT_EQ(plan["bound"], sum);
    EXPECT_EQ(plan["boards"][0]["material"], "Oak");
    // One small sheet of birch is as few as can be.
    EXPECT_TRUE(result.out.contains(QStringLiteral(": optimal"))) << result.out.toStdString();
    EXPECT_FALSE(result.err.contains(QStringLiteral("so far"))) << result.err.toStdString();
}

TEST_F(CutTool, HelpPrintsTheUsageAndTheExitCodes) {
    const Result result = run({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.startsWith(QStringLiteral("Usage: detalex-cut")))
        << result.out.toStdString();
    // Each text starts one line of the exit-code table in the usage.
    for (const char* line : {"0  every part", "1  a file", "2  bad", "3  the plan was written"}) {
        EXPECT_TRUE(result.out.contains(QLatin1String(line))) << line;
    }
}

// Bad input: exit 2, a message naming the row, and nothing written, not even
// over an older plan.
TEST_F(CutTool, RefusesBadInputAndWritesNothing) {
    const QByteArray header = "Length,Width,Qty,Label,Material,Thickness,Grain\n";
    // Each case gives a CSV, extra options, and text that the error output must contain. Rows
    // count the header as row 1, so the second data line is row 3.
    const struct {
        QByteArray csv;
        QStringList extra;
        const char* says;
    } cases[] = {
        {"Length,Width,Label\n100,100,A\n", {}, "no column Qty"},
        {header + "100,100,1,A\n100,abc,1,B\n", {}, "row 3"},
        {header + "100,-4,1,A\n", {}, "row 2"},
        {"", {}, "empty"},
        {header + "100,100,1,A\n100,100,1,\xC3\x28\n", {}, "Row 3 is not UTF-8"},
        {header + "100,100,1,A\n", {"--kerf", "-1"}, "kerf"},
        {header + "100,100,1,A\n", {"--sheet", "100"}, "--sheet"},
        {header + "100,100,1,A\n", {"--stages", "0"}, "stages"},
        {header + "100,100,1,A\n", {"--colour", "red"}, "Unknown option --colour"},
        {header + "100,100,1,A\n1e-300,560,1,Tiny\n", {}, "Length on row 3 is 1e-300 mm"},
        {header + "100,0.04,1,Thin\n", {}, "Width on row 2"},
        {header, {}, "no parts in bad"},
        {header + "100,100,0,None\n", {}, "no parts in bad"},
        {header + "100,100,1000000000,Many\n", {}, "from 0 to 1000000"},
        {header + "100,100,1,A\n", {"--first-cut", "across"}, "--first-cut"},
        {header + "100,100,1,A\n", {"--time-limit", "0"}, "--time-limit"},
        {header + "100,100,1,A\n", {"--threads", "1.5"}, "--threads"},
        {"Length,Width,Qty,Label,L1\n100,100,1,A,PVC 2\n100,100,1,B,Veneer\n",
         {"--band", "PVC 2=2"},
         "row 3 names the band \"Veneer\""},
        {"Length,Width,Qty,Label,L1\n100,100,1,A,PVC 2\n", {}, "row 2 names the band"},
        {header + "100,100,1,A\n", {"--band", "PVC"}, "--band needs NAME=THICKNESS"},
        {header + "100,100,1,A\n", {"--band-allowance", "-1"}, "--band-allowance"},
        {header + "100,100,1,A\n", {"--label-grid", "0x8"}, "--label-grid"},
        {header + "100,100,1,A\n", {"--label-size", "80x37"}, "--label-page"},
        {header + "100,100,1,A\n", {"--label-gaps", "-1x0"}, "--label-gaps"},
        {"Length,Width,Qty,Label,L1,L2\n100,3,1,Strip,PVC 2,PVC 2\n",
         {"--band", "PVC 2=2"},
         "\"Strip\""},
    };
    // Each case gets its own file name, so an earlier file cannot stand in for a later one.
    int n = 0;
    for (const auto& c : cases) {
        const QString csv = QStringLiteral("bad%1.csv").arg(++n);
        write(csv, c.csv);
        // The old plan is rewritten before each case, so the check on it afterwards shows whether
        // this run overwrote it.
        write("old.json", "older plan");
        const Result result = run(QStringList(c.extra) << "--json"
                                                       << "old.json"
                                                       << "--svg"
                                                       << "svg"
                                                       << "--pdf"
                                                       << "new.pdf" << csv);
        EXPECT_EQ(result.exitCode, 2) << c.says;
        EXPECT_TRUE(result.err.contains(QLatin1String(c.says))) << result.err.toStdString();
        QFile old(path("old.json"));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "older plan") << c.says;
        EXPECT_FALSE(QFile::exists(path("new.pdf"))) << c.says;
        // Not even the drawing folder may be created.
        EXPECT_FALSE(QFile::exists(path("svg"))) << c.says;
    }
    // A run with no part list, and one whose list does not exist, both count as bad input (2) and
    // not as a write failure (1).
    EXPECT_EQ(run({"--json", "x.json"}).exitCode, 2);
    EXPECT_EQ(run({"missing.csv"}).exitCode, 2);
}

// Every writer that cannot write says which path and leaves no file behind.
TEST_F(CutTool, SaysWhenAFileCannotBeWritten) {
    write("parts.csv", "Length,Width,Qty,Label\n500,300,4,Shelf\n");
    // A plain file named "file" makes "file/out.*" impossible to create for every writer.
    write("file", "a file where a folder should be");
    for (const char* writer : {"json", "pdf", "svg", "labels", "ptx", "csv"}) {
        const QString out = QStringLiteral("file/out.") + QLatin1String(writer);
        const Result result = run({QStringLiteral("--") + QLatin1String(writer), out, "parts.csv"});
        EXPECT_EQ(result.exitCode, 1) << writer;
        EXPECT_TRUE(result.err.contains(out)) << result.err.toStdString();
        // Checked after each writer, so a partly written or temporary file left by any one of them
        // shows up.
        EXPECT_EQ(outputs(), (QStringList{"file", "parts.csv"})) << writer;
    }
}

// The Door's label holds a comma and doubled quotes, and only Polka3 uses the PVC 0.4 band. The
// long Birch label must be shortened on its label.
const QByteArray kBanded =
    "Length,Width,Qty,Label,Material,Thickness,Grain,L1,L2,W1,W2\n"
    "716,396,2,\"Door, left \"\"A\"\"\",Oak,18,1,PVC 2,PVC 2,PVC 2,PVC 2\n"
    "564,300,3,Polka3,Oak,18,0,PVC 0.4,,,\n"
    "720,560,2,Side,Oak,18,0,,,,\n"
    "500,150,4,Drawer side,Birch,12,0,,,,\n"
    "900,300,1,Worktop upstand behind the sink and the hob,Birch,12,0,,,,\n";

// The text each label's QR code must carry: caption, finished size, sheet
// and place on the sheet, as the JSON numbers them.
std::multiset<std::string> expectedCodes(const nlohmann::json& plan) {
    std::multiset<std::string> codes;
    int sheetNumber = 0;
    for (const auto& sheet : plan["sheets"]) {
        ++sheetNumber;
        int number = 0;
        for (const auto& part : sheet["parts"]) {
            ++number;
            // Numbers come from dump(), as the JSON writes them. Sheets and parts count from 1 in
            // JSON order, so the third part on the second sheet ends ";S2#3".
            codes.insert(part["label"].get<std::string>() + ";" + part["finish_length"].dump() +
                         "x" + part["finish_width"].dump() + "x" + sheet["thickness"].dump() +
                         ";S" + std::to_string(sheetNumber) + "#" + std::to_string(number));
        }
    }
    return codes;
}

// Every writer of the list on one plan, each file read back by a reader of
// its own: the JSON parsed, the PDFs by pdfinfo, every label's QR code by
// zbarimg from a 200 dpi rendering, the saw file by a strict reader of its
// layout, the cut list as CSV.
TEST_F(CutTool, EveryWriterWritesOnePlanThatItsReaderReadsBack) {
    // Usage must name every writer and carry both phrases before any plan is made.
    const Result help = run({"--help"});
    for (const char* writer : {"--json", "--pdf", "--svg", "--labels", "--ptx", "--csv"}) {
        EXPECT_TRUE(help.out.contains(QLatin1String(writer))) << writer;
    }
    EXPECT_TRUE(help.out.contains(QStringLiteral("has not been checked")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("not a quote")));

    write("parts.csv", kBanded);
    // The price after the colon is per metre.
    const Result result =
        run({"--band", "PVC 2=2:0.9", "--band", "PVC 0.4=0.4", "--cut-price", "0.5", "--json",
             "plan.json", "--pdf", "plan.pdf", "--svg", "svg", "--labels", "labels.pdf", "--ptx",
             "plan.ptx", "--csv", "cutlist.csv", "parts.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();

    const nlohmann::json plan = readJson("plan.json");
    ASSERT_TRUE(plan.contains("bands"));
    ASSERT_TRUE(plan.contains("estimate"));
    // Doors: 2 x 2 x (716 + 30) + 2 x 2 x (396 + 30) of PVC 2 at 0.9 a metre.
    EXPECT_EQ(plan["bands"][0]["length"], 4688);
    EXPECT_NEAR(plan["estimate"]["bands"][0]["cost"].get<double>(), 4.22, 0.006);
    int copies = 0;
    for (const auto& sheet : plan["sheets"]) {
        copies += static_cast<int>(sheet["parts"].size());
        int n = 0;
        for (const auto& cut : sheet["cuts"]) {
            // Cut numbers restart at 1 on each sheet and run without gaps.
            EXPECT_EQ(cut["n"], ++n);
        }
    }
    // 2 + 3 + 2 + 4 + 1 copies in the list.
    ASSERT_EQ(copies, 12);

    const int svgs = static_cast<int>(QDir(path("svg")).entryList({"*.svg"}).size());
    EXPECT_GE(svgs, 2);
    EXPECT_EQ(pdfPages("plan.pdf"), 1 + svgs);
    EXPECT_EQ(pdfPages("labels.pdf"), 1);

    QProcess render;
    // pdftoppm names the first page label-page-1.png at 200 dpi, which is the file read next.
    render.start(QStringLiteral("pdftoppm"),
                 {"-r", "200", "-png", path("labels.pdf"), path("label-page")});
    ASSERT_TRUE(render.waitForFinished(120000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               {"--raw", "-q", "-Sdisable", "-Sqrcode.enable", path("label-page-1.png")});
    ASSERT_TRUE(zbar.waitForFinished(120000));
    std::multiset<std::string> decoded;
    for (const QString& line :
         QString::fromUtf8(zbar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        decoded.insert(line.toStdString());
    }
    // A multiset makes each code count as many times as it was found, so a missing or doubled
    // label fails.
    EXPECT_EQ(decoded, expectedCodes(plan));

    // A long caption ends in an ellipsis inside its label; its code keeps it whole.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {path("labels.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    // The caption is cut short with an ellipsis before "the hob", while the QR codes checked above
    // carried it whole.
    EXPECT_TRUE(words.contains(QStringLiteral("Worktop"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("…"))) << words.toStdString();
    EXPECT_FALSE(words.contains(QStringLiteral("the hob"))) << words.toStdString();

    QFile ptxFile(path("plan.ptx"));
    ASSERT_TRUE(ptxFile.open(QIODevice::ReadOnly));
    cutlist::test::PtxReading ptx = cutlist::test::readPtx(ptxFile.readAll().toStdString());
    EXPECT_TRUE(ptx.faults.empty()) << ptx.faults.front();
    // No part is left out here, so every part number must be cut as often as wanted.
    EXPECT_EQ(ptx.cut, ptx.wanted);
    // Part 1's code is the Door label with the CSV quoting undone.
    EXPECT_EQ(ptx.codes[1], "Door, left \"A\"");

    QFile csv(path("cutlist.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
    // One header row plus the five rows of the list.
    ASSERT_EQ(rows.size(), 6);
    // The label is quoted again as CSV. It is followed by 716 x 396 and 712 x 392, each 4 less
    // because PVC 2 sits on both sides in each direction.
    EXPECT_EQ(rows[1],
              QStringLiteral(
                  "\"Door, left \"\"A\"\"\",716,396,712,392,2,Oak,18,1,PVC 2,PVC 2,PVC 2,PVC 2"));
}

TEST_F(CutTool, LabelsOfAPlanWithoutPartsAreRefusedWithoutAFile) {
    // The only part does not fit a sheet, so the plan holds no part to label, and the writer fails
    // with 1 without creating the file.
    write("parts.csv", "Length,Width,Qty,Label\n3000,2500,1,Huge\n");
    const Result result = run({"--labels", "labels.pdf", "parts.csv"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("nothing to label")))
        << result.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("labels.pdf")));
}

}  // namespace
