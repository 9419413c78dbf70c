/*
 * Checks every way out of the cut plan window. Each writer from cutlist::planWriters must appear
 * in the export menu, and each file it writes is read back by a separate program that counts what
 * it finds. runReader runs such a program and returns an empty string on success or the reason it
 * failed; python and pdfPages build on it. The fixture plans the scanned parts with
 * CuttingPlanExecute and finds a writer's menu action by its object name. Further tests cover an
 * empty plan, an unwritable folder, and the estimate a priced job shows.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>
#include <map>

#include "AppHarness.h"
#include "CutPlanWindow.h"
#include "CuttingCommands.h"
#include "Estimate.h"
#include "HostDrawing.h"
#include "Packer.h"
#include "PlanWriter.h"
#include "PtxReader.h"

namespace {

using apptest::BoxAnswerer;
using apptest::HostWithDrawing;

// What an independent program says of a file, or why it could not read it:
// empty when the file is good.
QString runReader(const QString& program, const QStringList& arguments, QString* out = nullptr) {
    QProcess process;
    process.start(program, arguments);
    // Each reader gets two minutes. Standard output is handed back even when the exit code is
    // non-zero, but then the returned error text is not empty.
    if (!process.waitForFinished(120000)) {
        return program + QStringLiteral(" did not finish");
    }
    if (out) {
        *out = QString::fromUtf8(process.readAllStandardOutput());
    }
    return process.exitCode() == 0
               ? QString()
               : program + QStringLiteral(": ") + QString::fromUtf8(process.readAllStandardError());
}

QString python(const char* script, const QString& path, QString* out = nullptr) {
    return runReader(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(script), path}, out);
}

int pdfPages(const QString& path) {
    QString out;
    if (const QString error = runReader(QStringLiteral("pdfinfo"), {path}, &out);
        !error.isEmpty()) {
        ADD_FAILURE() << error.toStdString();
        return -1;
    }
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    // Gives -1 when pdfinfo fails or prints no Pages line, so any comparison of the count fails
    // instead of matching.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

class CutPlanExport : public apptest::ProgramHarness {
protected:
    void SetUp() override {
        apptest::ProgramHarness::SetUp();
        ASSERT_TRUE(mOut.isValid());
    }

    CutPlanWindow* makePlan() {
        NSpec->CuttingPlanExecute();
        return cutPlanWindow();
    }

    static QAction* exportAction(CutPlanWindow& window, const QString& writer) {
        // Menu actions are named export- plus the writer's name, e.g. export-ptx; the result is
        // null when no such action exists.
        return window.exportMenu->findChild<QAction*>(QStringLiteral("export-") + writer);
    }

    QTemporaryDir mOut;
};

// Each writer's file as its independent reader sees it: the number of parts
// or pages it finds, or a failure.
struct Reading {
    QString error;
    // Stays -1 until a reader sets it, so a reader that gives only an error never matches an
    // expected count.
    int count = -1;
};

TEST_F(CutPlanExport, TheMenuOffersEveryWriterAndEachFileIsReadBack) {
    HostWithDrawing host(*this, {{720, 560, 18, "ЛДСП"},
                                 {600, 300, 18, "ЛДСП"},
                                 {600, 300, 18, "ЛДСП"},
                                 {500, 400, 16, "МДФ, белый"}});
    NSpec->GetDataExecute();
    CutPlanWindow* window = makePlan();
    ASSERT_NE(window, nullptr);
    // Copies to place: the 720 x 560 part once, the 600 x 300 part twice and the 500 x 400 part
    // once, 4 in all.
    const int placed = 4;
    // The window's first page is the summary and the rest are sheets. The PDF therefore has
    // pageCount pages, and one SVG is written per sheet page.
    const int sheetPages = window->pageCount() - 1;

    // The menu is the list: the library's writers and the program's workbook.
    QStringList listed;
    for (const auto& writer : cutlist::planWriters()) {
        listed << writer->name();
    }
    QStringList inMenu;
    for (const QAction* action : window->exportMenu->actions()) {
        // Strips the export- prefix so the names can be compared, in order, with the writers'
        // names.
        inMenu << action->objectName().mid(QStringLiteral("export-").size());
        EXPECT_TRUE(action->text().endsWith(QStringLiteral("…"))) << action->text().toStdString();
        EXPECT_FALSE(action->toolTip().isEmpty());
    }
    EXPECT_EQ(inMenu, listed);
    for (const char* name : {"json", "pdf", "svg", "labels", "ptx", "csv", "xlsx"}) {
        EXPECT_TRUE(listed.contains(QString::fromLatin1(name))) << name;
    }
    ASSERT_NE(exportAction(*window, QStringLiteral("ptx")), nullptr);
    EXPECT_EQ(exportAction(*window, QStringLiteral("ptx"))->text(),
              QStringLiteral("Export for saw (PTX)…"));
    EXPECT_EQ(exportAction(*window, QStringLiteral("labels"))->text(),
              QStringLiteral("Print labels…"));

    const std::map<QString, std::function<Reading(const QString&)>> readers = {
        {"json",
         [](const QString& path) {
             QString out;
             const QString error = python(R"(
import json, sys
plan = json.load(open(sys.argv[1], encoding="utf-8"))
print(sum(len(s["parts"]) for s in plan["sheets"]))
)",
                                          path, &out);
             return Reading{error, out.trimmed().toInt()};
         }},
        {"pdf",
         [](const QString& path) {
             // The PDF holds the summary page plus one page per sheet, so one is taken off the
             // count.
             return Reading{{}, pdfPages(path) - 1};
         }},
        {"labels",
         [](const QString& path) {
             // One page, each copy's QR code read from it at 200 dpi.
             if (pdfPages(path) != 1) {
                 return Reading{QStringLiteral("not one page of labels")};
             }
             const QString picture = path + QStringLiteral("-page");
             if (const QString error =
                     runReader(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                                QStringLiteral("-singlefile"), path, picture});
                 !error.isEmpty()) {
                 return Reading{error};
             }
             QString out;
             const QString error = runReader(
                 QStringLiteral("zbarimg"),
                 {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                  QStringLiteral("-Sqrcode.enable"), picture + QStringLiteral(".png")},
                 &out);
             // The picture is removed so that only exported files remain when the folder is
             // counted at the end.
             QFile::remove(picture + QStringLiteral(".png"));
             const QStringList codes = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
             // Each code must read as a label, a semicolon, three numbers joined by x, another
             // semicolon, then S, a number, # and a number; anything else fails the reading.
             const QRegularExpression shape(QStringLiteral("^[^;]+;\\d+x\\d+x\\d+;S\\d+#\\d+$"));
             for (const QString& code : codes) {
                 if (!shape.match(code).hasMatch()) {
                     return Reading{QStringLiteral("a label's code reads ") + code};
                 }
             }
             return Reading{error, static_cast<int>(codes.size())};
         }},
        {"svg",
         [](const QString& path) {
             QString out;
             const QString error = python(R"(
import glob, os, sys, xml.etree.ElementTree as ET
files = sorted(glob.glob(os.path.join(sys.argv[1], "*.svg")))
for f in files:
    assert ET.parse(f).getroot().tag.endswith("svg"), f
print(len(files))
)",
                                          path, &out);
             // The svg writer fills a folder. Every .svg file in it must parse with an svg root,
             // and their number should equal the sheet pages.
             return Reading{error, out.trimmed().toInt()};
         }},
        {"ptx",
         [](const QString& path) {
             QFile file(path);
             if (!file.open(QIODevice::ReadOnly)) {
                 return Reading{file.errorString()};
             }
             const cutlist::test::PtxReading ptx =
                 cutlist::test::readPtx(file.readAll().toStdString());
             QStringList faults;
             for (const std::string& fault : ptx.faults) {
                 faults << QString::fromStdString(fault);
             }
             // Sums the copies readPtx finds cut for each part; any faults it reports become the
             // error text, one per line.
             int cut = 0;
             for (const auto& [part, copies] : ptx.cut) {
                 cut += copies;
             }
             return Reading{faults.join(QLatin1Char('\n')), cut};
         }},
        {"csv",
         [](const QString& path) {
             QString out;
             const QString error = python(R"(
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], encoding="utf-8-sig", newline="")))
qty = [k for k in rows[0] if k.lower().startswith("q")][0]
print(sum(int(r[qty]) for r in rows))
)",
                                          path, &out);
             // The quantity column is the first header starting with q in either case. Reading
             // with utf-8-sig keeps a leading byte order mark out of the first header name. The
             // quantities of all rows are summed.
             return Reading{error, out.trimmed().toInt()};
         }},
        {"xlsx",
         [](const QString& path) {
             QString out;
             const QString error = python(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(sum(int(r[2]) for ws in wb.worksheets for r in ws.iter_rows(min_row=2, values_only=True)))
)",
                                          path, &out);
             // Sums the third cell of every row below the header, on every sheet.
             return Reading{error, out.trimmed().toInt()};
         }},
    };
    const std::map<QString, int> expected = {
        {"json", placed}, {"pdf", sheetPages}, {"labels", placed}, {"svg", sheetPages},
        {"ptx", placed},  {"csv", placed},     {"xlsx", placed},
    };

    // There are seven expected writers, but svg writes a folder, so after the loop the output
    // folder should hold 6 plain files, hidden ones included.
    for (const auto& writer : cutlist::planWriters()) {
        const QString name = writer->name();
        SCOPED_TRACE(name.toStdString());
        // A writer without an extension writes into a folder, which is made first and passed as
        // the path.
        QString path = mOut.filePath(name + QLatin1Char('.') + writer->extension());
        if (writer->extension().isEmpty()) {
            path = mOut.filePath(name);
            ASSERT_TRUE(QDir().mkpath(path));
        }
        int asked = 0;
        // The chooser returns the prepared path, and counting its calls shows that the writer
        // asked exactly once.
        window->setPathChooser([&](const cutlist::PlanWriter&) {
            ++asked;
            return path;
        });
        BoxAnswerer answerer;
        exportAction(*window, name)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(asked, 1);
        // Any box here, even an information one, fails the export, and its text is printed.
        EXPECT_TRUE(answerer.seen.isEmpty())
            << (answerer.seen.isEmpty() ? "" : answerer.seen.front().text.toStdString());
        ASSERT_TRUE(QFileInfo::exists(path));
        const auto reader = readers.find(name);
        ASSERT_NE(reader, readers.end()) << "a writer without a reader in this test";
        const Reading reading = reader->second(path);
        EXPECT_TRUE(reading.error.isEmpty()) << reading.error.toStdString();
        EXPECT_EQ(reading.count, expected.at(name));
        // Saved as any file the user saves, not as the owner's private
        // temporary file it was written through.
        if (!writer->extension().isEmpty()) {
            // umask can only be read by setting it, so it is set to 0 and restored at once. With
            // the common 022 mask, a saved file should have mode 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            struct stat saved {};
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &saved), 0);
            EXPECT_EQ(saved.st_mode & 0777, 0666 & ~mask);
        }
    }
    // Nothing but the files asked for: no temporary file is left behind.
    EXPECT_EQ(QDir(mOut.path()).entryList(QDir::Files | QDir::Hidden).size(),
              static_cast<qsizetype>(expected.size() - 1));
}

TEST_F(CutPlanExport, LabelsOfAnEmptyPlanSayWhyAndAskForNoFile) {
    // Planned with no rows at all, so the plan has no boards.
    CutPlanWindow* window = makePlan();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->plan().boards.empty());
    int asked = 0;
    window->setPathChooser([&](const cutlist::PlanWriter&) {
        ++asked;
        return mOut.filePath(QStringLiteral("labels.pdf"));
    });
    BoxAnswerer answerer;
    exportAction(*window, QStringLiteral("labels"))->trigger();
    // The labels writer checks the plan before asking for a path, so the chooser is never called
    // and the folder stays empty.
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(answerer.seen.size(), 1);
    EXPECT_EQ(answerer.seen.front().text,
              QStringLiteral("The plan places no parts, so there are no labels to print."));
    EXPECT_TRUE(QDir(mOut.path()).isEmpty());
}

TEST_F(CutPlanExport, AFileThatCannotBeWrittenIsReportedWithItsPathAndNoHalfFile) {
    HostWithDrawing host(*this, {{720, 560, 18, "ЛДСП"}});
    NSpec->GetDataExecute();
    CutPlanWindow* window = makePlan();
    ASSERT_NE(window, nullptr);
    const QString missing = mOut.filePath(QStringLiteral("missing"));
    // The folder named missing is never made, so each of these five writers fails to open its
    // file. The box must be critical and must name the path with native separators.
    for (const char* name : {"json", "pdf", "labels", "ptx", "xlsx"}) {
        SCOPED_TRACE(name);
        const QString path = missing + QStringLiteral("/plan.") + QString::fromLatin1(name);
        window->setPathChooser([&](const cutlist::PlanWriter&) { return path; });
        BoxAnswerer answerer;
        exportAction(*window, QString::fromLatin1(name))->trigger();
        ASSERT_EQ(answerer.seen.size(), 1);
        EXPECT_TRUE(answerer.seen.front().text.contains(QDir::toNativeSeparators(path)))
            << answerer.seen.front().text.toStdString();
        EXPECT_EQ(answerer.seen.front().icon, QMessageBox::Critical);
    }
    EXPECT_TRUE(QDir(mOut.path()).isEmpty());
}

// The window draws what the PDF draws: the rows' finished and cut sizes and
// bands, and shows the estimate's total when prices are set.
TEST_F(CutPlanExport, AJobWithBandsAndPricesShowsItsEstimate) {
    // A job built in memory and shown in a fresh window, with no scan. It has a 1200 x 800 sheet,
    // two bands given by name, thickness and price (the second priced 0), and a price for cutting.
    cutlist::CutJob job;
    job.settings.defaultSheet = {1200, 800};
    job.settings.bands = {{"ПВХ 2", 2, 1.5}, {"ABS 0.4", 0.4, 0}};
    // Parts in the field order that cutlist takes; the side lists four edge bands, one of them
    // empty.
    job.parts = {
        {716, 556, 2, "Бок", "ЛДСП", 18, true, {"ПВХ 2", "", "ABS 0.4", "ABS 0.4"}},
        {560, 300, 1, "Полка с очень длинным названием", "ЛДСП", 18, false, {}},
    };
    job.cutPrice = 0.8;
    job.plan = *cutlist::pack(job.parts, job.settings);
    CutPlanWindow window;
    window.setJob(job, {});
    window.show();
    ASSERT_TRUE(cutlist::hasPrices(job));
    const double total = cutlist::estimate(job).total;
    EXPECT_GT(total, 0);
    EXPECT_FALSE(window.statusLabel->isHidden());
    // The total is matched as the status text shows it: two decimals in the default locale, which
    // SetUp set to C.
    EXPECT_TRUE(window.statusLabel->text().contains(QLocale().toString(total, 'f', 2)))
        << window.statusLabel->text().toStdString();

    // A furniture maker's look at the sheet and the summary.
    window.resize(1200, 900);
    window.showPage(1);
    window.zoomToFit();
    const QImage sheet = window.grab().toImage();
    EXPECT_FALSE(sheet.isNull());
    if (const QByteArray folder = qgetenv("DETALEX_SCREENSHOTS"); !folder.isEmpty()) {
        sheet.save(QString::fromLocal8Bit(folder) + QStringLiteral("/cut-plan-banded-sheet.png"));
        window.showPage(0);
        window.grab().save(QString::fromLocal8Bit(folder) +
                           QStringLiteral("/cut-plan-banded-summary.png"));
    }

    // Without prices the status line is gone.
    job.settings.bands[0].price = 0;
    job.cutPrice = 0;
    // Zeroing the only non-zero band price and the cut price leaves the job without prices, and
    // setting the job again hides the status line.
    window.setJob(job, {});
    EXPECT_TRUE(window.statusLabel->isHidden());
}

}  // namespace
