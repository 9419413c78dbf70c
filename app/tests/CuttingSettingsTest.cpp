/*
 * Checks that the cutting settings texts parse into typed settings, and that every bad field is
 * rejected with an error naming the bad text or the row it sits in. It also checks that settings
 * are read from and written to setting.ini, with defaults when the file is absent and other
 * sections kept byte for byte. Round trips are repeated under digit-grouping locales. Finally it
 * checks that the dialog shows the file's values, writes good input on Apply, and stays open with
 * one error box on bad input.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "AppHarness.h"
#include "CuttingDialog.h"
#include "CuttingSettings.h"

namespace {

using apptest::BoxAnswerer;

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// content instead of stopping the test.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// Every field here must parse cleanly: each error case starts from a fresh copy and spoils exactly
// one field, so an invalid value here would make the wrong field fail.
CuttingTexts goodTexts() {
    CuttingTexts texts;
    texts.sheet = QStringLiteral("2800x2070");
    texts.kerf = QStringLiteral("4");
    texts.trim = QStringLiteral("10");
    texts.stages = QStringLiteral("3");
    // Spaces around the separator are dropped when parsing, giving "Фасад" and "Дверь"; the types
    // list below mixes "; " and ";" to cover both.
    texts.grain = QStringLiteral("Фасад; Дверь");
    // The sheet uses an upper-case X with spaces, and still reads as 2750 by 1830.
    texts.boards = {{QStringLiteral("МДФ"), QStringLiteral("16"), QStringLiteral("2750 X 1830")}};
    texts.types = QStringLiteral("Каркас; Фасад;Полка");
    // The second band has an empty price, which parses to no price at all rather than zero.
    texts.bands = {{QStringLiteral("PVC 2"), QStringLiteral("2"), QStringLiteral("0.35")},
                   {QStringLiteral("ABS 1"), QStringLiteral("1"), QString()}};
    texts.bandAllowance = QStringLiteral("0.5");
    texts.bandOverlength = QStringLiteral("25");
    // The four edges of a part type, with the last one empty for no band on that side.
    texts.typeEdges = {
        {QStringLiteral("Фасад"),
         {QStringLiteral("PVC 2"), QStringLiteral("PVC 2"), QStringLiteral("ABS 1"), QString()}}};
    return texts;
}

TEST(CuttingTexts, GoodTextsGiveTheSettings) {
    const CuttingSettings settings = parseCuttingTexts(goodTexts());
    EXPECT_EQ(settings.sheetLength, 2800);
    EXPECT_EQ(settings.sheetWidth, 2070);
    EXPECT_EQ(settings.kerf, 4);
    EXPECT_EQ(settings.trim, 10);
    EXPECT_EQ(settings.stages, 3);
    EXPECT_EQ(settings.grainTypes, QStringList({QStringLiteral("Фасад"), QStringLiteral("Дверь")}));
    EXPECT_EQ(settings.partTypes, QStringList({QStringLiteral("Каркас"), QStringLiteral("Фасад"),
                                               QStringLiteral("Полка")}));
    ASSERT_EQ(settings.bands.size(), 2U);
    EXPECT_EQ(settings.bands[0].price, 0.35);
    EXPECT_FALSE(settings.bands[1].price.has_value());
    // Index 2 is the third edge set above; a type with no entry, such as Полка, gets a default
    // PartEdges.
    EXPECT_EQ(settings.edgesFor(QStringLiteral("Фасад"))[2], QStringLiteral("ABS 1"));
    EXPECT_EQ(settings.edgesFor(QStringLiteral("Полка")), PartEdges{});
    // packSettings carries the bands with their names and prices, the allowance and the overlength
    // into the packer's settings.
    const cutlist::Settings packing = packSettings(settings);
    ASSERT_EQ(packing.bands.size(), 2U);
    EXPECT_EQ(packing.bands[0].name, "PVC 2");
    EXPECT_EQ(packing.bands[0].price, 0.35);
    EXPECT_EQ(packing.bandAllowance, 0.5);
    EXPECT_EQ(packing.bandOverlength, 25);
    // Sheets are looked up by material and thickness together, so МДФ 16 finds the board's own
    // size.
    const BoardSheet mdf = settings.sheetFor(QStringLiteral("МДФ"), 16);
    EXPECT_EQ(mdf.length, 2750);
    EXPECT_EQ(mdf.width, 1830);
    // Another thickness of the same material takes the default sheet.
    EXPECT_EQ(settings.sheetFor(QStringLiteral("МДФ"), 18).length, 2800);
}

// Each case names what is wrong, spoils one field, and gives text the error message must contain.
// That text is either the bad value in quotes or a row label: "board 1" counts from one, and a
// duplicate board is named by material and thickness. For "sheet within its trim", a 20 mm length
// with a 10 mm trim is rejected.
TEST(CuttingTexts, EachWrongValueIsNamed) {
    struct Case {
        const char* what;
        std::function<void(CuttingTexts&)> spoil;
        const char* named;
    };
    const Case cases[] = {
        {"kerf not a number", [](CuttingTexts& t) { t.kerf = "abc"; }, "'abc'"},
        {"negative kerf", [](CuttingTexts& t) { t.kerf = "-1"; }, "'-1'"},
        {"negative trim", [](CuttingTexts& t) { t.trim = "-0.5"; }, "'-0.5'"},
        {"stages not whole", [](CuttingTexts& t) { t.stages = "2.5"; }, "'2.5'"},
        {"one stage", [](CuttingTexts& t) { t.stages = "1"; }, "'1'"},
        {"too many stages", [](CuttingTexts& t) { t.stages = "10"; }, "'10'"},
        {"sheet without width", [](CuttingTexts& t) { t.sheet = "2800"; }, "'2800'"},
        {"sheet of nothing", [](CuttingTexts& t) { t.sheet = "0x2070"; }, "'0x2070'"},
        {"sheet within its trim", [](CuttingTexts& t) { t.sheet = "20x2070"; }, "'20x2070'"},
        {"empty material", [](CuttingTexts& t) { t.boards[0].material = " "; }, "board 1"},
        {"material with the separator", [](CuttingTexts& t) { t.boards[0].material = "a;b"; },
         "'a;b'"},
        {"board thickness 0", [](CuttingTexts& t) { t.boards[0].thickness = "0"; }, "'0'"},
        {"board sheet wrong", [](CuttingTexts& t) { t.boards[0].sheet = "big"; }, "'big'"},
        {"one board twice", [](CuttingTexts& t) { t.boards.push_back(t.boards[0]); }, "МДФ 16"},
        {"band without a name", [](CuttingTexts& t) { t.bands[0].name = ""; }, "band 1"},
        {"band thickness 0", [](CuttingTexts& t) { t.bands[1].thickness = "0"; }, "ABS 1"},
        {"band price negative", [](CuttingTexts& t) { t.bands[0].price = "-1"; }, "'-1'"},
        {"one band twice", [](CuttingTexts& t) { t.bands.push_back(t.bands[1]); }, "ABS 1"},
        {"allowance negative", [](CuttingTexts& t) { t.bandAllowance = "-2"; }, "'-2'"},
        {"overlength not a number", [](CuttingTexts& t) { t.bandOverlength = "x"; }, "'x'"},
        {"default edge of no band", [](CuttingTexts& t) { t.typeEdges[0].edges[3] = "Oak"; },
         "'Oak'"},
        {"one type's edges twice", [](CuttingTexts& t) { t.typeEdges.push_back(t.typeEdges[0]); },
         "Фасад"},
    };
    // A fresh copy each time, so spoils from earlier cases never add up.
    for (const Case& c : cases) {
        CuttingTexts texts = goodTexts();
        c.spoil(texts);
        // A parse that does not throw is recorded as a failure and the loop goes on. Any exception
        // other than CuttingSettingsError leaves the test.
        try {
            (void)parseCuttingTexts(texts);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const CuttingSettingsError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::fromUtf8(c.named)))
                << c.what << ": " << error.what();
        }
    }
}

// The setting.ini that every test in this fixture reads and writes.
class CuttingSettingsFile : public apptest::ProgramHarness {
protected:
    QString settingsPath() const { return dataPath(QStringLiteral("setting.ini")); }
};

// With no file, reading gives the built-in values: a 2800x2070 sheet, kerf 4, trim 10, three
// stages, no boards, three bands and an overlength of 30.
TEST_F(CuttingSettingsFile, NoFileGivesTheDefaults) {
    const CuttingSettings settings = readCuttingSettings(settingsPath());
    EXPECT_EQ(settings.sheetLength, 2800);
    EXPECT_EQ(settings.sheetWidth, 2070);
    EXPECT_EQ(settings.kerf, 4);
    EXPECT_EQ(settings.trim, 10);
    EXPECT_EQ(settings.stages, 3);
    EXPECT_TRUE(settings.boards.empty());
    EXPECT_EQ(settings.grainTypes, QStringList{QStringLiteral("Фасад")});
    EXPECT_EQ(settings.partTypes.size(), 4);
    ASSERT_EQ(settings.bands.size(), 3U);
    EXPECT_EQ(settings.bands[0].name, QStringLiteral("PVC 0.4"));
    EXPECT_EQ(settings.bands[0].thickness, 0.4);
    EXPECT_EQ(settings.bandAllowance, 0);
    EXPECT_EQ(settings.bandOverlength, 30);
    EXPECT_EQ(settings.edgesFor(QStringLiteral("Фасад"))[0], QStringLiteral("PVC 2"));
}

// A [system] section with CRLF line ends is written first; writing the cutting texts must leave it
// unchanged at the start of the file.
TEST_F(CuttingSettingsFile, WrittenTextsReadBackAndOtherLinesStay) {
    apptest::writeFile(settingsPath(), "[system]\r\ntol=1\r\nmin=16\r\nmax=18\r\n");
    writeCuttingTexts(settingsPath(), goodTexts());
    const QByteArray written = readAll(settingsPath());
    EXPECT_TRUE(written.startsWith("[system]\r\ntol=1\r\nmin=16\r\nmax=18\r\n")) << written.data();
    const CuttingSettings settings = readCuttingSettings(settingsPath());
    EXPECT_EQ(settings.boards.size(), 1U);
    EXPECT_EQ(settings.sheetFor(QStringLiteral("МДФ"), 16).width, 1830);
    EXPECT_EQ(settings.grainTypes.size(), 2);
    EXPECT_EQ(settings.bands.size(), 2U);
    EXPECT_EQ(settings.bands[0].price, 0.35);
    EXPECT_EQ(settings.edgesFor(QStringLiteral("Фасад"))[1], QStringLiteral("PVC 2"));
    EXPECT_EQ(settings.bandOverlength, 25);

    // Fewer boards later: the count rules, a stale line is not read.
    CuttingTexts fewer = goodTexts();
    fewer.boards.clear();
    // Writing zero boards leaves the board count at zero, so a board1 line from the earlier write
    // is ignored on reading.
    writeCuttingTexts(settingsPath(), fewer);
    EXPECT_TRUE(readCuttingSettings(settingsPath()).boards.empty());
}

// A bad value read from the file must name both the value and the file's path.
TEST_F(CuttingSettingsFile, AWrongValueInTheFileIsNamedWithTheFile) {
    apptest::writeFile(settingsPath(), "[cutting]\r\nkerf=four\r\n");
    try {
        (void)readCuttingSettings(settingsPath());
        ADD_FAILURE() << "accepted";
    } catch (const CuttingSettingsError& error) {
        const QString text = QString::fromUtf8(error.what());
        EXPECT_TRUE(text.contains(QStringLiteral("'four'"))) << error.what();
        EXPECT_TRUE(text.contains(settingsPath())) << error.what();
    }
}

// Under a locale that groups digits, the defaults the program shows and what
// it writes read back as they were.
TEST_F(CuttingSettingsFile, DefaultsAndWrittenTextsReadBackUnderAGroupingLocale) {
    // English groups digits with a comma and German with a full stop. Formatting 2800 with
    // grouping would give "2,800" or "2.800", which would no longer read back as a length.
    for (const QLocale::Language language : {QLocale::English, QLocale::German}) {
        QLocale::setDefault(QLocale(language));
        SCOPED_TRACE(QLocale().name().toStdString());
        QFile::remove(settingsPath());
        const CuttingTexts defaults = readCuttingTexts(settingsPath());
        EXPECT_FALSE(defaults.sheet.contains(QLocale().groupSeparator()))
            << defaults.sheet.toStdString();
        const CuttingSettings settings = parseCuttingTexts(defaults);
        EXPECT_EQ(settings.sheetLength, 2800);
        EXPECT_EQ(settings.sheetWidth, 2070);

        writeCuttingTexts(settingsPath(), defaults);
        const CuttingSettings again = readCuttingSettings(settingsPath());
        EXPECT_EQ(again.sheetLength, 2800);
        EXPECT_EQ(again.kerf, 4);
    }
    // Restores the C locale so later tests are not run under German.
    QLocale::setDefault(QLocale::c());
}

// Builds a new dialog over the harness's main window for each test and destroys it before the
// harness's own teardown runs.
class CuttingDialogTest : public CuttingSettingsFile {
protected:
    void SetUp() override {
        CuttingSettingsFile::SetUp();
        mDialog = std::make_unique<CuttingDialog>(NSpec);
    }
    void TearDown() override {
        mDialog.reset();
        CuttingSettingsFile::TearDown();
    }
    std::unique_ptr<CuttingDialog> mDialog;
};

// The file sets only kerf and one board; the other fields show the defaults.
TEST_F(CuttingDialogTest, ShowsTheFileAndAppliesGoodValues) {
    apptest::writeFile(settingsPath(),
                       "[system]\r\ntol=0\r\n[cutting]\r\nkerf=3.2\r\nboards=1\r\n"
                       "board1=Oak;18;2500x1250\r\n");
    mDialog->show();
    EXPECT_EQ(mDialog->kerf->text(), QStringLiteral("3.2"));
    EXPECT_EQ(mDialog->sheet->text(), QStringLiteral("2800x2070"));
    EXPECT_EQ(mDialog->grain->text(), QStringLiteral("Фасад"));
    ASSERT_EQ(mDialog->boards->rowCount(), 1);
    EXPECT_EQ(mDialog->boards->item(0, 0)->text(), QStringLiteral("Oak"));

    // addBoard appends row 1 with cells that can be edited.
    mDialog->addBoard->click();
    mDialog->boards->item(1, 0)->setText(QStringLiteral("МДФ"));
    mDialog->boards->item(1, 1)->setText(QStringLiteral("16"));
    mDialog->boards->item(1, 2)->setText(QStringLiteral("2750x1830"));
    mDialog->stages->setText(QStringLiteral("2"));
    // BoxAnswerer records every message box; an empty record means Apply showed none and simply
    // closed the dialog.
    BoxAnswerer answerer;
    mDialog->apply->click();
    EXPECT_TRUE(answerer.seen.isEmpty());
    EXPECT_FALSE(mDialog->isVisible());

    const CuttingSettings settings = readCuttingSettings(settingsPath());
    EXPECT_EQ(settings.kerf, 3.2);
    EXPECT_EQ(settings.stages, 2);
    ASSERT_EQ(settings.boards.size(), 2U);
    EXPECT_EQ(settings.sheetFor(QStringLiteral("МДФ"), 16).length, 2750);
    // Applying rewrites the cutting section but keeps the [system] lines at the head of the file.
    EXPECT_TRUE(readAll(settingsPath()).startsWith("[system]\r\ntol=0\r\n"));
}

// The bad trim must bring up exactly one critical box, keep the dialog open and leave the file's
// bytes unchanged.
TEST_F(CuttingDialogTest, AWrongValueShowsAnErrorAndWritesNothing) {
    apptest::writeFile(settingsPath(), "[cutting]\r\nkerf=4\r\n");
    const QByteArray before = readAll(settingsPath());
    mDialog->show();
    mDialog->trim->setText(QStringLiteral("ten"));
    mDialog->stages->setText(QStringLiteral("7"));
    BoxAnswerer answerer;
    mDialog->apply->click();
    ASSERT_EQ(answerer.seen.size(), 1);
    EXPECT_EQ(answerer.seen[0].name, QStringLiteral("CuttingErrorBox"));
    EXPECT_EQ(answerer.seen[0].title, QStringLiteral("Error"));
    EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(answerer.seen[0].text.contains(QStringLiteral("'ten'")))
        << answerer.seen[0].text.toStdString();
    EXPECT_TRUE(mDialog->isVisible());
    EXPECT_EQ(readAll(settingsPath()), before);

    // Corrected, it is taken.
    mDialog->trim->setText(QStringLiteral("12"));
    mDialog->apply->click();
    EXPECT_FALSE(mDialog->isVisible());
    EXPECT_EQ(readCuttingSettings(settingsPath()).trim, 12);
}

}  // namespace
