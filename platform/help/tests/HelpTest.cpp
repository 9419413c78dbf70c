#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include "Help.h"
#include "HelpWindow.h"
#include "Placement.h"

namespace {

const QString kShippedHelp = QStringLiteral(DETALEX_SOURCE_DIR "/app/help.hlp");

class Help : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        ASSERT_TRUE(QFile::copy(kShippedHelp, mDir.filePath(QStringLiteral("help.hlp"))));
        help::setHelpFolder(mDir.path());
        help::setHelpFile(QStringLiteral("help.hlp"));
    }
    void TearDown() override {
        if (help::window() != nullptr) {
            help::window()->hide();
        }
        help::setHelpFolder(QString());
    }
    QTemporaryDir mDir;
};

TEST_F(Help, FileNamedWithoutFolderLiesInTheHelpFolder) {
    EXPECT_EQ(help::helpFilePath(), mDir.filePath(QStringLiteral("help.hlp")));
    help::setHelpFolder(QString());
    EXPECT_EQ(help::helpFilePath(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/help.hlp"));
}

TEST_F(Help, RequestsOpenTheWindowAtTheirPlace) {
    struct Case {
        const char* name;
        std::function<void()> request;
        QString anchor;
    };
    const Case cases[] = {
        {"contents", [] { help::showContents(); }, QString()},
        {"context 5", [] { help::showContext(5); }, QStringLiteral("context-5")},
        {"context 100", [] { help::showContext(100); }, QStringLiteral("context-100")},
        {"topic Part5", [] { help::showTopic(QStringLiteral("Part5")); }, QStringLiteral("Part5")},
        {"empty topic is the contents", [] { help::showTopic(QString()); }, QString()},
    };
    QSignalSpy spy(&help::requests(), &help::HelpRequests::requested);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spy.clear();
        c.request();
        ASSERT_EQ(spy.size(), 1);
        EXPECT_EQ(spy.at(0).at(0).toString(), c.anchor);
        help::HelpWindow* window = help::window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->currentFile(), help::helpFilePath());
        EXPECT_EQ(window->currentAnchor(), c.anchor);
        // Every place but the contents lies below the first screen of the file.
        const int scrolled = window->browser()->verticalScrollBar()->value();
        if (c.anchor.isEmpty()) {
            EXPECT_EQ(scrolled, 0);
        } else {
            EXPECT_GT(scrolled, 0);
        }
    }
}

TEST_F(Help, ShippedFileExplainsTheProgram) {
    help::showContents();
    help::HelpWindow* window = help::window();
    ASSERT_NE(window, nullptr);
    for (const char* anchor : {"context-5", "context-100", "Part5", "connecting", "captions",
                               "selection", "deletion", "export", "uninstall"}) {
        EXPECT_TRUE(window->hasAnchor(QString::fromLatin1(anchor))) << anchor;
    }
    const QString text = window->browser()->toPlainText();
    for (const char* words : {"Connect to AutoCad", "Ctrl+Delete", "Export all records",
                              "Use thickness of detail", "uninstall"}) {
        EXPECT_TRUE(text.contains(QString::fromLatin1(words))) << words;
    }
}

TEST_F(Help, MissingFileIsReportedAndTheProgramGoesOn) {
    help::setHelpFolder(mDir.filePath(QStringLiteral("nowhere")));
    QSignalSpy spy(&help::requests(), &help::HelpRequests::requested);
    QString text;
    QTimer::singleShot(0, [&text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        box->accept();
    });
    help::showContext(100);
    EXPECT_EQ(spy.size(), 1);
    EXPECT_TRUE(text.contains(mDir.filePath(QStringLiteral("nowhere/help.hlp"))))
        << text.toStdString();
    EXPECT_TRUE(help::window() == nullptr || !help::window()->isVisible());
}

TEST_F(Help, UnknownTopicStaysAtTheContentsAndSaysSo) {
    QString text;
    QTimer::singleShot(0, [&text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        box->accept();
    });
    help::showTopic(QStringLiteral("NoSuchTopic"));
    EXPECT_TRUE(text.contains(QStringLiteral("NoSuchTopic"))) << text.toStdString();
    ASSERT_NE(help::window(), nullptr);
    EXPECT_EQ(help::window()->currentAnchor(), QString());
}

struct BlockWatch : QObject {
    bool blocked = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowBlocked) {
            blocked = true;
        } else if (event->type() == QEvent::WindowUnblocked) {
            blocked = false;
        }
        return false;
    }
};

// Help asked for from a modal dialog must take clicks while the dialog runs.
TEST_F(Help, WindowTakesClicksWhileAModalDialogRuns) {
    QDialog dialog;
    dialog.resize(200, 100);
    // Qt tells a window when a modal window blocks it.
    help::showContents();
    ASSERT_NE(help::window(), nullptr);
    help::window()->hide();
    BlockWatch watch;
    help::window()->installEventFilter(&watch);
    QString reached;
    bool blockedAtClick = true;
    QTimer::singleShot(0, [&] {
        help::showContents();
        help::HelpWindow* window = help::window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTextBrowser* browser = window->browser();
        const QTextCursor link = browser->document()->find(QStringLiteral("The settings dialog"));
        ASSERT_FALSE(link.isNull());
        QTextCursor inside = link;
        inside.setPosition(link.selectionStart() + 2);
        const QPoint where = browser->cursorRect(inside).center();
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, where);
        reached = window->currentAnchor();
        blockedAtClick = watch.blocked;
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(reached, QStringLiteral("context-5"));
    EXPECT_FALSE(blockedAtClick);
}

TEST(HelpPlacement, FitsAFrameIntoTheAvailableArea) {
    const QRect area(0, 30, 800, 540);  // a panel above and below
    struct Case {
        const char* what;
        QRect frame;
        QRect fitted;
    };
    const Case cases[] = {
        {"inside stays", {100, 100, 300, 200}, {100, 100, 300, 200}},
        {"below the bottom edge", {100, 450, 300, 200}, {100, 370, 300, 200}},
        {"past the right edge", {700, 100, 300, 200}, {500, 100, 300, 200}},
        {"above and left of the area", {-50, 0, 300, 200}, {0, 30, 300, 200}},
        {"taller than the area", {100, 100, 300, 700}, {100, 30, 300, 540}},
        {"larger every way", {-10, -10, 900, 900}, {0, 30, 800, 540}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(help::fitWithin(c.frame, area), c.fitted) << c.what;
    }
}

// The program's main window floats above other programs; help asked for from
// it opens in front of it and whole on the screen, also when the main window
// sits near a corner.
TEST_F(Help, WindowOpensInFrontOfTheMainWindowAndOnTheScreen) {
    if (help::window() != nullptr) {
        delete help::window();
    }
    QWidget main;
    main.setWindowFlag(Qt::WindowStaysOnTopHint);
    main.resize(310, 567);
    const QRect area = main.screen()->availableGeometry();
    main.move(area.right() - 200, area.bottom() - 300);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    const auto expectInFrontAndOnScreen = [&](const char* step) {
        help::HelpWindow* window = help::window();
        ASSERT_NE(window, nullptr) << step;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << step;
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << step;
        EXPECT_EQ(window->windowHandle()->transientParent(), main.windowHandle()) << step;
        EXPECT_TRUE(area.contains(window->frameGeometry()))
            << step << ": " << window->frameGeometry().x() << "," << window->frameGeometry().y();
    };
    help::showContext(100);
    expectInFrontAndOnScreen("first show");

    // Moved half off the screen by the user and closed: the next show brings
    // it back; a place inside the screen is kept.
    help::window()->move(area.right() - 100, area.bottom() - 100);
    help::window()->hide();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    help::showContents();
    expectInFrontAndOnScreen("after a move off the screen");
    const QPoint kept = area.topLeft() + QPoint(10, 10);
    help::window()->move(kept);
    help::window()->hide();
    help::showContents();
    EXPECT_EQ(help::window()->pos(), kept);
}

// Without a window of the program that floats, the help window does not
// float above other programs either.
TEST_F(Help, WindowFloatsOnlyWhenTheProgramDoes) {
    if (help::window() != nullptr) {
        delete help::window();
    }
    QWidget plain;
    plain.show();
    help::showContents();
    ASSERT_NE(help::window(), nullptr);
    EXPECT_FALSE(help::window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

}  // namespace
