#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>

#include "AppHarness.h"
#include "LangText.h"

namespace {

using apptest::ProgramHarness;

class MainWindow : public ProgramHarness {};

TEST_F(MainWindow, IsTheSmallAlwaysOnTopWindow) {
    EXPECT_EQ(NSpec->windowTitle(), QStringLiteral("Detalex"));
    EXPECT_EQ(NSpec->size(), QSize(310, 567));
    EXPECT_TRUE(NSpec->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(NSpec->ProgressBar1->height(), 16);
    EXPECT_EQ(NSpec->ProgressBar1->minimum(), 0);
    EXPECT_EQ(NSpec->ProgressBar1->maximum(), 100);
    EXPECT_EQ(NSpec->ProgressBar1->value(), 0);
    EXPECT_EQ(NSpec->Panel1->height(), 25);
    EXPECT_EQ(NSpec->StatusBar1->height(), 21);
    EXPECT_EQ(NSpec->StatusPanel0->width(), 300);
}

TEST_F(MainWindow, FirstShowFillsTheLinkStripFromTheCatalogue) {
    EXPECT_TRUE(NSpec->discon->isVisible());
    EXPECT_EQ(NSpec->discon->text(), apptest::kNotLinked);
    EXPECT_FALSE(NSpec->con->isVisible());
    EXPECT_EQ(NSpec->con->text(), QStringLiteral("Linked to "));
    EXPECT_FALSE(NSpec->Label3->isVisible());
    EXPECT_EQ(NSpec->Label3->text(), QStringLiteral("Updating"));
    // The three labels overlap, so that the visible one tells the state.
    EXPECT_EQ(NSpec->discon->pos(), QPoint(8, 4));
    EXPECT_EQ(NSpec->con->pos(), QPoint(8, 4));
    EXPECT_EQ(NSpec->Label3->pos(), QPoint(8, 4));
    EXPECT_TRUE(NSpec->discon->font().bold());
    // The totals of the empty table.
    EXPECT_EQ(statusText(), apptest::kTotalsLead + QStringLiteral(";      S= 0.00м2"));
}

TEST_F(MainWindow, GridShowsFourColumnsAndNoRowsBeforeTheFirstScan) {
    struct Column {
        const char* title;
        int width;
    };
    const Column columns[] = {{"X", 45}, {"Y", 45}, {"Caption", 116}, {"Amount", 58}};
    ASSERT_EQ(grid()->columnCountShown(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(grid()->columnTitle(i), QString::fromLatin1(columns[i].title));
        EXPECT_EQ(grid()->horizontalHeader()->sectionSize(i), columns[i].width);
    }
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    EXPECT_FALSE(spec().isActive());
    EXPECT_EQ(grid()->helpContext(), 100);
}

TEST_F(MainWindow, MenusHoldEveryItemInOrder) {
    struct MenuDef {
        const char* name;
        const char* caption;
        std::vector<std::pair<const char*, const char*>> items;
    };
    const std::vector<MenuDef> menus = {
        {"Acad1", "File", {{"N1", "Connect to AutoCad"}, {"N18", "Settings"}, {"N19", "Exit"}}},
        {"Excel1", "Excel", {{"N2", "Export all records"}, {"N3", "Export current records"}}},
        {"N4", "Select", {{"N5", "Select all"}, {"N6", "Unselect"}, {"N7", "Invert"}}},
        {"N16", "Records", {{"N17", "Delete select records"}, {"PartType", "Part type…"}}},
        {"View1", "View", {{"WorkshopColumns", "Workshop columns"}}},
        {"Cutting1",
         "Cutting",
         {{"CuttingPlan", "Cutting plan"},
          {"CutList", "Export cut list"},
          {"GrainOn", "Mark grain"},
          {"GrainOff", "Clear grain"},
          {"Edges", "Edges…"},
          {"CuttingSettings", "Cutting settings"}}},
        {"N20", "Help", {{"N22", "Help Execute"}, {"N21", "About"}}},
    };
    const QList<QAction*> bar = NSpec->menuBar()->actions();
    ASSERT_EQ(bar.size(), static_cast<qsizetype>(menus.size()));
    for (std::size_t m = 0; m < menus.size(); ++m) {
        QMenu* menu = bar[static_cast<qsizetype>(m)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), QString::fromLatin1(menus[m].name));
        // On screen the caption is the same; the "&" only underlines its access key.
        EXPECT_EQ(QString(menu->title()).remove(u'&'), QString::fromLatin1(menus[m].caption));
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(menus[m].items.size()));
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QAction* item = items[i];
            const auto& def = menus[m].items[static_cast<std::size_t>(i)];
            EXPECT_EQ(item->objectName(), QString::fromLatin1(def.first));
            EXPECT_EQ(QString(item->text()).remove(u'&'), QString::fromUtf8(def.second));
            EXPECT_TRUE(item->isEnabled());
            EXPECT_TRUE(item->shortcut().isEmpty());
        }
    }
}

TEST_F(MainWindow, MenusAreReachedFromTheKeyboard) {
    // Every menu and every item has an access key of its own within its bar or menu.
    auto expectDistinctKeys = [](const QList<QAction*>& actions, const QString& where) {
        QString keys;
        for (const QAction* action : actions) {
            const QString text = action->text();
            const qsizetype at = text.indexOf(u'&');
            ASSERT_TRUE(at >= 0 && at + 1 < text.size())
                << where.toStdString() << ": " << text.toStdString();
            const QChar key = text[at + 1].toLower();
            EXPECT_FALSE(keys.contains(key)) << where.toStdString() << ": " << text.toStdString();
            keys += key;
        }
    };
    QMenuBar* bar = NSpec->menuBar();
    expectDistinctKeys(bar->actions(), QStringLiteral("menu bar"));
    for (QAction* entry : bar->actions()) {
        expectDistinctKeys(entry->menu()->actions(), entry->text());
    }

    NSpec->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(NSpec));
    // F10 opens the first menu; Escape closes it again.
    QTest::keyClick(NSpec, Qt::Key_F10);
    QTRY_VERIFY(bar->actions().first()->menu()->isVisible());
    QTest::keyClick(bar->actions().first()->menu(), Qt::Key_Escape);
    QTest::keyClick(bar, Qt::Key_Escape);
    QTRY_VERIFY(!bar->actions().first()->menu()->isVisible());
    // Alt on its own steps into the menu bar, and the arrow opens the menu there.
    QTest::keyPress(NSpec->focusWidget(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(NSpec->focusWidget(), Qt::Key_Alt, Qt::NoModifier);
    QTRY_COMPARE(bar->activeAction(), bar->actions().first());
    QTest::keyClick(bar, Qt::Key_Escape);
}

TEST_F(MainWindow, ContextMenuHasThreeDisabledDividers) {
    const QString divider(51, QLatin1Char('-'));
    const std::vector<std::tuple<const char*, QString, bool>> items = {
        {"N9", QStringLiteral("Connect to AutoCad"), true},
        {"N8", divider, false},
        {"MenuItem1", QStringLiteral("Select all"), true},
        {"N11", QStringLiteral("Unselect"), true},
        {"N12", QStringLiteral("Invert"), true},
        {"N14", divider, false},
        {"Excel2", QStringLiteral("Export all records in Excel"), true},
        {"N13", QStringLiteral("Export current records in Excel"), true},
        {"N10", divider, false},
        {"N15", QStringLiteral("Delete select records"), true},
        {"PopupPartType", QStringLiteral("Part type…"), true},
        {"PopupEdges", QStringLiteral("Edges…"), true},
    };
    const QList<QAction*> actions = NSpec->PopupMenu1->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QAction* item = actions[static_cast<qsizetype>(i)];
        EXPECT_EQ(item->objectName(), QString::fromLatin1(std::get<0>(items[i])));
        EXPECT_EQ(item->text(), std::get<1>(items[i]));
        EXPECT_EQ(item->isEnabled(), std::get<2>(items[i]));
        EXPECT_FALSE(item->isSeparator());
    }
}

TEST_F(MainWindow, ActionListsCarryCaptionsAndHints) {
    const std::vector<std::tuple<const char*, const char*, QString, QString>> actions = {
        {"ActionList1", "GetData", QStringLiteral("GetData"),
         QStringLiteral("Получить деталировку из AutoCad")},
        {"ActionList1", "DelRec", QStringLiteral("DelRec"), QString()},
        {"ActionList2", "Select", QStringLiteral("Выделить все"), QStringLiteral("Выделить все")},
        {"ActionList2", "UnSelect", QStringLiteral("Снять выделение"),
         QStringLiteral("Снять выделение")},
        {"ActionList2", "Invert", QStringLiteral("Инвертировать"), QStringLiteral("Инвертировать")},
        {"ActionList2", "ExcelAll", QStringLiteral("Передать все в Excel"),
         QStringLiteral("Передать все в Excel")},
        {"ActionList2", "ExcelSel", QStringLiteral("Передать выделенное"),
         QStringLiteral("Передать выделенное")},
    };
    for (const auto& [list, name, caption, hint] : actions) {
        auto* owner = NSpec->findChild<QObject*>(QString::fromLatin1(list));
        ASSERT_NE(owner, nullptr) << list;
        auto* action = owner->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->text(), caption) << name;
        EXPECT_EQ(action->toolTip().isEmpty() ? QString() : action->statusTip(), hint) << name;
        EXPECT_TRUE(action->shortcut().isEmpty()) << name;
    }
}

TEST_F(MainWindow, AboutBoxHoldsItsTexts) {
    EXPECT_EQ(About->windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(About->size(), QSize(338, 328));
    EXPECT_EQ(About->findChild<QLabel*>(QStringLiteral("ProductName"))->text(),
              QStringLiteral("Detalex"));
    EXPECT_EQ(About->findChild<QLabel*>(QStringLiteral("Version"))->text(),
              QStringLiteral("Version 1.0,  may 2005"));
    const QStringList lines = About->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))
                                  ->toPlainText()
                                  .split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0],
              QStringLiteral("The program is intended to operate with objects of drawing "));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[5], QStringLiteral("   3. Support of export in Excel"));
    EXPECT_EQ(About->OKButton->size(), QSize(75, 25));
    EXPECT_TRUE(About->OKButton->isDefault());
}

TEST_F(MainWindow, AboutClosesWithOkAndEnter) {
    for (const bool byEnter : {false, true}) {
        QTimer::singleShot(0, [this, byEnter] {
            if (byEnter) {
                QTest::keyClick(About, Qt::Key_Return);
            } else {
                About->OKButton->click();
            }
        });
        NSpec->N21Click();
        EXPECT_FALSE(About->isVisible());
    }
    EXPECT_EQ(NSpec->windowTitle(), QStringLiteral("Detalex"));
}

TEST_F(MainWindow, TotalsCountRowsLeftFromAnEarlierRun) {
    addParts({{600, 300, QStringLiteral("Side"), 2}, {250, 500, QString(), 1}});
    stop();
    start();
    // The grid stays empty until the first scan opens the table.
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    // 0.485 square metres is stored as 0.48499999999999998668...
    EXPECT_EQ(statusText(), apptest::kTotalsLead + QStringLiteral("3;      S= 0.48м2"));
}

TEST(ProgramFolder, IsTheExecutablesFolderNotTheCurrentDirectory) {
    // A decoy catalogue in the current directory must not be read.
    QTemporaryDir elsewhere;
    QDir(elsewhere.path()).mkpath(QStringLiteral("System"));
    apptest::writeFile(elsewhere.path() + "/System/msg.lng", "[common]\r\nk9=decoy\r\n");
    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    setProgramFolderForTesting(QString());
    EXPECT_TRUE(programFolder().endsWith(QLatin1Char('/')));
    EXPECT_NE(QDir(programFolder()).canonicalPath(), QDir(elsewhere.path()).canonicalPath());
    EXPECT_NE(LangText(QStringLiteral("k9")), QStringLiteral("decoy"));
    QDir::setCurrent(before);
}

}  // namespace
