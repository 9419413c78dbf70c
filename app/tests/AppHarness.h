/*
 * Gives each window test a started program in a folder of its own. SetUp writes a message
 * catalogue and an empty parts table under System, points the program folder there, then calls
 * start. start builds the program and publishes its window, parts, settings and about objects
 * through the four public pointers, which every helper uses. The pointers and helpers are
 * therefore usable only between start and stop, and a test may call stop and start again to
 * restart over the same folder and host bus. BoxAnswerer runs beside a test, noting and closing
 * the modal message boxes that the test's commands open.
 */
#pragma once

// A started program for the window tests: a program folder of its own with a
// catalogue and an empty parts table, the four long-lived objects created in
// start-up order, and the main window shown.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "AppPaths.h"
#include "Cp1251.h"
#include "CuttingCommands.h"
#include "DBGrid.h"
#include "DrawingLink.h"
#include "ExportCommands.h"
#include "PartStore.h"
#include "Schema.h"
#include "Spreadsheet.h"
#include "Startup.h"
#include "U_about.h"
#include "d_zak_pod.h"
#include "u_nspec.h"
#include "u_setting.h"

namespace apptest {

// Catalogue texts the tests look for.
inline const QString kTotalsLead = QStringLiteral("Total: ");
// SetUp writes these constants into the catalogue: the two leads as k5 and k6, and the unlinked
// text as k9. The tests therefore compare against the very strings the program reads.
inline const QString kHintLead = QStringLiteral("Chosen: ");
inline const QString kNotLinked = QString::fromUtf8("Связь не установлена");

// A failing ASSERT here returns only from this helper, not from the calling test or SetUp. The
// failure is still recorded, so the test is marked failed.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// One row for addParts. An empty x, y or amount leaves that field unset in the posted record.
// Name, handle and index are always written; handle defaults to an empty text and index to 0.
struct Part {
    std::optional<double> x;
    std::optional<double> y;
    QString name;
    std::optional<int> amount;
    QString handle = {};
    int index = 0;
};

class ProgramHarness : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(mFolder.isValid());
        // With the C locale, a number the tests format through QLocale() reads the same as the
        // program's default-locale text on any machine.
        QLocale::setDefault(QLocale::c());
        QDir(mFolder.path()).mkpath(QStringLiteral("System"));
        writeFile(dataPath(QStringLiteral("msg.lng")),
                  profile::toCp1251(QStringLiteral("[common]\r\nk4=No drawing host\r\n"
                                                   "k5=\"%1\"\r\nk6=\"%2\"\r\n"
                                                   "k8=\"Linked to \"\r\nk9=%3\r\nk10=Updating\r\n")
                                        .arg(kTotalsLead, kHintLead, kNotLinked)));
        // Both files are in place before the folder is set and start builds the program.
        dataset::createTable(dataPath(QStringLiteral("spec.db")), specFieldDefs());
        setProgramFolderForTesting(mFolder.path());
        start();
    }

    void TearDown() override {
        // The program is destroyed before the folder setting is cleared, so it is torn down while
        // still pointing at its own folder.
        stop();
        setProgramFolderForTesting(QString());
    }

    // The program's objects, started as main starts them, on the host bus
    // the test chose.
    void start() {
        mProgram = std::make_unique<Program>();
        NSpec = &mProgram->window();
        base = &mProgram->parts();
        setting = &mProgram->settings();
        About = &mProgram->about();
        // The bus is handed over after construction, so whatever setHostBus stored is used by
        // every start, including restarts.
        mProgram->link().setHostBus(mHostBus);
        NSpec->show();
        QApplication::processEvents();
    }

    void stop() {
        // Resetting destroys the objects the pointers below name, so the pointers are set to null
        // rather than left dangling.
        mProgram.reset();
        NSpec = nullptr;
        base = nullptr;
        setting = nullptr;
        About = nullptr;
    }

    // The bus the program looks for the drawing host on, now and after a
    // restart.
    void setHostBus(const QDBusConnection& bus) {
        mHostBus = bus;
        if (mProgram) {
            mProgram->link().setHostBus(bus);
        }
    }

    [[nodiscard]] DrawingLink& link() const { return mProgram->link(); }
    [[nodiscard]] bool linkActive() const { return link().linkActive(); }

    void setSpreadsheets(std::unique_ptr<spreadsheet::Factory> factory) {
        NSpec->exports().setSpreadsheets(std::move(factory));
    }
    void setCutListWorkbookOptions(spreadsheet::XlsxOptions options) {
        NSpec->cutting().setWorkbookOptions(std::move(options));
    }
    [[nodiscard]] CutPlanWindow* cutPlanWindow() const { return NSpec->cutting().planWindow(); }

    TNSpec* NSpec = nullptr;
    Tbase* base = nullptr;
    Tsetting* setting = nullptr;
    TAbout* About = nullptr;

    QString dataPath(const QString& name) const { return mFolder.path() + "/System/" + name; }

    // Opens the table and posts the parts one by one, as a scan does.
    void addParts(const std::vector<Part>& parts) {
        dataset::Table& spec = base->spec;
        if (!spec.isActive()) {
            spec.open();
        }
        for (const Part& part : parts) {
            spec.append();
            // An empty optional writes nothing, leaving the field as append left it.
            const auto put = [&](const char* field, const std::optional<double>& value) {
                if (value) {
                    spec.fieldByName(QString::fromLatin1(field)).setValue(*value);
                }
            };
            put("X", part.x);
            put("Y", part.y);
            spec.fieldByName(QStringLiteral("Name")).setValue(part.name);
            if (part.amount) {
                spec.fieldByName(QStringLiteral("Kol_vo")).setValue(*part.amount);
            }
            spec.fieldByName(QStringLiteral("Handle")).setValue(part.handle);
            spec.fieldByName(QStringLiteral("Index")).setValue(part.index);
            spec.post();
        }
    }

    [[nodiscard]] QString statusText() const { return NSpec->StatusPanel0->text(); }
    [[nodiscard]] QString hint() const { return NSpec->DBGrid1->toolTip(); }
    [[nodiscard]] dataset::Table& spec() const { return base->spec; }
    [[nodiscard]] dbgrid::DBGrid* grid() const { return NSpec->DBGrid1; }

    // Clicks the first column of a view row, with modifiers.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    [[nodiscard]] std::vector<QString> names() const {
        std::vector<QString> result;
        for (int row = 0; row < spec().recordCount(); ++row) {
            result.push_back(spec().displayValue(row, 0).toString());
        }
        return result;
    }

private:
    QTemporaryDir mFolder;
    QDBusConnection mHostBus = QDBusConnection::sessionBus();
    std::unique_ptr<Program> mProgram;
};

// Answers the modal message boxes that open while it lives with one button,
// after noting each one.
class BoxAnswerer {
public:
    // A zero-interval timer fires each time the event loop runs, including the loop a modal box
    // runs while it waits. A box opened by a command is thus handled before the command returns.
    // Create the answerer before the command, and keep it alive until seen is read.
    explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok,
                         bool byEscape = false)
        : mAnswer(answer), mByEscape(byEscape) {
        mTimer.setInterval(0);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { handleBox(); });
        mTimer.start();
    }

    struct Seen {
        QString name;
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };
    QList<Seen> seen;

private:
    // A tick that finds no modal message box, or only a hidden one, does nothing, so other modal
    // widgets stay open. With byEscape the box gets an Escape key press. Otherwise the chosen
    // button is clicked, and a box lacking that button is rejected.
    void handleBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        QAbstractButton* defaultButton = box->defaultButton();
        seen.append({box->objectName(), box->windowTitle(), box->text(), box->icon(),
                     box->standardButtons(),
                     defaultButton ? box->standardButton(defaultButton) : QMessageBox::NoButton});
        if (mByEscape) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (QAbstractButton* button = box->button(mAnswer)) {
            button->click();
        } else {
            box->reject();
        }
    }

    QMessageBox::StandardButton mAnswer;
    bool mByEscape;
    QTimer mTimer;
};

}  // namespace apptest
