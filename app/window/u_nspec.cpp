/*
 * Builds the main window: the parts grid, a scan progress bar, three overlapping link-state labels
 * and a totals status bar, followed by the actions, menus and context menu. All their items run
 * handlers through runCommand, so an exception is reported rather than escaping. bindDataModule
 * and bindDialogs must follow construction, since they give the window its table, drawing link,
 * command objects and dialogs, which the handlers use. Signals from the table and the link then
 * keep the totals, workshop columns, labels, title and status messages current.
 */
#include "u_nspec.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include "AppPaths.h"
#include "Application.h"
#include "ChosenRows.h"
#include "CuttingCommands.h"
#include "CuttingSettings.h"
#include "DBGrid.h"
#include "DrawingLink.h"
#include "EdgeCommands.h"
#include "ExportCommands.h"
#include "GrainCommands.h"
#include "Help.h"
#include "LangText.h"
#include "MenuKeys.h"
#include "PartStore.h"
#include "PartTypes.h"
#include "SelectionCommands.h"
#include "SettingValues.h"
#include "SummaryText.h"
#include "U_about.h"
#include "WorkshopColumns.h"
#include "d_zak_pod.h"
#include "u_setting.h"

namespace {
// The context menu's dividers are disabled items, not separators.
const QString kDivider(51, QLatin1Char('-'));

// The labels share one spot in the panel, left 8 and top 4, and differ only in text and colour.
// Calls to show and hide decide which one is seen.
QLabel* linkLabel(QWidget* parent, const QString& name, const QString& text, const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(8, 4);
    label->resize(294, 17);
    return label;
}
}  // namespace

TNSpec::TNSpec(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("NSpec"));
    setWindowTitle(QStringLiteral("Detalex"));
    // The window stays above other top-level windows.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(310, 567);
    // The order matters: buildMenus looks up actions made by buildActions by name, and attaches
    // the context menu to DBGrid1, which buildControls makes.
    buildControls();
    buildActions();
    buildMenus();
    FormCreate();
}

TNSpec::~TNSpec() = default;

void TNSpec::buildControls() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    DBGrid1 = new dbgrid::DBGrid(central);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHelpContext(100);
    DBGrid1->onHelp = [](int context) { help::showContext(context); };
    DBGrid1->onCellClick = [this](int column) { DBGrid1CellClick(column); };
    DBGrid1->onKeyDown = [this](int key, Qt::KeyboardModifiers shift) {
        DBGrid1KeyDown(key, shift);
    };
    DBGrid1->onError = [](const std::exception& error) { Application::showException(error); };
    // Stretch 1 gives the grid all the height that the fixed-height progress bar and panel leave
    // free.
    layout->addWidget(DBGrid1, 1);

    ProgressBar1 = new QProgressBar(central);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(16);
    layout->addWidget(ProgressBar1);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(25);
    discon =
        linkLabel(Panel1, QStringLiteral("discon"),
                  QStringLiteral("Связь с документом AutoCad не установлена"), QColor(0x80, 0, 0));
    con = linkLabel(Panel1, QStringLiteral("con"),
                    QStringLiteral("Установлена связь с документом "), QColor(0, 0x80, 0));
    Label3 = linkLabel(Panel1, QStringLiteral("Label3"), QStringLiteral("Обновление данных"),
                       QColor(0x80, 0, 0));
    // Shown only between rebuildStarted and rebuildFinished from the link.
    Label3->hide();
    layout->addWidget(Panel1);
    setCentralWidget(central);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(21);
    StatusBar1->setSizeGripEnabled(true);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(300);
    StatusBar1->addWidget(StatusPanel0);
    setStatusBar(StatusBar1);
}

QAction* TNSpec::addAction(QMenu* menu, const QString& name, const QString& caption,
                           void (TNSpec::*handler)()) {
    auto* item = menu->addAction(caption);
    item->setObjectName(name);
    // Going through runCommand means an exception from the handler is reported instead of leaving
    // the Qt signal call.
    connect(item, &QAction::triggered, this, [this, handler] { runCommand(handler); });
    return item;
}

QAction* TNSpec::addDivider(QMenu* menu, const QString& name) {
    auto* item = menu->addAction(kDivider);
    item->setObjectName(name);
    // Disabled, so the row of dashes can't be chosen.
    item->setEnabled(false);
    return item;
}

void TNSpec::buildActions() {
    struct ActionDef {
        const char* list;
        const char* name;
        QString caption;
        QString hint;
        void (TNSpec::*handler)();
    };
    const ActionDef defs[] = {
        {"ActionList1", "GetData", QStringLiteral("GetData"),
         QStringLiteral("Получить деталировку из AutoCad"), &TNSpec::GetDataExecute},
        {"ActionList1", "DelRec", QStringLiteral("DelRec"), QString(), &TNSpec::DelRecExecute},
        {"ActionList2", "Select", QStringLiteral("Выделить все"), QStringLiteral("Выделить все"),
         &TNSpec::SelectExecute},
        {"ActionList2", "UnSelect", QStringLiteral("Снять выделение"),
         QStringLiteral("Снять выделение"), &TNSpec::UnSelectExecute},
        {"ActionList2", "Invert", QStringLiteral("Инвертировать"), QStringLiteral("Инвертировать"),
         &TNSpec::InvertExecute},
        {"ActionList2", "ExcelAll", QStringLiteral("Передать все в Excel"),
         QStringLiteral("Передать все в Excel"), &TNSpec::ExcelAllExecute},
        {"ActionList2", "ExcelSel", QStringLiteral("Передать выделенное"),
         QStringLiteral("Передать выделенное"), &TNSpec::ExcelSelExecute},
    };
    // The action lists are plain objects named ActionList1 and ActionList2 that only parent the
    // actions; the loop below finds them by name.
    for (const char* listName : {"ActionList1", "ActionList2"}) {
        auto* list = new QObject(this);
        list->setObjectName(QString::fromLatin1(listName));
    }
    for (const ActionDef& def : defs) {
        auto* list = findChild<QObject*>(QString::fromLatin1(def.list), Qt::FindDirectChildrenOnly);
        // These actions go into no menu. Context-menu items reach them through trigger(), and each
        // action runs its handler through runCommand.
        auto* action = new QAction(def.caption, list);
        action->setObjectName(QString::fromLatin1(def.name));
        action->setToolTip(def.hint);
        action->setStatusTip(def.hint);
        connect(action, &QAction::triggered, this,
                [this, handler = def.handler] { runCommand(handler); });
    }
}

void TNSpec::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    struct Item {
        const char* name;
        QString caption;
        void (TNSpec::*handler)();
    };
    struct Menu {
        const char* name;
        QString caption;
        std::vector<Item> items;
    };
    const Menu menus[] = {
        {"Acad1",
         QStringLiteral("File"),
         {{"N1", QStringLiteral("Connect to AutoCad"), &TNSpec::GetDataExecute},
          {"N18", QStringLiteral("Settings"), &TNSpec::N18Click},
          {"N19", QStringLiteral("Exit"), &TNSpec::N19Click}}},
        {"Excel1",
         QStringLiteral("Excel"),
         {{"N2", QStringLiteral("Export all records"), &TNSpec::ExcelAllExecute},
          {"N3", QStringLiteral("Export current records"), &TNSpec::ExcelSelExecute}}},
        {"N4",
         QStringLiteral("Select"),
         {{"N5", QStringLiteral("Select all"), &TNSpec::SelectExecute},
          {"N6", QStringLiteral("Unselect"), &TNSpec::UnSelectExecute},
          {"N7", QStringLiteral("Invert"), &TNSpec::InvertExecute}}},
        {"N16",
         QStringLiteral("Records"),
         {{"N17", QStringLiteral("Delete select records"), &TNSpec::DelRecExecute},
          {"PartType", QStringLiteral("Part type…"), &TNSpec::PartTypeExecute}}},
        {"View1",
         QStringLiteral("View"),
         {{"WorkshopColumns", QStringLiteral("Workshop columns"),
           &TNSpec::WorkshopColumnsExecute}}},
        {"Cutting1",
         QStringLiteral("Cutting"),
         {{"CuttingPlan", QStringLiteral("Cutting plan"), &TNSpec::CuttingPlanExecute},
          {"CutList", QStringLiteral("Export cut list"), &TNSpec::CutListExecute},
          {"GrainOn", QStringLiteral("Mark grain"), &TNSpec::GrainOnExecute},
          {"GrainOff", QStringLiteral("Clear grain"), &TNSpec::GrainOffExecute},
          {"Edges", QStringLiteral("Edges…"), &TNSpec::EdgesExecute},
          {"CuttingSettings", QStringLiteral("Cutting settings"), &TNSpec::CuttingSettingsClick}}},
        {"N20",
         QStringLiteral("Help"),
         {{"N22", QStringLiteral("Help Execute"), &TNSpec::N22Click},
          {"N21", QStringLiteral("About"), &TNSpec::N21Click}}},
    };
    // Bar captions share one set of taken letters, while each menu starts its own set, so a letter
    // may repeat across menus. For example, File, Excel, Select, Records, View, Cutting and Help
    // get F, E, S, R, V, C and H.
    QString barKeys;
    for (const Menu& def : menus) {
        QMenu* menu = bar->addMenu(withAccessKey(def.caption, barKeys));
        menu->setObjectName(QString::fromLatin1(def.name));
        QString itemKeys;
        for (const Item& item : def.items) {
            addAction(menu, QString::fromLatin1(item.name), withAccessKey(item.caption, itemKeys),
                      item.handler);
        }
    }
    installMenuKeys(*bar);
    // Found by the object name that addAction gave the menu item. It is made checkable so its
    // check mark holds the columns' state, which WorkshopColumnsExecute reads.
    findChild<QAction*>(QStringLiteral("WorkshopColumns"))->setCheckable(true);

    // The context menu's items keep their own captions; those linked to an
    // action run it.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto linked = [this](const QString& name, const QString& caption,
                               const char* actionName) {
        auto* item = PopupMenu1->addAction(caption);
        item->setObjectName(name);
        // findChild searches all descendants, so it reaches the actions parented to the list
        // objects.
        auto* action = findChild<QAction*>(QString::fromLatin1(actionName));
        connect(item, &QAction::triggered, action, &QAction::trigger);
    };
    addAction(PopupMenu1, QStringLiteral("N9"), QStringLiteral("Connect to AutoCad"),
              &TNSpec::GetDataExecute);
    addDivider(PopupMenu1, QStringLiteral("N8"));
    linked(QStringLiteral("MenuItem1"), QStringLiteral("Select all"), "Select");
    linked(QStringLiteral("N11"), QStringLiteral("Unselect"), "UnSelect");
    linked(QStringLiteral("N12"), QStringLiteral("Invert"), "Invert");
    addDivider(PopupMenu1, QStringLiteral("N14"));
    linked(QStringLiteral("Excel2"), QStringLiteral("Export all records in Excel"), "ExcelAll");
    linked(QStringLiteral("N13"), QStringLiteral("Export current records in Excel"), "ExcelSel");
    addDivider(PopupMenu1, QStringLiteral("N10"));
    addAction(PopupMenu1, QStringLiteral("N15"), QStringLiteral("Delete select records"),
              &TNSpec::DelRecExecute);
    addAction(PopupMenu1, QStringLiteral("PopupPartType"), QStringLiteral("Part type…"),
              &TNSpec::PartTypeExecute);
    addAction(PopupMenu1, QStringLiteral("PopupEdges"), QStringLiteral("Edges…"),
              &TNSpec::EdgesExecute);

    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is mapped to screen coordinates through the grid's viewport.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
}

// The handlers use mParts, mLink and the command objects made here, so this must come before any
// of them runs.
void TNSpec::bindDataModule(Tbase& parts, DrawingLink& link) {
    mParts = &parts;
    mLink = &link;
    DBGrid1->setTable(&parts.spec);
    DBGrid1->addColumn(specfield::kX, QStringLiteral("X"), 45);
    DBGrid1->addColumn(specfield::kY, QStringLiteral("Y"), 45);
    DBGrid1->addColumn(specfield::kName, QStringLiteral("Caption"), 116);
    DBGrid1->addColumn(specfield::kAmount, QString(), 58, QColor(Qt::white));
    link.setSelection(&DBGrid1->selectedRows());

    mSelection = std::make_unique<SelectionCommands>(parts.spec, *DBGrid1);
    mExports = std::make_unique<ExportCommands>(parts, DBGrid1->selectedRows(), *this);
    mCutting = std::make_unique<CuttingCommands>(parts, *this);
    mGrain = std::make_unique<GrainCommands>(parts, DBGrid1->selectedRows(), link);
    mEdges = std::make_unique<EdgeCommands>(parts, DBGrid1->selectedRows(), link, *this);
    mWorkshop = std::make_unique<WorkshopColumns>(*DBGrid1, parts);
    const bool workshop = WorkshopColumns::wanted();
    mWorkshop->setShown(workshop);
    // setChecked on the checkable action emits toggled, not triggered. This therefore only syncs
    // the check mark, without running WorkshopColumnsExecute or rewriting setting.ini.
    findChild<QAction*>(QStringLiteral("WorkshopColumns"))->setChecked(workshop);
    // Refreshes once when a scan's refill ends. The afterPost refresh below is skipped while
    // refilling, so the parts file isn't reread for every row posted.
    connect(&parts, &Tbase::refillEnded, this, [this] { mWorkshop->refresh(); });
    DBGrid1->onCellDoubleClick = [this](int column) {
        if (mWorkshop->isEdgesColumn(column)) {
            // A double click elsewhere in the grid does nothing here.
            runCommand(&TNSpec::EdgesExecute);
        }
    };
    connect(&parts, &Tbase::afterPost, this, [this] {
        if (!mParts->refilling()) {
            mWorkshop->refresh();
        }
    });

    // Totals follow each post; during a refill, UpdateTotals uses the caption cached at scan
    // start.
    connect(&parts, &Tbase::afterPost, this, &TNSpec::UpdateTotals);
    // A scan that keeps no part posts nothing: its end shows the empty totals.
    connect(&parts, &Tbase::refillEnded, this, &TNSpec::UpdateTotals);
    // listenToLink needs mLink, which is set above.
    listenToLink();
}

void TNSpec::listenToLink() {
    connect(mLink, &DrawingLink::scanStarted, this, [this](int lastPosition) {
        // Progress runs from 0 to the last position the scan reports.
        ProgressBar1->setRange(0, lastPosition);
        // Read once per scan: UpdateTotals shows this cached caption while the table refills.
        // Because LangText reads msg.lng on every call, this avoids rereading it for each posted
        // row.
        mRefillTotalsCaption = LangText(QStringLiteral("k5"));
    });
    connect(mLink, &DrawingLink::scanProgress, ProgressBar1, &QProgressBar::setValue);
    connect(mLink, &DrawingLink::linkGained, discon, &QWidget::hide);
    connect(mLink, &DrawingLink::documentLinked, this, [this](const QString& document) {
        con->setText(QStringLiteral("Connection to ") + document + QStringLiteral(" comlited"));
        // For example, a document named plan.dwg gives the title "plan.dwg" - Detalex, with the
        // quotes.
        setWindowTitle(QLatin1Char('"') + document + QLatin1Char('"') +
                       QStringLiteral(" - Detalex"));
        con->show();
        // The bar is reset once a document is linked, ready for the next scan.
        ProgressBar1->setValue(0);
    });
    connect(mLink, &DrawingLink::linkLost, this, [this] {
        con->hide();
        discon->show();
    });
    connect(mLink, &DrawingLink::recoveryFinished, this,
            [this] { setWindowTitle(QStringLiteral(" - Detalex")); });
    connect(mLink, &DrawingLink::rebuildStarted, Label3, &QWidget::show);
    connect(mLink, &DrawingLink::rebuildFinished, Label3, &QWidget::hide);
    connect(mLink, &DrawingLink::hostUnreachable, this, &TNSpec::showLinkMessage);
    connect(mLink, &DrawingLink::blocksUnread, this, [this](const QStringList& failures) {
        for (const QString& failure : failures) {
            qWarning().noquote() << "Scan:" << failure;
        }
        // The tooltip holds every failure, one per line, while the message names only the first.
        // Three failures show "Not read: " plus the first and " (and 2 more)".
        StatusBar1->setToolTip(failures.join(QLatin1Char('\n')));
        const QString more = failures.size() > 1
                                 ? QStringLiteral(" (and %1 more)").arg(failures.size() - 1)
                                 : QString();
        StatusBar1->showMessage(QStringLiteral("Not read: ") + failures.front() + more);
    });
    // Shown over the totals for a while, or until the next scan.
    connect(mLink, &DrawingLink::scanStarted, StatusBar1, &QStatusBar::clearMessage);
    connect(mLink, &DrawingLink::scanReported, this,
            [this](const QString& text) { StatusBar1->showMessage(text, 30000); });
}

// Stores the dialogs that N18Click and N21Click open; both must be bound before those menu items
// are used.
void TNSpec::bindDialogs(Tsetting& settings, TAbout& about) {
    mSettings = &settings;
    mAbout = &about;
}

// Shown when the link reports the drawing host unreachable; the text comes from catalogue key k4.
void TNSpec::showLinkMessage() {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Detalex"), LangText(QStringLiteral("k4")),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("k4"));
    box.exec();
}

void TNSpec::FormCreate() {
    // Runs from the constructor, so the help file is set before the window is shown and any help
    // is asked for.
    help::setHelpFile(QStringLiteral("help.hlp"));
}

void TNSpec::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // mShown limits this to the first show made by the program. Later shows, and those the window
    // system sends, keep the window where it is.
    if (!mShown && !event->spontaneous()) {
        mShown = true;
        if (QScreen* screen = this->screen()) {
            // Moves the frame's centre onto the centre of the screen's free area: pos() plus the
            // gap between the two centres.
            move(screen->availableGeometry().center() - frameGeometry().center() + pos());
        }
        // An error in FormShow is reported, and the show goes on.
        runReportingErrors([this] { FormShow(); });
    }
}

void TNSpec::FormShow() {
    // The label texts come from the catalogue at first show, replacing those set in buildControls.
    // A missing msg.lng leaves them empty.
    con->setText(LangText(QStringLiteral("k8")));
    discon->setText(LangText(QStringLiteral("k9")));
    Label3->setText(LangText(QStringLiteral("k10")));
    // The window starts as unlinked until the link signals linkGained and documentLinked.
    discon->show();
    con->hide();
    UpdateTotals();
    if (dataFolderMoved()) {
        // Said once, for a while, in words that fit the narrow window; the
        // totals come back afterwards, the folder stays in the hint.
        StatusBar1->setToolTip(
            QStringLiteral("The program folder cannot be written to: the parts list and the "
                           "settings are kept in %1")
                .arg(QDir::toNativeSeparators(dataFolder())));
        StatusBar1->showMessage(QStringLiteral("Read-only program folder: data in your folder"),
                                15000);
    }
}

void TNSpec::runCommand(void (TNSpec::*handler)()) {
    // Calls the member through the pointer inside runReportingErrors, so any exception it throws
    // is reported there.
    runReportingErrors([this, handler] { (this->*handler)(); });
}

void TNSpec::closeEvent(QCloseEvent* event) {
    // The link restores its entity first, with errors reported, and the close then goes on
    // whatever happened.
    runReportingErrors([this] { FormClose(); });
    QMainWindow::closeEvent(event);
}

void TNSpec::FormClose() {
    // mLink stays null when bindDataModule never ran.
    if (mLink != nullptr) {
        mLink->RestoreEntity();
    }
}

void TNSpec::GetDataExecute() {
    mLink->ScanDrawing();
}

void TNSpec::SelectExecute() {
    mSelection->selectAll();
    // Each selection change refreshes the grid's tooltip with the new selection's pieces and area.
    UpdateSelectionHint();
}

void TNSpec::InvertExecute() {
    mSelection->invert();
    UpdateSelectionHint();
}

void TNSpec::UnSelectExecute() {
    mSelection->unselect();
    UpdateSelectionHint();
}

void TNSpec::DelRecExecute() {
    if (mSelection->deleteSelected(this)) {
        // Totals are recomputed only after the user confirms the deletion.
        UpdateTotals();
    }
}

void TNSpec::ExcelAllExecute() {
    mExports->exportAll();
}

void TNSpec::ExcelSelExecute() {
    mExports->exportSelected();
}

void TNSpec::CuttingPlanExecute() {
    mCutting->showPlan();
}

void TNSpec::CutListExecute() {
    mCutting->exportCutList();
}

void TNSpec::CuttingSettingsClick() {
    mCutting->editSettings();
}

void TNSpec::GrainOnExecute() {
    mGrain->mark(true);
    // After the parts file changes, the workshop columns reread it and the cutting commands are
    // told the details changed.
    mWorkshop->refresh();
    mCutting->detailsChanged();
}

void TNSpec::GrainOffExecute() {
    mGrain->mark(false);
    mWorkshop->refresh();
    mCutting->detailsChanged();
}

void TNSpec::EdgesExecute() {
    mEdges->edit();
    mWorkshop->refresh();
    mCutting->detailsChanged();
}

void TNSpec::WorkshopColumnsExecute() {
    // By the time triggered arrives, the checkable action has already toggled, so isChecked is the
    // state the user just chose. remember then writes it to setting.ini.
    mWorkshop->setShown(findChild<QAction*>(QStringLiteral("WorkshopColumns"))->isChecked());
    mWorkshop->remember();
}

void TNSpec::PartTypeExecute() {
    const std::vector<ChosenRow> rows = chosenRows(mParts->spec, DBGrid1->selectedRows());
    // An empty list means no selection and no current row, so there is nothing to assign a type
    // to.
    if (rows.empty()) {
        return;
    }
    // A settings file that can't be read throws CuttingSettingsError up to runCommand's reporting.
    const QStringList types = readCuttingSettings(settingsPath()).partTypes;
    const QString current = mParts->currentText(specfield::kTip);
    bool ok = false;
    // The current row's type is preselected, or the first entry when it is not in the list
    // (indexOf gives -1, raised to 0). The list is editable, so a new type can be typed in.
    const QString type =
        QInputDialog::getItem(this, QStringLiteral("Part type"),
                              QStringLiteral("Type of the chosen parts:"), types,
                              std::max<qsizetype>(0, types.indexOf(current)), true, &ok)
            .trimmed();
    // Cancel, or a type that is blank after trimming, changes nothing.
    if (!ok || type.isEmpty()) {
        return;
    }
    assignPartType(mParts->spec, rows, type);
}

void TNSpec::UpdateTotals() {
    const PartTotals totals = mParts->totals();
    // While refilling, the caption cached at scan start is used; otherwise msg.lng is read afresh.
    const QString caption =
        mParts->refilling() ? mRefillTotalsCaption : LangText(QStringLiteral("k5"));
    StatusPanel0->setText(
        summaryText(caption, totals.amount, totals.squareMetres, kCyrillicSquareMetres));
}

void TNSpec::UpdateSelectionHint() {
    const SelectionCommands::Summary summary = mSelection->summary();
    // The selection hint uses the Latin square-metre unit, while the totals and the row hint use
    // the Cyrillic one.
    DBGrid1->setToolTip(summaryText(LangText(QStringLiteral("k6")), QString::number(summary.amount),
                                    summary.squareMetres, kLatinSquareMetres));
}

void TNSpec::DBGrid1CellClick(int) {
    UpdateSelectionHint();
}

void TNSpec::DBGrid1KeyDown(int key, Qt::KeyboardModifiers) {
    dataset::Table& table = mParts->spec;
    // Enter posts a row being edited or inserted and refreshes the selection hint; in other states
    // it does nothing here.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const dataset::State state = table.state();
        if (state == dataset::State::Edit || state == dataset::State::Insert) {
            table.post();
            UpdateSelectionHint();
        }
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // Runs before the grid moves: the summary describes the row being left.
        const int pieces = table.field(1).asInteger();
        // For example, a row with 2 pieces and fields 2 and 3 at 600 and 400 shows 600 * 400 * 2 /
        // 1000000 = 0.48.
        const double area = table.field(2).asFloat() * table.field(3).asFloat() * pieces / 1000000;
        DBGrid1->setToolTip(summaryText(LangText(QStringLiteral("k6")), QString::number(pieces),
                                        area, kCyrillicSquareMetres));
    }
}

void TNSpec::N18Click() {
    mSettings->exec();
}

void TNSpec::N19Click() {
    // Ends the application's event loop with exit code 0 rather than closing the window.
    QCoreApplication::exit(0);
}

void TNSpec::N21Click() {
    mAbout->exec();
}

void TNSpec::N22Click() {
    help::showTopic(QString());
}
