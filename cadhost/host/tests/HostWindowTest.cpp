/*
 * Runs the host in-process with its window and checks what a user sees and is asked. That covers
 * drawing, picking and erasing in a DrawingView, the recent-files menu, failed saves and loads,
 * save prompts on close, on quit and for a file changed on disk, error boxes on open, and fitting
 * a drawing to its view. Message boxes are modal, so a BoxAnswers must exist before the action
 * that raises one; its timer answers each box from inside the box's own event loop and keeps the
 * box's text. fileAction finds menu items by their text, and changeOverTheBus makes the edit that
 * marks a drawing modified.
 */
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>

#include "DrawnArea.h"
#include "Host.h"
#include "ui/DrawingView.h"
#include "ui/MainWindow.h"
#include "ui/RecentFiles.h"

namespace cadhost {
namespace {

// The host keeps recent files in its settings: the tests keep theirs in a
// folder of their own, removed when they end, never in the user's.
QTemporaryDir& settingsFolder() {
    // A function-local static: made on its first call and removed only when the program ends,
    // after every test.
    static QTemporaryDir folder;
    return folder;
}

// Runs when the test program starts, before any test, so no Host reads or writes the user's own
// recent files; FileMenuOffersTheLastEightDrawings checks the value to be sure it has run.
const bool kTestSettings = [] {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsFolder().path()));
    return true;
}();

QString copyInto(const QTemporaryDir& folder, const QString& source) {
    // The copy keeps the source's file name, which prompts and menus later show.
    const QString target = folder.filePath(QFileInfo(source).fileName());
    EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
    // Owner read and write, so the copy can be saved over even when the source is read-only.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// Visits every pixel row by row and counts those the predicate accepts.
int countPixels(const QImage& image, const std::function<bool(QColor)>& wanted) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += wanted(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return count;
}

bool isRed(QColor c) {
    // Strong red with little green or blue, so shades near pure red count too.
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

TEST(HostWindowTest, DrawsSelectsRecoloursAndErases) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Host host(true);
    Document* document =
        host.open(copyInto(folder, QStringLiteral(CADHOST_TEST_DATA "/small.dxf")));
    MainWindow& window = *host.window();
    window.resize(900, 700);
    window.setShown(true);
    // Grabs of the view only show the drawing once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    DrawingView* view = window.currentView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->document(), document);
    // Fits the drawing to the view, so its world points land where screenPoint says they do.
    view->zoomExtents();

    const QImage plain = view->grab().toImage();
    // The corner pixel is taken as the background; more than 100 pixels of another colour show the
    // drawing was painted.
    const QColor background = plain.pixelColor(0, 0);
    EXPECT_GT(countPixels(plain, [&](QColor c) { return c != background; }), 100);
    EXPECT_EQ(countPixels(plain, isRed), 0);

    // Colour 1 shows red once the drawing is regenerated.
    ASSERT_TRUE(document->setColor(*document->drawing().entity(QStringLiteral("31")), 1).isEmpty());
    // setColor alone does not redraw: regen rebuilds what the view shows, and the short wait lets
    // it repaint.
    document->regen();
    QTest::qWait(50);
    EXPECT_GT(countPixels(view->grab().toImage(), isRed), 50);

    // A click on the line selects it and names it in the status bar.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->screenPoint({300, 150, 9}).toPoint());
    EXPECT_EQ(view->selectedHandle(), QStringLiteral("31"));
    // The label is found by its object name; its text must hold the type, the handle 31 and the
    // words "parts" and "600".
    const auto* status = window.findChild<QLabel*>(QStringLiteral("selectionStatus"));
    ASSERT_NE(status, nullptr);
    for (const char* word : {"LINE", "31", "parts", "600"}) {
        EXPECT_TRUE(status->text().contains(QLatin1String(word))) << status->text().toStdString();
    }
    // A click on empty space selects nothing.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(view->selectedHandle().isEmpty());

    // Delete erases the selected entity.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->screenPoint({300, 150, 9}).toPoint());
    QTest::keyClick(view, Qt::Key_Delete);
    // After Delete the handle is gone from the drawing but remembered as erased, three entities
    // remain, and the document counts as changed.
    EXPECT_EQ(document->drawing().entity(QStringLiteral("31")), nullptr);
    EXPECT_TRUE(document->wasErased(QStringLiteral("31")));
    EXPECT_EQ(document->drawing().count(), 3);
    EXPECT_TRUE(document->isModified());
    QTest::qWait(50);
    // After a repaint no red is left, since the only red entity was the erased line.
    EXPECT_EQ(countPixels(view->grab().toImage(), isRed), 0);

    // The picture for the eye: a real drawing in isometric view.
    Document* sample =
        host.open(copyInto(folder, QStringLiteral(DETALEX_SOURCE_DIR "/samples/cabinet.dxf")));
    ASSERT_EQ(host.documents().active(), sample);
    window.currentView()->setPreset(ViewCamera::Preset::Isometric);
    QTest::qWait(50);
    // Saved into the build folder to be looked at; nothing compares these images.
    window.grab().save(QStringLiteral(DETALEX_BINARY_DIR "/cadhost-window.png"));

    // And a plan drawing from above.
    (void)host.open(copyInto(
        folder, QStringLiteral(DETALEX_SHARED_DIR "/fixtures/dxf/sample_AC1018_ascii.dxf")));
    window.currentView()->setPreset(ViewCamera::Preset::Top);
    QTest::qWait(50);
    window.grab().save(QStringLiteral(DETALEX_BINARY_DIR "/cadhost-window-plan.png"));
}

TEST(HostWindowTest, FileMenuOffersTheLastEightDrawings) {
    ASSERT_TRUE(kTestSettings);
    // Starts from an empty list, since the settings folder outlives each test.
    RecentFiles::clear();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Host host(true);
    MainWindow& window = *host.window();
    QStringList opened;
    // Nine copies of one drawing under new names; prepending keeps opened newest first, the order
    // the list uses.
    for (int i = 0; i < 9; ++i) {
        const QString path = folder.filePath(QStringLiteral("drawing%1.dxf").arg(i));
        ASSERT_TRUE(QFile::copy(QStringLiteral(CADHOST_TEST_DATA "/small.dxf"), path));
        (void)host.open(path);
        opened.prepend(path);
    }
    // The ninth pushed the first out; the newest comes first.
    EXPECT_EQ(RecentFiles::list(), opened.mid(0, 8));

    auto* recent = window.findChild<QMenu*>(QStringLiteral("recentFiles"));
    ASSERT_NE(recent, nullptr);
    // The menu fills itself when it is about to be shown, so the signal is emitted directly
    // instead of opening the menu.
    QMetaObject::invokeMethod(recent, "aboutToShow");
    QList<QAction*> items = recent->actions();
    ASSERT_GE(items.size(), 8);
    // An item's text is an accelerator number and the file name, &1 for the newest, drawing8.dxf.
    // Its data is the full path, so items[7] holds drawing1's.
    EXPECT_EQ(items[0]->text(), QStringLiteral("&1 drawing8.dxf"));
    EXPECT_EQ(items[7]->data().toString(), opened[7]);

    // Choosing one brings it forward (it is open already) and puts it first.
    items[3]->trigger();
    EXPECT_EQ(RecentFiles::list().value(0), opened[3]);
    EXPECT_EQ(RecentFiles::list().size(), 8);
    EXPECT_EQ(host.documents().active()->path(), opened[3]);

    // A drawing saved under a new name is remembered by it.
    const QString renamed = folder.filePath(QStringLiteral("renamed.dxf"));
    host.documents().active()->saveAs(renamed);
    EXPECT_EQ(RecentFiles::list().value(0), renamed);
    // Cleared so this list does not reach later tests through the shared settings folder.
    RecentFiles::clear();
}

TEST(HostDocumentTest, AFailedSaveKeepsTheDrawingOpenAndModified) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A plain file used as a folder name: no path under it can be created.
    QFile blocker(folder.filePath(QStringLiteral("plainfile")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Host host(false);
    const QString path = copyInto(folder, QStringLiteral(CADHOST_TEST_DATA "/small.dxf"));
    Document* document = host.open(path);
    // The change marks the document modified, which a failed save must leave as it is.
    ASSERT_TRUE(document->setColor(*document->drawing().entity(QStringLiteral("34")), 1).isEmpty());
    // Two targets that cannot be written: one whose parent is a file and one whose parent does not
    // exist.
    for (const QString& target : {folder.filePath(QStringLiteral("plainfile/x.dxf")),
                                  folder.filePath(QStringLiteral("missing/x.dxf"))}) {
        EXPECT_THROW(document->saveAs(target), cad::SaveError) << target.toStdString();
        EXPECT_TRUE(document->isModified());
        EXPECT_EQ(document->path(), path);
        EXPECT_EQ(host.documents().active(), document);
    }
}

TEST(HostDocumentTest, AnUnreadableDrawingLeavesNoDocument) {
    QTemporaryDir folder;
    const QString broken = folder.filePath(QStringLiteral("broken.dxf"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The x of the LINE's start point (group 10) is no number, so reading stops inside the
    // ENTITIES section.
    file.write("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\nnot a number\n");
    file.close();
    Host host(false);
    // The LoadError must name the file and a line above zero, and the host keeps no half-made
    // document.
    try {
        (void)host.open(broken);
        FAIL() << "a broken drawing was opened";
    } catch (const cad::LoadError& e) {
        EXPECT_EQ(e.file(), broken);
        EXPECT_GT(e.line(), 0);
    }
    EXPECT_TRUE(host.documents().isEmpty());
    EXPECT_EQ(host.documents().active(), nullptr);
}

// Answers the message boxes the window shows, in order: each answer names a
// standard button or the text of one of the box's own buttons. Every box's
// text is kept for the test to read.
class BoxAnswers : public QObject {
public:
    // One expected answer: a standard button, or with NoButton the text of one of the box's
    // buttons, matched with '&' removed. When a text matches it wins over the standard button,
    // because it is checked after.
    struct Answer {
        QMessageBox::StandardButton standard = QMessageBox::NoButton;
        QString text;
    };

    // Polls every 10 ms: a modal box runs its own event loop, in which this timer still fires, so
    // the box is answered while the code that raised it waits.
    BoxAnswers(std::initializer_list<Answer> answers) : mAnswers(answers) {
        connect(&mTimer, &QTimer::timeout, this, [this] { answer(); });
        mTimer.start(10);
    }
    [[nodiscard]] const QStringList& texts() const { return mTexts; }

private:
    void answer() {
        // Only a visible message box is answered; any other modal widget, or none, is left for the
        // next tick.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return;
        }
        // Every box's text is kept, expected or not, so tests can count the boxes shown.
        mTexts.append(box->text());
        QAbstractButton* button = nullptr;
        if (!mAnswers.empty()) {
            const Answer next = mAnswers.front();
            mAnswers.pop_front();
            button = next.standard != QMessageBox::NoButton ? box->button(next.standard) : nullptr;
            for (QAbstractButton* b : box->buttons()) {
                if (!next.text.isEmpty() && b->text().remove(u'&') == next.text) {
                    button = b;
                }
            }
        }
        // A box the test did not expect is cancelled (or closed), never left open.
        if (!button) {
            // Cancel if the box has it, else Ok; a box with neither is rejected.
            button = box->button(QMessageBox::Cancel) ? box->button(QMessageBox::Cancel)
                                                      : box->button(QMessageBox::Ok);
        }
        if (button) {
            button->click();
        } else {
            box->reject();
        }
    }

    // Answers are used front first, one for each box seen.
    std::deque<Answer> mAnswers;
    QStringList mTexts;
    QTimer mTimer;
};

// Reads a whole file; a failed open counts as a test failure and yields empty bytes.
QByteArray readAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Searches every menu in the menu bar, not only File, for an item whose text without '&' matches;
// returns null when none does.
QAction* fileAction(MainWindow& window, const QString& text) {
    for (QAction* menu : window.menuBar()->actions()) {
        if (!menu->menu()) {
            continue;
        }
        for (QAction* action : menu->menu()->actions()) {
            if (action->text().remove(u'&') == text) {
                return action;
            }
        }
    }
    return nullptr;
}

// The edit a client makes over the bus, as the automation server makes it.
void changeOverTheBus(Document& document) {
    cad::Entity* line = document.drawing().entity(QStringLiteral("31"));
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(
        document.setXData(*line, {1001, 1000}, {QStringLiteral("name"), QStringLiteral("door")})
            .isEmpty());
}

// answer is the button the save prompt gets; stillOpen and fileSaved are what must follow from it.
struct CloseCase {
    QMessageBox::StandardButton answer;
    bool stillOpen;
    bool fileSaved;
};

TEST(HostWindowPromptTest, ClosingAChangedDrawingAsksWhetherToSaveIt) {
    for (const CloseCase& c : {CloseCase{QMessageBox::Cancel, true, false},
                               CloseCase{QMessageBox::Discard, false, false},
                               CloseCase{QMessageBox::Save, false, true}}) {
        // Each case gets its own folder, copy and host, so no case sees another's changes.
        QTemporaryDir folder;
        const QString path = copyInto(folder, QStringLiteral(CADHOST_TEST_DATA "/small.dxf"));
        const QByteArray before = readAll(path);
        Host host(true);
        Document* document = host.open(path);
        changeOverTheBus(*document);
        // Made before the close, because the close waits in the prompt until the box is answered.
        BoxAnswers answers({{c.answer, {}}});
        // Closing the active subwindow asks about its changed drawing.
        host.window()->findChild<QMdiArea*>()->activeSubWindow()->close();
        QTest::qWait(20);

        ASSERT_EQ(answers.texts().size(), 1) << c.answer;
        EXPECT_TRUE(answers.texts()[0].contains(QStringLiteral("small.dxf")));
        EXPECT_EQ(host.documents().isEmpty(), !c.stillOpen) << c.answer;
        // The bytes on disk change only when the answer was Save.
        EXPECT_EQ(readAll(path) != before, c.fileSaved) << c.answer;
        if (c.stillOpen) {
            EXPECT_TRUE(document->isModified());
        }
    }
}

TEST(HostWindowPromptTest, QuittingTheWindowAsksForEachChangedDrawingOnly) {
    QTemporaryDir folder;
    // Two drawings with the same file name in different folders; only the first is changed, so
    // only it may raise a box.
    const QString changed = copyInto(folder, QStringLiteral(CADHOST_TEST_DATA "/small.dxf"));
    QDir().mkdir(folder.filePath(QStringLiteral("other")));
    const QString unchanged = folder.filePath(QStringLiteral("other/small.dxf"));
    ASSERT_TRUE(QFile::copy(changed, unchanged));
    const QByteArray before = readAll(changed);
    Host host(true);
    Document* document = host.open(changed);
    (void)host.open(unchanged);
    changeOverTheBus(*document);
    {
        // Cancel stops the quit: both drawings stay open and the changed file is untouched.
        BoxAnswers answers({{QMessageBox::Cancel, {}}});
        fileAction(*host.window(), QStringLiteral("Quit"))->trigger();
        QTest::qWait(20);
        EXPECT_EQ(answers.texts().size(), 1);
        EXPECT_EQ(host.documents().all().size(), 2u);
        EXPECT_TRUE(readAll(changed) == before);
    }
    {
        BoxAnswers answers({{QMessageBox::Save, {}}});
        fileAction(*host.window(), QStringLiteral("Quit"))->trigger();
        // The host ends the program's event loop, as it would in the program.
        QTimer guard;
        guard.setSingleShot(true);
        // A guard: if the host never ends the loop, exec returns 1 after 10 seconds and the test
        // fails instead of hanging.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(10000);
        // exec returns 0 only when the host ends the loop itself, after saving and closing every
        // drawing.
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_EQ(answers.texts().size(), 1);
        EXPECT_TRUE(host.documents().isEmpty());
        EXPECT_TRUE(readAll(changed).contains("door"));
    }
}

struct ChangedOnDiskCase {
    QString answer;
    QByteArray fileHas;  // a mark of whose version the file holds afterwards
    bool stillModified;
};

TEST(HostWindowPromptTest, SavingOverAnotherProgramsVersionAsksOverwriteOrReload) {
    // Answers are matched by button text, since Overwrite and Reload are buttons of the box's own.
    for (const ChangedOnDiskCase& c :
         {ChangedOnDiskCase{QStringLiteral("Overwrite"), "door", false},
          ChangedOnDiskCase{QStringLiteral("Reload"), "theirs", false},
          ChangedOnDiskCase{QStringLiteral("Cancel"), "theirs", true}}) {
        QTemporaryDir folder;
        const QString path = copyInto(folder, QStringLiteral(CADHOST_TEST_DATA "/small.dxf"));
        Host host(true);
        Document* document = host.open(path);
        changeOverTheBus(*document);
        {
            // Another program appends a comment group, so the file on disk no longer matches what
            // was loaded.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("999\ntheirs\n");
        }
        BoxAnswers answers({{QMessageBox::NoButton, c.answer}});
        fileAction(*host.window(), QStringLiteral("Save"))->trigger();
        QTest::qWait(20);

        ASSERT_EQ(answers.texts().size(), 1) << c.answer.toStdString();
        EXPECT_TRUE(answers.texts()[0].contains(QStringLiteral("changed on disk")));
        const QByteArray now = readAll(path);
        // Overwrite writes this host's version holding "door"; Reload and Cancel leave the other
        // program's version holding "theirs". Only Cancel leaves the drawing modified.
        EXPECT_TRUE(now.contains(c.fileHas)) << c.answer.toStdString();
        EXPECT_EQ(document->isModified(), c.stillModified) << c.answer.toStdString();
        if (c.answer == QStringLiteral("Reload")) {
            // The drawing shows the file's version: the change made here is gone.
            EXPECT_TRUE(document->drawing()
                            .entity(QStringLiteral("31"))
                            ->xdata(QStringLiteral("name"))
                            .empty());
        }
    }
}

TEST(HostWindowPromptTest, OpeningWhatIsNoDrawingShowsWhyInABox) {
    QTemporaryDir folder;
    const QString dir = folder.filePath(QStringLiteral("d.dxf"));
    QDir().mkdir(dir);
    const QString noise = folder.filePath(QStringLiteral("noise.dxf"));
    {
        QFile file(noise);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A 3-byte start and 500 bytes of \xee with no newline: one overlong line read as a group
        // code.
        file.write(QByteArray("\x9f\x02\x1b") + QByteArray(500, '\xee'));
    }
    struct Case {
        QString path;
        QString says;
    };
    Host host(true);
    for (const Case& c : {Case{dir, QStringLiteral("folder")},
                          Case{noise, QStringLiteral("\\x9f\\x02\\x1b\\xee")}}) {
        BoxAnswers answers({{QMessageBox::Ok, {}}});
        // Opens the file and reports a failure in a box instead of throwing.
        host.window()->openWithMessage(c.path);
        ASSERT_EQ(answers.texts().size(), 1) << c.path.toStdString();
        const QString text = answers.texts()[0];
        EXPECT_TRUE(text.contains(c.path) && text.contains(c.says)) << text.toStdString();
        // Under 300 characters beyond the path, so the 500 bytes are cut.
        EXPECT_LT(text.size(), c.path.size() + 300) << text.toStdString();
        EXPECT_TRUE(host.documents().isEmpty());
    }
}

// A drawing opened into a host that shows one already, as a client's Open
// does it, fills its view; Zoom Extents and Zoom to all act on it and the
// status bar says what the fit left out.
TEST(HostWindowTest, ADrawingOpenedIntoAShownHostOpensFitted) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Host host(true);
    (void)host.open(copyInto(folder, QStringLiteral(CADHOST_TEST_DATA "/small.dxf")));
    MainWindow& window = *host.window();
    window.resize(1100, 760);
    window.setShown(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    Document* second =
        host.open(copyInto(folder, QStringLiteral(CADHOST_TEST_DATA "/far-block.dxf")));
    QTest::qWait(50);
    DrawingView* view = window.currentView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->document(), second);
    // Counts as filled when the drawn area in a grab is wider than 80% of the view or taller than
    // 80% of it; a view 1000 pixels wide needs more than 800.
    auto fills = [&] {
        const QRect area = drawnArea(view->grab().toImage());
        return area.width() > view->width() * 8 / 10 || area.height() > view->height() * 8 / 10;
    };
    EXPECT_TRUE(fills()) << "drawn in " << drawnArea(view->grab().toImage()).width() << " x "
                         << drawnArea(view->grab().toImage()).height() << " of " << view->width()
                         << " x " << view->height();
    const auto* note = window.findChild<QLabel*>(QStringLiteral("fitStatus"));
    ASSERT_NE(note, nullptr);
    // The fit leaves out two entities of far-block.dxf, and the status names them in exactly these
    // words.
    EXPECT_EQ(note->text().toStdString(), "2 far-off entities not shown: Zoom to all");

    // Zoom to all (menu) shows everything; Zoom Extents (menu) fits the content again.
    QAction* all = fileAction(window, QStringLiteral("Zoom to All"));
    QAction* extents = fileAction(window, QStringLiteral("Zoom Extents"));
    ASSERT_TRUE(all && extents);
    // Both menu items must carry a keyboard shortcut.
    EXPECT_FALSE(all->shortcut().isEmpty());
    EXPECT_FALSE(extents->shortcut().isEmpty());
    all->trigger();
    QTest::qWait(20);
    // Zoom to All shows the far-off entities too, so the rest shrinks below the 80% line and the
    // note goes; Zoom Extents brings back both the fit and the note.
    EXPECT_FALSE(fills());
    EXPECT_TRUE(note->text().isEmpty());
    extents->trigger();
    QTest::qWait(20);
    EXPECT_TRUE(fills());
    EXPECT_FALSE(note->text().isEmpty());

    // Turned away from its fit, the view stays as the user left it.
    view->setPreset(ViewCamera::Preset::Top);
    // A drag with the left button moves the view away from its fit.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(view, QPoint(400, 300));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(400, 300));
    // The screen distance of 2000 units along x from the origin, a measure of scale that a refit
    // on resize would change.
    auto scale = [&] { return view->screenPoint({2000, 0, 0}).x() - view->screenPoint({}).x(); };
    const double before = scale();
    window.resize(900, 600);
    QTest::qWait(20);
    // Resizing after the drag must leave that scale exactly as it was.
    EXPECT_DOUBLE_EQ(scale(), before);
}

}  // namespace
}  // namespace cadhost
