// Edges from the drawing to the saw: a scan gives a part its type's edges,
// the Edges dialog sets a part's own, which the drawing keeps across a second
// scan and a save; the plan cuts the banded parts smaller and the cut list
// names the bands.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>

#include <map>

#include "AppHarness.h"
#include "CutPlanWindow.h"
#include "CuttingCommands.h"
#include "DBGrid.h"
#include "EdgesAnswerer.h"
#include "EdgesDialog.h"
#include "HostDrawing.h"
#include "PartStore.h"
#include "PartTypes.h"

namespace {

using apptest::HostWithDrawing;

const QString kFront = QStringLiteral("Фасад");

class EdgesSequence : public apptest::ProgramHarness {
protected:
    std::vector<Part> parts() { return PartStore(dataPath(kSpecFile)).readParts(); }
};

TEST_F(EdgesSequence, ScanEditRescanPlanAndExport) {
    HostWithDrawing host(*this, {
                                    {716, 396, 16, QStringLiteral("МДФ"), kFront},
                                    {720, 560, 18, QStringLiteral("ЛДСП")},
                                });
    NSpec->GetDataExecute();
    ASSERT_EQ(spec().recordCount(), 2);
    // The front has its type's edges, the side none; the drawing holds none.
    std::vector<Part> scanned = parts();
    ASSERT_EQ(scanned.size(), 2U);
    const QString pvc2 = QStringLiteral("PVC 2");
    EXPECT_EQ(scanned[0].edges, (PartEdges{pvc2, pvc2, pvc2, pvc2}));
    EXPECT_EQ(scanned[1].edges, PartEdges{});
    EXPECT_EQ(host.extendedText(0, QStringLiteral("edges")), QString());

    // The side gets a band on one long and one short edge.
    spec().last();
    const QString thin = QStringLiteral("PVC 0.4");
    const QString abs = QStringLiteral("ABS 1");
    {
        apptest::EdgesAnswerer answerer({thin, {}, abs, {}});
        NSpec->EdgesExecute();
        EXPECT_TRUE(answerer.offered.contains(QStringLiteral("(none)")));
        EXPECT_TRUE(answerer.offered.contains(thin));
    }
    const PartEdges sideEdges{thin, {}, abs, {}};
    EXPECT_EQ(parts()[1].edges, sideEdges);
    EXPECT_EQ(host.extendedText(1, QStringLiteral("edges")), thin);
    // Only what changed was written.
    EXPECT_EQ(host.extendedText(0, QStringLiteral("edges")), QString());

    // A second scan reads them back from the drawing.
    NSpec->GetDataExecute();
    ASSERT_EQ(spec().recordCount(), 2);
    EXPECT_EQ(parts()[1].edges, sideEdges);
    EXPECT_EQ(parts()[0].edges, (PartEdges{pvc2, pvc2, pvc2, pvc2}));

    // The plan takes both parts, with no note of unknown bands.
    NSpec->CuttingPlanExecute();
    CutPlanWindow* window = cutPlanWindow();
    ASSERT_NE(window, nullptr);
    // The sheets hold the cut sizes: the front 4 mm smaller each way, the
    // side 1 mm shorter (ABS 1 on a short edge) and 0.4 mm narrower.
    std::map<std::string, std::pair<double, double>> placed;
    for (const cutlist::BoardPlan& board : window->plan().boards) {
        for (const cutlist::Sheet& sheet : board.sheets) {
            for (const cutlist::Placement& part : sheet.parts) {
                const double length = part.turned ? part.rect.width : part.rect.length;
                const double width = part.turned ? part.rect.length : part.rect.width;
                placed[board.board.material] = {length, width};
            }
        }
    }
    ASSERT_EQ(placed.size(), 2U);
    EXPECT_NEAR(placed["МДФ"].first, 712, 1e-9);
    EXPECT_NEAR(placed["МДФ"].second, 392, 1e-9);
    EXPECT_NEAR(placed["ЛДСП"].first, 719, 1e-9);
    EXPECT_NEAR(placed["ЛДСП"].second, 559.6, 1e-9);
    EXPECT_FALSE(window->leftOutLabel->text().contains(QStringLiteral("not in the list")))
        << window->leftOutLabel->text().toStdString();

    // The cut list names the bands and the cut sizes.
    QTemporaryDir out;
    QStringList shown;
    setCutListWorkbookOptions({out.path(), [&](const QString& path) { shown << path; }});
    NSpec->CutListExecute();
    ASSERT_EQ(shown.size(), 1);
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                 "for ws in wb.worksheets:\n"
                                 "    for row in ws.iter_rows(min_row=2, values_only=True):\n"
                                 "        print(ws.title, '|'.join('' if v is None else str(v) "
                                 "for v in row))\n"),
                  shown[0]});
    ASSERT_TRUE(python.waitForFinished(120000));
    const QString sheets = QString::fromUtf8(python.readAllStandardOutput());
    EXPECT_TRUE(
        sheets.contains(QStringLiteral("ЛДСП 18 mm 720|560|1||Каркас|0|PVC 0.4||ABS 1||719|559.6")))
        << sheets.toStdString();
    EXPECT_TRUE(sheets.contains(QStringLiteral("Bands PVC 0.4|0.4|0.75|"))) << sheets.toStdString();
    EXPECT_TRUE(sheets.contains(QStringLiteral("Bands ABS 1|1|0.59|"))) << sheets.toStdString();
    setCutListWorkbookOptions({});

    // The saved drawing keeps the side's edges.
    host.document().call(QStringLiteral("Save"));
    QFile saved(host.path());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll()).remove(QLatin1Char('\r'));
    EXPECT_TRUE(text.contains(QRegularExpression(
        QStringLiteral("1001\\s*\\nedges\\s*\\n\\s*1000\\s*\\nPVC 0.4\\s*\\n\\s*1000\\s*\\n\\s*\\n"
                       "\\s*1000\\s*\\nABS 1\\s*\\n\\s*1000\\s*\\n"))))
        << text.toStdString();
}

// The workshop columns after the list's own eight: off at first, on by the
// View menu and still on after a restart; Type is the row's Tip, which the
// "Part type" assignment writes into the drawing; an unknown band is marked.
TEST_F(EdgesSequence, WorkshopColumnsShowTypeBoardAndEdges) {
    HostWithDrawing host(*this, {
                                    {716, 396, 16, QStringLiteral("МДФ"), kFront},
                                    {720, 560, 18, QStringLiteral("ЛДСП")},
                                });
    NSpec->GetDataExecute();
    ASSERT_EQ(spec().recordCount(), 2);
    EXPECT_EQ(grid()->columnCountShown(), 4);
    auto* toggle = NSpec->findChild<QAction*>(QStringLiteral("WorkshopColumns"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    ASSERT_EQ(grid()->columnCountShown(), 8);
    const auto cell = [this](int row, int column) {
        return grid()->model()->data(grid()->model()->index(row, column)).toString();
    };
    EXPECT_EQ(grid()->columnTitle(4), QStringLiteral("Type"));
    EXPECT_EQ(grid()->columnTitle(7), QStringLiteral("Edges"));
    EXPECT_EQ(QStringList({cell(0, 4), cell(0, 5), cell(0, 6), cell(0, 7)}),
              QStringList({kFront, "16", QStringLiteral("МДФ"), QStringLiteral("L1 L2 · W1 W2")}));
    EXPECT_EQ(QStringList({cell(1, 4), cell(1, 5), cell(1, 6), cell(1, 7)}),
              QStringList({QStringLiteral("Каркас"), "18", QStringLiteral("ЛДСП"), ""}));

    // A band the list lacks is kept and marked.
    const qint64 side = parts()[1].row;
    base->store().setEdges({{side, {QStringLiteral("Oak veneer"), {}, {}, {}}}});
    NSpec->GrainOffExecute();  // any command that reads the file again
    EXPECT_EQ(cell(1, 7), QStringLiteral("L1?"));

    // A double click on the Edges cell edits them.
    {
        apptest::EdgesAnswerer answerer({QString(), QString(), QStringLiteral("ABS 1"), QString()});
        grid()->scrollTo(grid()->model()->index(0, 7));
        const QRect at = grid()->visualRect(grid()->model()->index(0, 7));
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
        EXPECT_TRUE(answerer.offered.contains(QStringLiteral("PVC 2")));
    }
    EXPECT_EQ(cell(0, 7), QStringLiteral("W1"));
    const QVariantList written =
        host.entity(0)
            .callValues(QStringLiteral("GetXData"), {QStringLiteral("edges")})
            .value(1)
            .toList();
    EXPECT_EQ(written, (QVariantList{QStringLiteral("edges"), QString(), QString(),
                                     QStringLiteral("ABS 1"), QString()}));

    // The part type goes through the table into the drawing.
    spec().last();
    assignPartType(spec(), {{side, QStringLiteral("101")}}, QStringLiteral("Полка"));
    EXPECT_EQ(cell(1, 4), QStringLiteral("Полка"));
    EXPECT_EQ(host.extendedText(1, QStringLiteral("tip")), QStringLiteral("Полка"));

    // Remembered in setting.ini.
    stop();
    start();
    EXPECT_EQ(grid()->columnCountShown(), 8);
    EXPECT_TRUE(NSpec->findChild<QAction*>(QStringLiteral("WorkshopColumns"))->isChecked());
    NSpec->findChild<QAction*>(QStringLiteral("WorkshopColumns"))->trigger();
    EXPECT_EQ(grid()->columnCountShown(), 4);
}

}  // namespace
