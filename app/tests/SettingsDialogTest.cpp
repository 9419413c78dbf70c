#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "AppPaths.h"
#include "Cp1251.h"
#include "Help.h"
#include "HelpWindow.h"
#include "u_setting.h"

namespace {

const QString kK1 = QString::fromUtf8("Толщина должна быть числом");

QByteArray readAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A message box as it was seen before it was answered.
struct SeenBox {
    QString name;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Answers every modal message box that opens while it lives, after noting
// it and, when asked, pressing F1 on it.
class BoxAnswerer {
public:
    explicit BoxAnswerer(bool pressF1 = false) : mPressF1(pressF1) {
        mTimer.setInterval(0);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { answer(); });
        mTimer.start();
    }
    QList<SeenBox> seen;

private:
    void answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        seen.append({box->objectName(), box->windowTitle(), box->text(), box->icon(),
                     box->standardButtons()});
        if (mPressF1) {
            QTest::keyClick(box, Qt::Key_F1);
        }
        box->button(QMessageBox::Ok)->click();
    }
    bool mPressF1;
    QTimer mTimer;
};

class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mProgram.isValid());
        setProgramFolderForTesting(mProgram.path());
        ASSERT_TRUE(QDir(mProgram.path()).mkdir(QStringLiteral("System")));
        writeAll(dataFile(QStringLiteral("msg.lng")),
                 "[common]\r\nk1=" + profile::toCp1251(kK1) + "\r\n");
        ASSERT_TRUE(QFile::copy(QStringLiteral(DETALEX_SOURCE_DIR "/app/help.hlp"),
                                mProgram.filePath(QStringLiteral("help.hlp"))));
        help::setHelpFolder(mProgram.path());
        QLocale::setDefault(QLocale::c());
        mDialog = std::make_unique<Tsetting>();
    }
    void TearDown() override {
        mDialog.reset();
        if (help::window() != nullptr) {
            help::window()->hide();
        }
        help::setHelpFolder(QString());
        setProgramFolderForTesting(QString());
        QLocale::setDefault(QLocale::c());
    }

    QString dataFile(const QString& name) const {
        return mProgram.filePath(QStringLiteral("System/") + name);
    }
    QString iniPath() const { return dataFile(QStringLiteral("setting.ini")); }

    // Shows the dialog the way the main window does, but without a loop of
    // its own, so that the test can drive it; returns the boxes seen.
    QList<SeenBox> showDialog() {
        BoxAnswerer answerer;
        mDialog->show();
        QCoreApplication::processEvents();
        return answerer.seen;
    }

    QList<SeenBox> clickApply(bool pressF1 = false) {
        BoxAnswerer answerer(pressF1);
        QTest::mouseClick(mDialog->Ok, Qt::LeftButton);
        QCoreApplication::processEvents();
        return answerer.seen;
    }

    void replaceText(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        EXPECT_EQ(edit->text(), text);
    }

    QTemporaryDir mProgram;
    std::unique_ptr<Tsetting> mDialog;
};

// ---- the form ----------------------------------------------------------------

TEST_F(SettingsDialog, ControlsStandWhereTheFormPutsThem) {
    struct Control {
        const char* name;
        QRect geometry;
        QString caption;
    };
    const Control controls[] = {
        {"tol", {9, 29, 232, 23}, QStringLiteral("Use thickness of detail")},
        {"sloy", {9, 13, 232, 23}, QString::fromUtf8("Не импортировать выключенные слои")},
        {"Ok", {8, 168, 75, 25}, QStringLiteral("Apply")},
        {"Cancel", {96, 168, 75, 25}, QStringLiteral("Cancel")},
        {"min", {160, 80, 57, 21}, QString()},
        {"max", {160, 104, 57, 21}, QString()},
        {"Button1", {184, 168, 75, 25}, QStringLiteral("Help")},
        {"axes", {9, 136, 260, 23}, QStringLiteral("Measure parts along their own axes")},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        auto* widget = mDialog->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), c.geometry);
        EXPECT_EQ(widget->property("text").toString(), c.caption);
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_FALSE(button->autoDefault());
            EXPECT_FALSE(button->isDefault());
        }
    }
    const struct {
        const char* name;
        QPoint place;
        const char* text;
    } labels[] = {{"Label1", {8, 79}, "Set minimum thickness of detail"},
                  {"Label2", {224, 79}, "mm"},
                  {"Label3", {8, 111}, "Set maximal thickness of detail"},
                  {"Label4", {224, 111}, "mm"}};
    for (const auto& l : labels) {
        SCOPED_TRACE(l.name);
        auto* label = mDialog->findChild<QLabel*>(QString::fromLatin1(l.name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->pos(), l.place);
        EXPECT_EQ(label->text(), QString::fromLatin1(l.text));
        // The whole caption is shown: the label is as wide as its text.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    }
    EXPECT_EQ(mDialog->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(mDialog->font().pointSize(), 8);
    EXPECT_TRUE(mDialog->min->maxLength() >= 32767);

    showDialog();
    EXPECT_FALSE(mDialog->sloy->isVisible());
    EXPECT_EQ(mDialog->frameGeometry().size(), QSize(278, 354));
}

TEST_F(SettingsDialog, TabOrderFollowsTheForm) {
    const QList<QWidget*> expected = {mDialog->tol, mDialog->Ok,      mDialog->Cancel, mDialog->min,
                                      mDialog->max, mDialog->Button1, mDialog->axes};
    showDialog();
    // Without a window manager nothing activates the window, so the test does.
    QApplication::setActiveWindow(mDialog.get());
    mDialog->tol->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), mDialog->tol);
    QList<QWidget*> visited;
    for (int i = 0; i < expected.size(); ++i) {
        visited.append(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected);
    // The hidden box lies between tol and Ok in the chain.
    EXPECT_EQ(mDialog->tol->nextInFocusChain(), mDialog->sloy);
}

TEST_F(SettingsDialog, OpensCentredOverItsParent) {
    QWidget parent;
    parent.setGeometry(300, 200, 310, 567);
    parent.show();
    Tsetting dialog(&parent);
    BoxAnswerer answerer;
    dialog.show();
    QCoreApplication::processEvents();
    const QPoint offset = dialog.frameGeometry().center() - parent.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
    dialog.hide();
}

// ---- showing -----------------------------------------------------------------

struct ShowCase {
    const char* name;
    std::optional<QByteArray> file;  // nullopt: no settings file
    std::optional<bool> tolBefore;   // the state a previous showing left; none: new
    QString minBefore;
    bool tolAfter;
    bool editsEnabledAfter;
    QString minAfter;
    QString maxAfter;
    bool sloyAfter;
    QString error;  // the standard error box's text, if any
};

std::vector<ShowCase> showCases() {
    const QByteArray rest = "sloy=1\r\nmin=5\r\nmax=9\r\n";
    return {
        {"no file", std::nullopt, std::nullopt, "", false, true, "", "", false, ""},
        {"tol 1", "[system]\r\ntol=1\r\n" + rest, false, "", true, true, "5", "9", true, ""},
        {"tol 0", "[system]\r\ntol=0\r\n" + rest, true, "", false, false, "5", "9", true, ""},
        {"tol 2", "[system]\r\ntol=2\r\n" + rest, true, "", false, false, "5", "9", true, ""},
        {"tol -1", "[system]\r\ntol=-1\r\n" + rest, true, "", false, false, "5", "9", true, ""},
        {"tol NON keeps a checked box", "[system]\r\ntol=NON\r\n", true, "7", true, true, "7", "",
         false, ""},
        {"tol missing keeps a checked box", "[system]\r\nmax=9\r\n", true, "7", true, true, "7",
         "9", false, ""},
        {"tol missing keeps a clear box", "[system]\r\nmax=9\r\n", false, "7", false, false, "7",
         "9", false, ""},
        {"tol abc", "[system]\r\ntol=abc\r\n" + rest, true, "7", true, true, "7", "", false,
         "'abc' is not a valid integer value."},
        {"tol with no text", "[system]\r\ntol=\r\n", true, "", true, true, "", "", false,
         "'' is not a valid integer value"},
        {"sloy x", "[system]\r\ntol=1\r\nsloy=x\r\nmin=5\r\n", false, "", true, true, "", "", false,
         "'x' is not a valid integer value."},
        {"keys in other case, other sections ignored",
         "[other]\r\ntol=1\r\n[SYSTEM]\r\nTol=0\r\nMIN=\"1,5\"\r\n", true, "", false, false, "1,5",
         "", false, ""},
    };
}

TEST_F(SettingsDialog, ShowingReadsTheFile) {
    for (const ShowCase& c : showCases()) {
        SCOPED_TRACE(c.name);
        QFile::remove(iniPath());
        if (c.file) {
            writeAll(iniPath(), *c.file);
        }
        Tsetting dialog;
        // What a previous showing left behind.
        if (c.tolBefore) {
            dialog.tol->setChecked(*c.tolBefore);
            dialog.min->setEnabled(*c.tolBefore);
            dialog.max->setEnabled(*c.tolBefore);
            dialog.min->setText(c.minBefore);
        }

        BoxAnswerer answerer;
        dialog.show();
        QCoreApplication::processEvents();

        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.tol->isChecked(), c.tolAfter);
        EXPECT_EQ(dialog.min->isEnabled(), c.editsEnabledAfter);
        EXPECT_EQ(dialog.max->isEnabled(), c.editsEnabledAfter);
        EXPECT_EQ(dialog.min->text(), c.minAfter);
        EXPECT_EQ(dialog.max->text(), c.maxAfter);
        EXPECT_EQ(dialog.sloy->isChecked(), c.sloyAfter);
        if (c.error.isEmpty()) {
            EXPECT_TRUE(answerer.seen.isEmpty());
        } else {
            ASSERT_EQ(answerer.seen.size(), 1);
            const SeenBox& box = answerer.seen.front();
            EXPECT_EQ(box.name, QStringLiteral("ErrorBox"));
            EXPECT_EQ(box.icon, QMessageBox::Critical);
            EXPECT_TRUE(box.text.startsWith(c.error)) << box.text.toStdString();
        }
        // An empty file is created when there was none; a file is never changed.
        EXPECT_EQ(readAll(iniPath()), c.file.value_or(QByteArray()));
        dialog.hide();
    }
}

TEST_F(SettingsDialog, TheBoxEnablesTheEdits) {
    showDialog();
    for (const bool checked : {true, false, true}) {
        QTest::mouseClick(mDialog->tol, Qt::LeftButton, {}, QPoint(8, 11));
        EXPECT_EQ(mDialog->tol->isChecked(), checked);
        EXPECT_EQ(mDialog->min->isEnabled(), checked);
        EXPECT_EQ(mDialog->max->isEnabled(), checked);
    }
}

// ---- Apply -------------------------------------------------------------------

struct ApplyCase {
    const char* name;
    QLocale locale;
    bool tol;
    QString min;
    QString max;
    bool accepted;
};

TEST_F(SettingsDialog, ApplyTestsBothNumbersInTheUsersLocale) {
    const QLocale comma(QLocale::German);
    const QLocale point = QLocale::c();
    const ApplyCase cases[] = {
        {"12,5 with a comma", comma, true, "12,5", "20", true},
        {"12,5 with a point", point, true, "12,5", "20", false},
        {"12.5 with a point", point, true, "12.5", "20", true},
        {"12.5 with a comma", comma, true, "12.5", "20", false},
        {"thousands separator refused", point, true, "1,000", "2000", false},
        {"minimum above maximum", point, true, "30", "3", true},
        {"negative value", point, true, "-2", "4", true},
        {"blanks around a number", point, true, " 4 ", "5", true},
        {"exponent", point, true, "1e1", "5", true},
        {"infinity refused", point, true, "1", "inf", false},
        {"not-a-number refused", point, true, "nan", "5", false},
        {"empty minimum", point, true, "", "5", false},
        {"empty maximum", point, true, "5", "", false},
        {"not a number while unchecked", point, false, "abc", "5", false},
        {"numbers while unchecked", point, false, "3", "5", true},
    };
    const QByteArray before = "[system]\r\ntol=1\r\n";
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        QLocale::setDefault(c.locale);
        writeAll(iniPath(), before);
        showDialog();
        mDialog->tol->setChecked(c.tol);
        mDialog->min->setText(c.min);
        mDialog->max->setText(c.max);

        const QList<SeenBox> boxes = clickApply();
        if (c.accepted) {
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_FALSE(mDialog->isVisible());
            EXPECT_EQ(mDialog->result(), QDialog::Accepted);
            EXPECT_EQ(readAll(iniPath()), "[system]\r\ntol=" + QByteArray(c.tol ? "1" : "0") +
                                              "\r\nsloy=0\r\nmin=" + c.min.toLatin1() +
                                              "\r\nmax=" + c.max.toLatin1() + "\r\naxes=0\r\n");
        } else {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes.front().title, QStringLiteral("Error"));
            EXPECT_EQ(boxes.front().icon, QMessageBox::Critical);
            EXPECT_EQ(boxes.front().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            EXPECT_EQ(boxes.front().text, QStringLiteral("Errcode #1  ") + kK1);
            EXPECT_TRUE(mDialog->isVisible());
            EXPECT_EQ(readAll(iniPath()), before);
            mDialog->hide();
        }
    }
}

TEST_F(SettingsDialog, ErrorBoxWithoutCatalogueReadsErrcodeAlone) {
    QFile::remove(dataFile(QStringLiteral("msg.lng")));
    showDialog();  // no settings file: edits enabled and empty
    const QList<SeenBox> boxes = clickApply();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front().text, QStringLiteral("Errcode #1  "));
    EXPECT_EQ(readAll(iniPath()), QByteArray());
}

TEST_F(SettingsDialog, DisabledEditWithTextMustBeCorrected) {
    writeAll(iniPath(), "[system]\r\ntol=0\r\nmin=abc\r\nmax=5\r\n");
    showDialog();
    ASSERT_FALSE(mDialog->min->isEnabled());
    EXPECT_EQ(clickApply().size(), 1);
    EXPECT_EQ(clickApply().size(), 1);

    mDialog->tol->click();
    ASSERT_TRUE(mDialog->min->isEnabled());
    EXPECT_EQ(clickApply().size(), 1);
    replaceText(mDialog->min, QStringLiteral("2"));
    EXPECT_TRUE(clickApply().isEmpty());
    EXPECT_FALSE(mDialog->isVisible());
    EXPECT_EQ(readAll(iniPath()),
              QByteArray("[system]\r\ntol=1\r\nmin=2\r\nmax=5\r\nsloy=0\r\naxes=0\r\n"));
}

TEST_F(SettingsDialog, ApplyKeepsEveryOtherByte) {
    const QByteArray before =
        "; Detalex\r\n[other]\r\nmin=1\r\n[System]\n  MAX = \"7\" \nTOL=1\n\xcf\xf0\xe8=\xe2\n"
        "\n[last]\r\nsloy=1";
    writeAll(iniPath(), before);
    showDialog();
    replaceText(mDialog->min, QStringLiteral("0,5"));
    QLocale::setDefault(QLocale(QLocale::German));
    ASSERT_TRUE(clickApply().isEmpty());
    EXPECT_EQ(
        readAll(iniPath()).toStdString(),
        QByteArray("; Detalex\r\n[other]\r\nmin=1\r\n[System]\nmax=7\ntol=1\n\xcf\xf0\xe8=\xe2\n"
                   "sloy=0\nmin=0,5\naxes=0\n\n[last]\r\nsloy=1")
            .toStdString());
}

TEST_F(SettingsDialog, RunsModallyFromTheMenu) {
    writeAll(iniPath(), "[system]\r\ntol=1\r\nmin=3\r\nmax=4\r\n");
    QTimer::singleShot(0, [this] {
        replaceText(mDialog->max, QStringLiteral("6"));
        QTest::mouseClick(mDialog->Ok, Qt::LeftButton);
    });
    EXPECT_EQ(mDialog->exec(), QDialog::Accepted);
    EXPECT_EQ(readAll(iniPath()),
              QByteArray("[system]\r\ntol=1\r\nmin=3\r\nmax=6\r\nsloy=0\r\naxes=0\r\n"));
}

// ---- measuring along the parts' own axes ----------------------------------------

TEST_F(SettingsDialog, TheAxesBoxIsReadAndWrittenLikeTol) {
    struct Case {
        const char* name;
        QByteArray file;
        bool before;  // what a previous showing left
        bool after;
        QString error;
    };
    const Case cases[] = {
        {"axes 1", "[system]\r\naxes=1\r\n", false, true, ""},
        {"axes 0", "[system]\r\naxes=0\r\n", true, false, ""},
        {"axes 2", "[system]\r\naxes=2\r\n", true, false, ""},
        {"no key keeps a checked box", "[system]\r\ntol=1\r\n", true, true, ""},
        {"no key keeps a clear box", "[system]\r\ntol=1\r\n", false, false, ""},
        {"NON keeps the box", "[system]\r\naxes=NON\r\n", true, true, ""},
        {"axes abc", "[system]\r\naxes=abc\r\n", true, true, "'abc' is not a valid integer value."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(iniPath(), c.file);
        mDialog->axes->setChecked(c.before);
        const QList<SeenBox> boxes = showDialog();
        EXPECT_EQ(mDialog->axes->isChecked(), c.after);
        if (c.error.isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty());
        } else {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes.front().text, c.error);
        }
        EXPECT_EQ(readAll(iniPath()), c.file);
        mDialog->hide();
    }

    // Apply writes it after the thickness keys; Cancel leaves the file alone.
    writeAll(iniPath(), "[system]\r\ntol=1\r\nmin=16\r\nmax=18\r\n");
    mDialog->axes->setChecked(false);
    showDialog();
    mDialog->axes->click();
    ASSERT_TRUE(mDialog->axes->isChecked());
    QTest::mouseClick(mDialog->Cancel, Qt::LeftButton);
    EXPECT_EQ(readAll(iniPath()), QByteArray("[system]\r\ntol=1\r\nmin=16\r\nmax=18\r\n"));
    showDialog();
    EXPECT_TRUE(mDialog->axes->isChecked());  // no key: what the user left
    ASSERT_TRUE(clickApply().isEmpty());
    EXPECT_EQ(readAll(iniPath()),
              QByteArray("[system]\r\ntol=1\r\nmin=16\r\nmax=18\r\nsloy=0\r\naxes=1\r\n"));
    showDialog();
    mDialog->axes->click();
    ASSERT_TRUE(clickApply().isEmpty());
    EXPECT_EQ(readAll(iniPath()),
              QByteArray("[system]\r\ntol=1\r\nmin=16\r\nmax=18\r\nsloy=0\r\naxes=0\r\n"));
}

TEST_F(SettingsDialog, TheAxesBoxStaysInTheFreeBand) {
    showDialog();
    const QRect box = mDialog->axes->geometry();
    EXPECT_LE(box.right(), mDialog->width());
    for (QWidget* other : mDialog->findChildren<QWidget*>()) {
        if (other != mDialog->axes && other->isVisible() &&
            other->parentWidget() == mDialog.get()) {
            EXPECT_FALSE(box.intersects(other->geometry())) << other->objectName().toStdString();
        }
    }
    // The whole caption fits beside the box's square.
    EXPECT_LT(mDialog->axes->fontMetrics().horizontalAdvance(mDialog->axes->text()) + 24,
              box.width());
    if (const QByteArray folder = qgetenv("DETALEX_SCREENSHOTS"); !folder.isEmpty()) {
        mDialog->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/settings.png"));
    }
}

// ---- leaving without Apply ----------------------------------------------------

TEST_F(SettingsDialog, CancelAndCloseWriteNothing) {
    const QByteArray before = "[system]\r\ntol=1\r\nmax=4\r\n";
    writeAll(iniPath(), before);
    struct Leave {
        const char* name;
        std::function<void(Tsetting&)> leave;
    };
    const Leave ways[] = {
        {"Cancel", [](Tsetting& d) { QTest::mouseClick(d.Cancel, Qt::LeftButton); }},
        {"close button", [](Tsetting& d) { d.close(); }},
    };
    for (const Leave& way : ways) {
        SCOPED_TRACE(way.name);
        showDialog();
        replaceText(mDialog->min, QStringLiteral("8"));
        replaceText(mDialog->max, QStringLiteral("9"));
        way.leave(*mDialog);
        EXPECT_FALSE(mDialog->isVisible());
        EXPECT_EQ(mDialog->result(), QDialog::Rejected);
        EXPECT_EQ(readAll(iniPath()), before);

        // The next showing sets what the file holds and keeps the rest.
        showDialog();
        EXPECT_EQ(mDialog->min->text(), QStringLiteral("8"));
        EXPECT_EQ(mDialog->max->text(), QStringLiteral("4"));
        mDialog->hide();
    }
}

TEST_F(SettingsDialog, EnterAndEscapeCloseNothing) {
    writeAll(iniPath(), "[system]\r\ntol=1\r\nmin=1\r\nmax=2\r\n");
    showDialog();
    QTest::keyClick(mDialog->min, Qt::Key_Return);
    QTest::keyClick(mDialog->min, Qt::Key_Escape);
    EXPECT_TRUE(mDialog->isVisible());
    EXPECT_EQ(readAll(iniPath()), QByteArray("[system]\r\ntol=1\r\nmin=1\r\nmax=2\r\n"));
}

// ---- help --------------------------------------------------------------------

TEST_F(SettingsDialog, HelpRequests) {
    QSignalSpy spy(&help::requests(), &help::HelpRequests::requested);
    showDialog();
    QTest::keyClick(mDialog->min, Qt::Key_F1);
    QTest::mouseClick(mDialog->Button1, Qt::LeftButton);
    clickApply(/*pressF1=*/true);  // empty edits: the error box, F1 on it
    ASSERT_EQ(spy.size(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("context-5"));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("Part5"));
    EXPECT_EQ(spy.at(2).at(0).toString(), QStringLiteral("context-100"));
    EXPECT_EQ(help::helpFile(), QStringLiteral("help.hlp"));
    ASSERT_NE(help::window(), nullptr);
    EXPECT_TRUE(help::window()->isVisible());
}

// ---- a data folder that cannot be written -------------------------------------

// Root may write any file, so the folder is made unusable by its shape: the
// data folder is missing, or a plain file stands in its place.
TEST_F(SettingsDialog, UnwritableDataFolder) {
    const QString system = mProgram.filePath(QStringLiteral("System"));
    struct Case {
        const char* name;
        bool plainFile;
    };
    for (const Case& c : {Case{"missing data folder", false}, Case{"file in its place", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(system).removeRecursively() && !QFileInfo::exists(system));
        if (c.plainFile) {
            writeAll(system, "not a folder");
        }
        Tsetting dialog;
        dialog.tol->setChecked(true);
        dialog.min->setText(QStringLiteral("3"));
        BoxAnswerer answerer;
        dialog.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(answerer.seen.size(), 1);
        EXPECT_EQ(answerer.seen.front().text, QStringLiteral("Unable to write to ") +
                                                  mProgram.path() +
                                                  QStringLiteral("/System/setting.ini."));
        EXPECT_EQ(answerer.seen.front().title, QStringLiteral("Detalex"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.tol->isChecked());
        EXPECT_EQ(dialog.min->text(), QStringLiteral("3"));
        dialog.hide();
        QFile::remove(system);
    }
}

TEST_F(SettingsDialog, ApplyThatCannotWriteKeepsTheDialogOpen) {
    writeAll(iniPath(), "[system]\r\ntol=1\r\nmin=1\r\nmax=2\r\n");
    showDialog();
    // The data folder goes away while the dialog is open.
    const QString system = mProgram.filePath(QStringLiteral("System"));
    ASSERT_TRUE(QDir(system).removeRecursively());
    writeAll(system, "not a folder");
    const QList<SeenBox> boxes = clickApply();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front().name, QStringLiteral("ErrorBox"));
    EXPECT_EQ(boxes.front().text,
              QStringLiteral("Unable to write to ") + iniPath() + QLatin1Char('.'));
    EXPECT_TRUE(mDialog->isVisible());
    EXPECT_EQ(readAll(system), QByteArray("not a folder"));
}

// ---- a look at it ----------------------------------------------------------------

TEST_F(SettingsDialog, RendersToAPicture) {
    writeAll(iniPath(), "[system]\r\ntol=1\r\nmin=12,5\r\nmax=40\r\n");
    showDialog();
    const QString picture = QStringLiteral(DETALEX_BINARY_DIR "/settings-dialog.png");
    EXPECT_TRUE(mDialog->grab().save(picture));
    for (const char* name : {"Label1", "Label3"}) {
        const auto* label = mDialog->findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_LT(label->geometry().right(), mDialog->min->geometry().left()) << name;
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << name;
    }
}

// ---- counting the parts inside blocks --------------------------------------------

TEST_F(SettingsDialog, TheBlocksBoxIsReadAndWrittenOnlyOnceWanted) {
    struct Case {
        const char* name;
        QByteArray file;
        bool after;
    };
    const Case cases[] = {
        {"blocks 1", "[system]\r\nblocks=1\r\n", true},
        {"blocks 0", "[system]\r\nblocks=0\r\n", false},
        {"blocks 2", "[system]\r\nblocks=2\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(iniPath(), c.file);
        mDialog->blocks->setChecked(!c.after);
        showDialog();
        EXPECT_EQ(mDialog->blocks->isChecked(), c.after);
        EXPECT_EQ(readAll(iniPath()), c.file);
        mDialog->hide();
    }

    // A file without the key gets none from a clear box, and the key once it
    // is checked; cleared then, it is written 0.
    writeAll(iniPath(), "[system]\r\ntol=1\r\nmin=16\r\nmax=18\r\n");
    mDialog->blocks->setChecked(false);
    showDialog();
    ASSERT_TRUE(clickApply().isEmpty());
    const QByteArray plain("[system]\r\ntol=1\r\nmin=16\r\nmax=18\r\nsloy=0\r\naxes=0\r\n");
    EXPECT_EQ(readAll(iniPath()), plain);
    showDialog();
    mDialog->blocks->click();
    ASSERT_TRUE(clickApply().isEmpty());
    EXPECT_EQ(readAll(iniPath()), plain + "blocks=1\r\n");
    showDialog();
    EXPECT_TRUE(mDialog->blocks->isChecked());
    mDialog->blocks->click();
    ASSERT_TRUE(clickApply().isEmpty());
    EXPECT_EQ(readAll(iniPath()), plain + "blocks=0\r\n");

    // It lies clear of every other control.
    showDialog();
    const QRect box = mDialog->blocks->geometry();
    EXPECT_EQ(mDialog->blocks->text(), QStringLiteral("Count parts inside blocks"));
    for (QWidget* other : mDialog->findChildren<QWidget*>()) {
        if (other != mDialog->blocks && other->isVisible() &&
            other->parentWidget() == mDialog.get()) {
            EXPECT_FALSE(box.intersects(other->geometry())) << other->objectName().toStdString();
        }
    }
}

}  // namespace

// ---- parts drawn flat ---------------------------------------------------------

// The search's keys are written once it is turned on, read back at the next
// showing, and a wrong value is named and keeps the dialog open with nothing
// written.
TEST_F(SettingsDialog, FlatOutlinesSettings) {
    writeAll(iniPath(), "[system]\r\ntol=0\r\nmin=16\r\nmax=18\r\n");
    showDialog();
    EXPECT_FALSE(mDialog->flat->isChecked());
    EXPECT_EQ(mDialog->flatThickness->text(), QStringLiteral("18"));
    EXPECT_EQ(mDialog->flatLeftOut->text(),
              QStringLiteral("notes;text;dim;annot;title;frame;border"));
    for (const char* name :
         {"flatLayersLabel", "flatLeftOutLabel", "flatThicknessLabel", "layerThicknessLabel"}) {
        const auto* label = mDialog->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_LT(label->geometry().right(), mDialog->flatLayers->x()) << name;
    }
    EXPECT_LE(mDialog->layerThickness->geometry().bottom(), mDialog->height());
    ASSERT_TRUE(clickApply().isEmpty());
    EXPECT_FALSE(readAll(iniPath()).contains("flat"));  // off: nothing of it written

    showDialog();
    mDialog->flat->click();
    replaceText(mDialog->flatLayers, QStringLiteral("CUT ; Board"));
    replaceText(mDialog->flatLeftOut, QStringLiteral("notes; dim"));
    replaceText(mDialog->flatThickness, QStringLiteral("16.5"));
    replaceText(mDialog->layerThickness, QStringLiteral("ply=12"));
    ASSERT_TRUE(clickApply().isEmpty());
    const QByteArray written = readAll(iniPath());
    EXPECT_TRUE(written.contains("flat=1\r\n")) << written.toStdString();
    EXPECT_TRUE(
        written.contains("[flat]\r\nlayers=CUT;Board\r\nleftout=notes;dim\r\nthickness=16.5\r\n"
                         "layer thickness=PLY=12\r\n"))
        << written.toStdString();

    mDialog = std::make_unique<Tsetting>();
    showDialog();
    EXPECT_TRUE(mDialog->flat->isChecked());
    EXPECT_EQ(mDialog->flatLayers->text(), QStringLiteral("CUT;Board"));
    EXPECT_EQ(mDialog->flatLeftOut->text(), QStringLiteral("notes;dim"));
    EXPECT_EQ(mDialog->flatThickness->text(), QStringLiteral("16.5"));
    EXPECT_EQ(mDialog->layerThickness->text(), QStringLiteral("PLY=12"));

    for (const auto& [edit, text] : {std::pair{mDialog->flatThickness, QStringLiteral("thick")},
                                     std::pair{mDialog->layerThickness, QStringLiteral("PLY")}}) {
        const QString before = edit->text();
        replaceText(edit, text);
        const QList<SeenBox> boxes = clickApply();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].name, QStringLiteral("FlatSettingsErrorBox"));
        EXPECT_TRUE(boxes[0].text.contains(text)) << boxes[0].text.toStdString();
        EXPECT_TRUE(mDialog->isVisible());
        EXPECT_EQ(readAll(iniPath()), written);
        replaceText(edit, before);
    }
}
