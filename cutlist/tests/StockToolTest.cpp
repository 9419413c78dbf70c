// The real detalex-cut cutting from a stock file.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Runs the built detalex-cut binary, at the path DETALEX_CUT_PATH gives at build time, inside a
// temporary directory that each test gets new and that is removed with the fixture.
class StockTool : public testing::Test {
protected:
    struct Result {
        int exitCode = -1;
        QString err;
    };

    // Files are named inside the temporary directory, which is also the tool's working directory,
    // so the relative names passed to the tool resolve to the same files.
    QString path(const QString& name) const { return mDir.filePath(name); }

    // An ASSERT failing in this void helper returns from the helper only, not from the test that
    // called it.
    void write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Waits up to 120 s; only stderr is kept, and a run that does not exit normally, such as a
    // crash, gives exitCode -1 so it never matches an expected status.
    Result run(const QStringList& args) const {
        QProcess process;
        process.setWorkingDirectory(mDir.path());
        process.start(QStringLiteral(DETALEX_CUT_PATH), args);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir mDir;
};

// Forty 400 x 250 shelves of Board and two Oak sides; no stock file in these tests has an Oak row.
const QByteArray kParts =
    "Length,Width,Qty,Label,Material,Thickness\n"
    "400,250,40,Shelf,Board,18\n"
    "700,500,2,Oak side,Oak,18\n";

// Rows of the stock file count from 1: the two 1000 x 600 pieces are row 2, the unlimited 2800 x
// 2070 sheet is row 1.
TEST_F(StockTool, CutsOffcutsFirstAndListsTheRests) {
    write("parts.csv", kParts);
    write("stock.csv",
          "Length,Width,Qty,Material,Thickness,Price\n"
          "2800,2070,,Board,18,45.50\n"
          "1000,600,2,Board,18,\n");
    const Result result = run({"--stock", "stock.csv", "--keep", "500x400", "--json", "plan.json",
                               "--quiet", "parts.csv"});
    // The oak has no stock: the plan is written, the parts named.
    EXPECT_EQ(result.exitCode, 3) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QLatin1String("no stock of Oak 18 mm left: Oak side")))
        << result.err.toStdString();
    QFile file(path("plan.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto json = nlohmann::json::parse(file.readAll().toStdString());
    const auto& sheets = json.at("sheets");
    // Three Board sheets: both limited offcuts first, then one full sheet for the shelves they
    // cannot hold.
    ASSERT_EQ(sheets.size(), 3u);
    for (std::size_t s = 0; s < 2; ++s) {
        EXPECT_EQ(sheets[s].at("stock"), 2);
        EXPECT_EQ(sheets[s].at("length"), 1000);
        EXPECT_EQ(sheets[s].at("width"), 600);
    }
    EXPECT_EQ(sheets[2].at("stock"), 1);
    EXPECT_EQ(sheets[2].at("length"), 2800);
    ASSERT_FALSE(json.at("offcuts").empty());
    for (const auto& offcut : json.at("offcuts")) {
        // An offcut's sheet is a 1-based index into the sheets array.
        EXPECT_GE(offcut.at("sheet").get<int>(), 1);
        EXPECT_LE(offcut.at("sheet").get<std::size_t>(), sheets.size());
        const double length = offcut.at("length");
        const double width = offcut.at("width");
        // Each rest must meet --keep 500x400 in either orientation.
        EXPECT_TRUE((length >= 500 && width >= 400) || (length >= 400 && width >= 500));
        EXPECT_EQ(offcut.at("material"), "Board");
        EXPECT_EQ(offcut.at("thickness"), 18);
    }
    // One entry for each of the two Oak side copies, since quantity 2 gives two copies.
    ASSERT_EQ(json.at("unplaced").size(), 2u);
    EXPECT_EQ(json.at("unplaced")[0].at("reason"), "no stock");
}

// Each case must exit with 2, name the fault on stderr and leave no plan.json, as every input is
// checked before any output is written.
TEST_F(StockTool, RefusesABadStockFileNamingTheRowAndWritesNothing) {
    write("parts.csv", kParts);
    const struct {
        QByteArray stock;
        QStringList extra;
        const char* says;
    } cases[] = {
        {"Length,Width,Qty\n1000,600,\n1000,abc,\n", {}, "Width on row 3"},
        {"Length,Width\n1000,600\n", {}, "no column Qty"},
        {"Length,Width,Qty\n1000,600,1.5\n", {}, "Qty on row 2"},
        {"Length,Width,Qty,Price\n1000,600,,-3\n", {}, "Price on row 2"},
        {"Length,Width,Qty,Colour\n1000,600,,red\n", {}, "Unknown column \"Colour\""},
        {"Length,Width,Qty\n15,600,\n", {}, "stock row 1"},
        {"Length,Width,Qty\n", {}, "no rows of stock"},
        {"Length,Width,Qty\n1000,600,\n", {"--keep", "0x300"}, "keep size"},
        {"Length,Width,Qty\n1000,600,\n", {"--keep", "big"}, "--keep"},
    };
    // Each case writes its own numbered stock file, so no case reads a file an earlier case wrote.
    int n = 0;
    for (const auto& c : cases) {
        const QString stock = QStringLiteral("stock%1.csv").arg(++n);
        write(stock, c.stock);
        const Result result = run(QStringList(c.extra) << "--stock" << stock << "--json"
                                                       << "plan.json"
                                                       << "parts.csv");
        EXPECT_EQ(result.exitCode, 2) << c.says;
        EXPECT_TRUE(result.err.contains(QLatin1String(c.says))) << result.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("plan.json"))) << c.says;
    }
    // A stock file that cannot be opened is bad input too, with exit status 2.
    const Result missing = run({"--stock", "missing.csv", "parts.csv"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains(QLatin1String("Cannot read the stock file missing.csv")));
}

}  // namespace

namespace {

// Each offcut of a one-sheet plan is drawn apart from the waste: outlined
// and with its size written in it, as the JSON lists it.
TEST_F(StockTool, DrawsEachOffcutWithItsSize) {
    // No --stock, so the parts go on the default sheet; the sizes are such that one sheet holds
    // them all and leaves at least one rest, which the ASSERTs below require.
    write("parts.csv",
          "Length,Width,Qty,Label,Material,Thickness\n"
          "700,400,6,Side,Oak,18\n"
          "500,300,4,Shelf,Oak,18\n");
    const Result result = run({"--json", "plan.json", "--svg", "drawings", "--quiet", "parts.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    QFile json(path("plan.json"));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const auto plan = nlohmann::json::parse(json.readAll().toStdString());
    ASSERT_EQ(plan.at("sheets").size(), 1u);
    ASSERT_GE(plan.at("offcuts").size(), 1u);
    // With a directory given to --svg, the first sheet's drawing is sheet-001.svg inside it.
    QFile svg(path("drawings/sheet-001.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QString drawing = QString::fromUtf8(svg.readAll());
    for (const auto& offcut : plan.at("offcuts")) {
        // The expected text uses QString::arg's formatting of the JSON sizes and a multiplication
        // sign, so the drawing must label each offcut in exactly this form.
        const QString size = QStringLiteral("%1 × %2")
                                 .arg(offcut.at("length").get<double>())
                                 .arg(offcut.at("width").get<double>());
        EXPECT_TRUE(drawing.contains(size)) << size.toStdString();
    }
}

}  // namespace
