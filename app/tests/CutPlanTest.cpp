/*
 * Checks the cut plan from scan to window. Parts come from a drawing host, CuttingPlanExecute
 * packs them, and the CutPlanWindow found through the harness is inspected. HostWithFile serves a
 * copy of a sample drawing on a private bus and points the program at that bus while it lives. The
 * fixture can narrow the sheet in setting.ini and uses byLabel to count placed, turned and
 * unplaced copies per label. The tests follow grain, captions and types set between scans, an old
 * table file, progress with cancelling, replanning after changes, and how the window fits.
 */
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "AppHarness.h"
#include "CutList.h"
#include "CutPlanWindow.h"
#include "CuttingCommands.h"
#include "CuttingSettings.h"
#include "Grain.h"
#include "HostDrawing.h"
#include "PartStore.h"
#include "PlanExport.h"

namespace {

using apptest::BoxAnswerer;
using apptest::Entity;
using apptest::HostWithDrawing;

const QString kFront = QStringLiteral("Фасад");
const QString kFrame = QStringLiteral("Каркас");

// The page count of a PDF as an independent reader sees it.
int pdfPages(const QString& path) {
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    // pdfinfo gets one minute. A failure is recorded and -1 returned, so the caller's comparison
    // fails too.
    if (!pdfinfo.waitForFinished(60000) || pdfinfo.exitCode() != 0) {
        ADD_FAILURE() << "pdfinfo failed on " << path.toStdString() << ": "
                      << pdfinfo.readAllStandardError().toStdString();
        return -1;
    }
    const QString out = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The drawing host serving a copy of a drawing file, on a bus of the test's own.
class HostWithFile {
public:
    // mBus is declared before mHost, so it is built first, handed to the host, and destroyed after
    // it; the folder outlives both.
    HostWithFile(apptest::ProgramHarness& program, const QString& source)
        : mProgram(program), mHost(mBus) {
        mPath = mFolder.filePath(QFileInfo(source).fileName());
        // The host works on a copy in its own folder, so the sample in the source tree is left as
        // it is. Any failed step throws, so the test stops before the program is pointed at a bus.
        if (!QFile::copy(source, mPath) || !mBus.isRunning() || !mHost.start({mPath})) {
            throw std::runtime_error("no drawing host: " + mBus.errorText().toStdString() +
                                     mHost.errorText().toStdString());
        }
        mProgram.setHostBus(mBus.connection());
    }
    ~HostWithFile() { mProgram.setHostBus(QDBusConnection::sessionBus()); }

private:
    apptest::ProgramHarness& mProgram;
    QTemporaryDir mFolder;
    testsupport::PrivateBus mBus;
    testsupport::CadHostProcess mHost;
    QString mPath;
};

class CutPlan : public apptest::ProgramHarness {
protected:
    QString tableFile() const { return dataPath(QStringLiteral("spec.db")); }

    // Sheets 1000 long and 2800 wide: a part 2500 x 900 fits only turned.
    void useNarrowSheet() {
        CuttingTexts texts = readCuttingTexts(dataPath(QStringLiteral("setting.ini")));
        // 1000x2800 gives a 1000 length and a 2800 width. Unturned, a 2500 x 900 part puts 2500
        // along the 1000 length; turned, it takes 900 of 1000 and 2500 of 2800.
        texts.sheet = QStringLiteral("1000x2800");
        writeCuttingTexts(dataPath(QStringLiteral("setting.ini")), texts);
    }

    CutPlanWindow* makePlan() {
        NSpec->CuttingPlanExecute();
        CutPlanWindow* window = cutPlanWindow();
        EXPECT_NE(window, nullptr);
        return window;
    }

    // Every placed and unplaced copy of the plan by label.
    struct Seen {
        int placed = 0;
        int turned = 0;
        int unplaced = 0;
    };
    // Counts are looked up with operator[], so a label never seen yields zero counts instead of
    // failing. Copies on every sheet of every board count as placed, and those in plan.unplaced
    // count as unplaced.
    static std::map<QString, Seen> byLabel(const cutlist::Plan& plan) {
        std::map<QString, Seen> seen;
        for (const cutlist::BoardPlan& board : plan.boards) {
            for (const cutlist::Sheet& sheet : board.sheets) {
                for (const cutlist::Placement& placement : sheet.parts) {
                    Seen& s = seen[QString::fromStdString(placement.label)];
                    ++s.placed;
                    s.turned += placement.turned ? 1 : 0;
                }
            }
        }
        for (const cutlist::Unplaced& unplaced : plan.unplaced) {
            ++seen[QString::fromStdString(unplaced.label)].unplaced;
        }
        return seen;
    }

    QTemporaryDir mOut;
};

TEST_F(CutPlan, TheScannedSampleGivesPagesThatItsPdfAndPrintAgreeWith) {
    // The filter keeps the panels and leaves the dimensions and the title out.
    apptest::writeFile(dataPath(QStringLiteral("setting.ini")),
                       "[system]\r\ntol=1\r\nmin=1\r\nmax=40\r\n");
    HostWithFile host(*this, QStringLiteral(DETALEX_SOURCE_DIR "/samples/cabinet.dxf"));
    NSpec->GetDataExecute();
    ASSERT_TRUE(linkActive());
    // Eight rows, one per panel of the sample, each checked below against its handle.
    const int rows = spec().recordCount();
    ASSERT_EQ(rows, 8);
    // Every scanned part has its board.
    const std::vector<Part> parts = PartStore(tableFile()).readParts();
    EXPECT_EQ(static_cast<int>(parts.size()), rows);
    const std::map<QString, std::pair<QString, double>> expected = {
        {"52", {"SIDES", 18}},       {"53", {"SIDES", 18}},       {"54", {"HORIZONTALS", 18}},
        {"55", {"HORIZONTALS", 18}}, {"56", {"HORIZONTALS", 18}}, {"57", {"HORIZONTALS", 18}},
        {"58", {"BACK", 4}},         {"5A", {"DOOR", 18}},
    };
    for (const Part& part : parts) {
        const auto want = expected.find(part.handle);
        ASSERT_NE(want, expected.end()) << part.handle.toStdString();
        EXPECT_EQ(part.material, want->second.first) << part.handle.toStdString();
        EXPECT_EQ(part.thickness, want->second.second) << part.handle.toStdString();
        EXPECT_FALSE(part.grain.has_value());
    }

    CutPlanWindow* window = makePlan();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    const cutlist::Plan& plan = window->plan();
    ASSERT_FALSE(plan.boards.empty());
    int placed = 0;
    // Placed and unplaced copies together must equal the sum of every row's amount in column 1, so
    // no copy is lost or doubled.
    for (const auto& [label, seen] : byLabel(plan)) {
        placed += seen.placed + seen.unplaced;
    }
    int amount = 0;
    for (int row = 0; row < rows; ++row) {
        amount += spec().displayValue(row, 1).toInt();
    }
    EXPECT_EQ(placed, amount);

    const int pages = window->pageCount();
    EXPECT_EQ(pages, cutlist::pdfPageCount(plan));
    // Paging walks every page once and stops at both ends.
    EXPECT_FALSE(window->previous->isEnabled());
    // The count starts at 1 for the page shown, and each click the enabled next button allows adds
    // one, so the loop ends on the last page.
    int walked = 1;
    while (window->next->isEnabled()) {
        window->next->click();
        ++walked;
    }
    EXPECT_EQ(walked, pages);
    EXPECT_EQ(window->currentPage(), pages - 1);
    // On the last page both numbers in the label are the page count, e.g. Page 5 of 5.
    EXPECT_EQ(window->pageLabel->text(), QStringLiteral("Page %1 of %1").arg(pages));

    const QString pdf = mOut.filePath(QStringLiteral("plan.pdf"));
    window->exportPdf(pdf);
    EXPECT_EQ(pdfPages(pdf), pages);
    // The summary page has no SVG, so there is one file per sheet page.
    const QStringList svgs = window->exportSvg(mOut.path());
    EXPECT_EQ(svgs.size(), pages - 1);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = mOut.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(printed);
    // Printing to a PDF file lets the printed page count be read the same way as the exported one.
    window->printTo(printer);
    EXPECT_EQ(pdfPages(printed), pages);

    // A picture of the first sheet, for a person to look at.
    window->showPage(1);
    window->zoomToFit();
    const QImage picture = window->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // Pictures are saved only when the screenshot folder variable is set; otherwise the grab is
    // only checked to be non-null.
    if (const QByteArray folder = qgetenv("DETALEX_SCREENSHOTS"); !folder.isEmpty()) {
        picture.save(QString::fromLocal8Bit(folder) + QStringLiteral("/cut-plan-sheet.png"));
        window->showPage(0);
        window->grab().save(QString::fromLocal8Bit(folder) +
                            QStringLiteral("/cut-plan-summary.png"));
    }
}

TEST_F(CutPlan, GrainComesFromTheMarkInTheDrawingOrElseFromThePartType) {
    // The sheet is narrow along its length, so each part fits it only turned
    // and grain decides whether it is placed.
    useNarrowSheet();
    HostWithDrawing host(*this,
                         {
                             {2500, 900, 18, "Board", kFrame, QStringLiteral("frame")},
                             {2500, 900, 18, "Board", kFront, QStringLiteral("front")},
                             {2500, 900, 18, "Board", kFront, QStringLiteral("front, mark 0")},
                             {2500, 900, 18, "Board", kFrame, QStringLiteral("frame, mark 1")},
                         });
    // Each SetXData call below pairs these codes with a key and a value: here the key grain, set
    // to 0 on entity 2 and 1 on entity 3.
    const QList<qint16> codes{1001, 1000};
    host.entity(2).call(QStringLiteral("SetXData"),
                        {QVariant::fromValue(codes), QVariantList{QStringLiteral("grain"), "0"}});
    host.entity(3).call(QStringLiteral("SetXData"),
                        {QVariant::fromValue(codes), QVariantList{QStringLiteral("grain"), "1"}});
    NSpec->GetDataExecute();
    ASSERT_EQ(spec().recordCount(), 4);

    CutPlanWindow* window = makePlan();
    ASSERT_NE(window, nullptr);
    auto seen = byLabel(window->plan());
    // The frame has no grain by type, so it may turn and is placed turned. The front has grain by
    // type and cannot fit unturned. A mark overrides the type both ways: 0 lets the front turn,
    // and 1 stops the frame from turning.
    EXPECT_EQ(seen[QStringLiteral("frame")].turned, 1);
    EXPECT_EQ(seen[QStringLiteral("front")].unplaced, 1);
    EXPECT_EQ(seen[QStringLiteral("front, mark 0")].turned, 1);
    EXPECT_EQ(seen[QStringLiteral("frame, mark 1")].unplaced, 1);

    // Types with grain are a setting: without any, only the mark counts.
    CuttingTexts texts = readCuttingTexts(dataPath(QStringLiteral("setting.ini")));
    // An empty list of grain types leaves the marks alone to decide, so the unmarked front now
    // turns.
    texts.grain.clear();
    writeCuttingTexts(dataPath(QStringLiteral("setting.ini")), texts);
    window = makePlan();
    seen = byLabel(window->plan());
    EXPECT_EQ(seen[QStringLiteral("front")].turned, 1);
    EXPECT_EQ(seen[QStringLiteral("frame, mark 1")].unplaced, 1);
}

TEST_F(CutPlan, ACaptionAndATypeGivenBetweenScansReachThePlan) {
    useNarrowSheet();
    HostWithDrawing host(*this, {{720, 560, 18, "ЛДСП"}, {2500, 900, 18, "ЛДСП"}});
    NSpec->GetDataExecute();
    ASSERT_TRUE(linkActive());

    // The user gives the big part the type of a front in the drawing, scans
    // again, and types its caption in the grid.
    const QList<qint16> codes{1001, 1000};
    // Entity 1 is the 2500 x 900 part; the key tip carries its type.
    host.entity(1).call(QStringLiteral("SetXData"),
                        {QVariant::fromValue(codes), QVariantList{QStringLiteral("tip"), kFront}});
    NSpec->GetDataExecute();
    // first then next selects the second record, the big part whose caption is typed here.
    spec().first();
    spec().next();
    spec().edit();
    spec().fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("Дверь большая"));
    spec().post();
    // Typing a caption leaves the type written in the drawing untouched.
    EXPECT_EQ(host.extendedText(1, QStringLiteral("tip")), kFront);

    NSpec->GetDataExecute();
    CutPlanWindow* window = makePlan();
    ASSERT_NE(window, nullptr);
    auto seen = byLabel(window->plan());
    // As a front, the big part has grain and stays unplaced under its caption. The small part has
    // no caption and is listed under its type.
    EXPECT_EQ(seen[QStringLiteral("Дверь большая")].unplaced, 1);
    EXPECT_EQ(seen[kFrame].placed, 1);
    ASSERT_EQ(window->plan().boards.size(), 1U);
    EXPECT_EQ(window->plan().boards[0].board.material, "ЛДСП");
    EXPECT_EQ(window->plan().boards[0].board.thickness, 18);
    EXPECT_TRUE(window->leftOutLabel->isHidden());
}

TEST_F(CutPlan, GrainMarkedFromTheMenuReachesTheDrawingTheNextScanAndThePlan) {
    useNarrowSheet();
    HostWithDrawing host(
        *this, {{2500, 900, 18, "Board"}, {2500, 900, 18, "Board"}, {2500, 900, 18, "Board"}});
    NSpec->GetDataExecute();
    ASSERT_TRUE(linkActive());
    spec().first();
    grid()->selectedRows().setCurrentRowSelected(true);
    spec().next();
    grid()->selectedRows().setCurrentRowSelected(true);
    NSpec->GrainOnExecute();
    // GrainOn writes the mark into the drawing only for the entities of the selected rows.
    EXPECT_EQ(host.extendedText(0, QStringLiteral("grain")), kGrainMarked);
    EXPECT_EQ(host.extendedText(1, QStringLiteral("grain")), kGrainMarked);
    EXPECT_EQ(host.extendedText(2, QStringLiteral("grain")), QString());

    NSpec->GetDataExecute();
    CutPlanWindow* window = makePlan();
    ASSERT_NE(window, nullptr);
    // After a rescan, the two marked parts cannot turn and stay unplaced. The third, a frame
    // without a mark, is placed turned.
    EXPECT_EQ(byLabel(window->plan())[kFrame].unplaced, 2);
    EXPECT_EQ(byLabel(window->plan())[kFrame].turned, 1);

    // With nothing selected, the current row's part alone.
    ASSERT_EQ(grid()->selectedRows().count(), 0);
    spec().first();
    NSpec->GrainOffExecute();
    // GrainOff writes the unmarked text to entity 0 and leaves entity 1 marked, so the plan then
    // leaves only one copy unplaced.
    EXPECT_EQ(host.extendedText(0, QStringLiteral("grain")), kGrainUnmarked);
    EXPECT_EQ(host.extendedText(1, QStringLiteral("grain")), kGrainMarked);
    window = makePlan();
    EXPECT_EQ(byLabel(window->plan())[kFrame].unplaced, 1);
}

TEST_F(CutPlan, ATableFileFromBeforeBoardsOpensWithItsRows) {
    // The program is stopped so the table file can be swapped before the next start opens it.
    stop();
    const QString fixture =
        QStringLiteral(DETALEX_SOURCE_DIR "/app/tests/fixtures/table-without-boards/spec.db");
    QFile::remove(tableFile());
    ASSERT_TRUE(QFile::copy(fixture, tableFile()));
    // Owner read and write, so the started program can write the copied fixture whatever mode it
    // had.
    QFile::setPermissions(tableFile(), QFile::ReadOwner | QFile::WriteOwner);
    start();
    // The totals of the first show count its rows (amounts 2 + 1 + 1).
    EXPECT_TRUE(statusText().startsWith(apptest::kTotalsLead + QStringLiteral("4;")))
        << statusText().toStdString();

    // No part has a board yet: the plan is empty and says why.
    CutPlanWindow* window = makePlan();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->plan().boards.empty());
    EXPECT_EQ(window->pageCount(), 1);
    EXPECT_TRUE(window->leftOutLabel->text().contains(QStringLiteral("3 rows without thickness")))
        << window->leftOutLabel->text().toStdString();

    // The start upgraded the file to hold its parts' details beside the
    // table; planning wrote nothing into it.
    {
        QProcess sqlite;
        // sqlite3 prints the table names, the row count of detail and the user_version, one per
        // line: detail, spec, 0 and 1.
        sqlite.start(QStringLiteral("sqlite3"),
                     {tableFile(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                  "'table' ORDER BY name; SELECT count(*) FROM "
                                                  "detail; PRAGMA user_version")});
        ASSERT_TRUE(sqlite.waitForFinished(30000));
        EXPECT_EQ(sqlite.readAllStandardOutput().trimmed(), QByteArray("detail\nspec\n0\n1"));
    }

    // The table keeps its eight fields in order.
    spec().open();
    EXPECT_EQ(spec().recordCount(), 3);
    // The upgrade keeps its details in a separate table, so spec still has eight fields, from Name
    // to Index.
    ASSERT_EQ(spec().fieldCount(), 8);
    EXPECT_EQ(spec().fieldDefs()[0].name, QStringLiteral("Name"));
    EXPECT_EQ(spec().fieldDefs()[7].name, QStringLiteral("Index"));
}

TEST_F(CutPlan, ALongPlanShowsProgressAndCanBeCancelled) {
    std::vector<cutlist::Part> parts;
    // 400 parts of 3 copies each, 1200 in all. As i cycles through 37 and 23 steps, lengths run
    // from 300 to 768 and widths from 200 to 442.
    for (int i = 0; i < 400; ++i) {
        parts.push_back({300.0 + (i % 37) * 13,
                         200.0 + (i % 23) * 11,
                         3,
                         "p" + std::to_string(i),
                         "Board",
                         18,
                         false,
                         {}});
    }
    cutlist::Settings settings;
    bool sawDialog = false;
    QTimer cancel;
    cancel.setInterval(0);
    // Each time the event loop runs, the timer looks for the progress dialog by its object name
    // and cancels it once it is visible.
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (auto* dialog = NSpec->findChild<QProgressDialog*>(QStringLiteral("CutPlanProgress"));
            dialog && dialog->isVisible()) {
            sawDialog = true;
            dialog->cancel();
        }
    });
    cancel.start();
    const auto plan = packWithProgress(parts, settings, NSpec, 0);
    EXPECT_TRUE(sawDialog);
    // A cancelled run returns an empty optional rather than a partial plan.
    EXPECT_FALSE(plan.has_value());
}

int placedParts(const cutlist::Plan& plan) {
    int placed = 0;
    for (const cutlist::BoardPlan& board : plan.boards) {
        for (const cutlist::Sheet& sheet : board.sheets) {
            placed += static_cast<int>(sheet.parts.size());
        }
    }
    return placed;
}

// A plan open over a list that changes is marked out of date and made again
// by its button when planning is not cheap.
TEST_F(CutPlan, APlanOverAChangedListIsMarkedUntilPlannedAgain) {
    HostWithDrawing host(*this, {{720, 560, 18, "ЛДСП"}, {600, 300, 18, "ЛДСП"}});
    NSpec->GetDataExecute();
    // A limit of 0 ms makes every replan count as not cheap, so a change marks the plan instead of
    // remaking it.
    NSpec->cutting().setReplanLimitMs(0);
    CutPlanWindow* window = makePlan();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->outOfDate());
    EXPECT_FALSE(window->staleBar->isVisible());
    ASSERT_EQ(placedParts(window->plan()), 2);

    // The changes run in order on the same table, so each starts from the state the one before
    // left. The delete leaves 1 part and the edit keeps that 1. The scan brings the deleted part
    // back for 2, and the mark keeps 2.
    const struct {
        const char* change;
        std::function<void()> make;
        int placedAfter;
    } changes[] = {
        {"a delete",
         [this] {
             spec().first();
             spec().deleteRecord();
         },
         1},
        {"an edit",
         [this] {
             spec().first();
             spec().edit();
             spec().fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("Бок"));
             spec().post();
         },
         1},
        {"a scan", [this] { NSpec->GetDataExecute(); }, 2},
        {"a grain mark",
         [this] {
             spec().first();
             NSpec->GrainOnExecute();
         },
         2},
    };
    for (const auto& c : changes) {
        const int before = placedParts(window->plan());
        c.make();
        QApplication::processEvents();
        EXPECT_TRUE(window->outOfDate()) << c.change;
        EXPECT_TRUE(window->staleBar->isVisible()) << c.change;
        EXPECT_EQ(window->staleLabel->text(),
                  QStringLiteral("The parts list has changed since this plan was made."));
        EXPECT_EQ(placedParts(window->plan()), before) << c.change << ": the old plan stays";

        // The button plans again over the current list and clears the mark.
        window->planAgainButton->click();
        EXPECT_FALSE(window->outOfDate()) << c.change;
        EXPECT_FALSE(window->staleBar->isVisible()) << c.change;
        EXPECT_EQ(placedParts(window->plan()), c.placedAfter) << c.change;
    }
}

TEST_F(CutPlan, ACheapPlanIsMadeAgainByItself) {
    HostWithDrawing host(*this, {{720, 560, 18, "ЛДСП"}, {600, 300, 18, "ЛДСП"}});
    NSpec->GetDataExecute();
    // Cheap whatever the machine's load.
    NSpec->cutting().setReplanLimitMs(60000);
    CutPlanWindow* window = makePlan();
    ASSERT_NE(window, nullptr);
    // Deleting a row replans at once, so one part is placed and the plan is never marked.
    spec().first();
    spec().deleteRecord();
    QApplication::processEvents();
    EXPECT_FALSE(window->outOfDate());
    EXPECT_EQ(placedParts(window->plan()), 1);
    // The rescan brings the deleted part back, and the automatic replan places both again.
    NSpec->GetDataExecute();
    QApplication::processEvents();
    EXPECT_FALSE(window->outOfDate());
    EXPECT_EQ(placedParts(window->plan()), 2);
}

// A new plan window shows its summary page as wide as the window: nothing of
// it is cut off at the right.
TEST_F(CutPlan, OpensFittedToTheWindowsWidth) {
    addParts({{720, 560, QStringLiteral("Side"), 1}});
    CutPlanWindow* window = makePlan();
    ASSERT_NE(window, nullptr);
    const auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("scroll"));
    const QWidget* page = window->findChild<QWidget*>(QStringLiteral("page"));
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(page, nullptr);
    // No sideways scrolling: the page is no wider than the viewport, and at most one vertical
    // scroll bar width plus a pixel narrower.
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(page->width(), scroll->viewport()->width());
    EXPECT_GE(page->width(),
              scroll->viewport()->width() - scroll->verticalScrollBar()->sizeHint().width() - 1);
    // The bar of an out-of-date plan takes height, not width.
    window->markOutOfDate();
    QApplication::processEvents();
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    // A count of one reads in the singular.
    EXPECT_TRUE(window->leftOutLabel->text().contains(QStringLiteral("1 row without thickness")))
        << window->leftOutLabel->text().toStdString();
}

}  // namespace
