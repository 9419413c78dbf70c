/*
 * Edits the cutting settings as text: general fields, a table of boards with sheet sizes of their
 * own, a table of edge bands and a table of default edges by part type. Every show reloads all of
 * it from the settings file through fill, so edits left with Cancel are gone the next time. Apply
 * reads the widgets back, drops wholly empty table lines and hands the strings to
 * writeCuttingTexts. A CuttingSettingsError from that is shown in a message box and the dialog
 * stays open, while success closes it with accept.
 */
#include "CuttingDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Application.h"
#include "CuttingSettings.h"
#include "SettingValues.h"

namespace {

enum BoardColumn { kMaterial, kThickness, kSheet, kColumns };
enum BandColumn { kBandName, kBandThickness, kBandPrice, kBandColumns };
// Column indices for the three tables; the last value of each is its column count. texts() reads
// kEdgeCount edge cells after the type, so the type-edges headers must give at least that many
// edge columns.
enum TypeEdgesColumn { kEdgesType, kEdgesL1, kEdgesColumns = kEdgesL1 + int(kEdgeCount) };

QLineEdit* edit(QWidget* parent, const char* name) {
    auto* line = new QLineEdit(parent);
    line->setObjectName(QString::fromLatin1(name));
    return line;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, Enter in a line edit does not press one of these buttons.
    b->setAutoDefault(false);
    return b;
}

// A list of lines the user edits in place, with buttons that add a line and
// remove the current one.
QTableWidget* lineTable(QWidget* parent, const char* name, const QStringList& headers,
                        QVBoxLayout* into) {
    // The first column stretches, and the buttons are named after the table, as in "bandsAdd" and
    // "bandsRemove".
    auto* table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* add = button(parent, (QByteArray(name) + "Add").constData(), QStringLiteral("Add"));
    auto* remove =
        button(parent, (QByteArray(name) + "Remove").constData(), QStringLiteral("Remove"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(remove);
    into->addWidget(table, 1);
    into->addLayout(buttons);
    // Add gives each cell of the new line an empty item, so the line can be edited and read back,
    // then opens its first cell for typing.
    QObject::connect(add, &QPushButton::clicked, table, [table] {
        const int row = table->rowCount();
        table->insertRow(row);
        for (int column = 0; column < table->columnCount(); ++column) {
            table->setItem(row, column, new QTableWidgetItem);
        }
        table->setCurrentCell(row, 0);
        table->editItem(table->item(row, 0));
    });
    QObject::connect(remove, &QPushButton::clicked, table, [table] {
        // Remove does nothing when no row is current.
        if (table->currentRow() >= 0) {
            table->removeRow(table->currentRow());
        }
    });
    return table;
}

void addLine(QTableWidget* table, const QStringList& cells) {
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < table->columnCount(); ++column) {
        // cells.value gives an empty string past the end of the list, so a short list leaves the
        // remaining cells blank.
        table->setItem(row, column, new QTableWidgetItem(cells.value(column)));
    }
}

// The lines of a table, each as its cells; a line left wholly empty is none.
std::vector<QStringList> lines(const QTableWidget* table) {
    std::vector<QStringList> result;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        bool empty = true;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            // A cell without an item counts as empty text.
            cells << (item ? item->text() : QString());
            // Cells holding only spaces count as empty, but kept lines are returned untrimmed.
            empty = empty && cells.back().trimmed().isEmpty();
        }
        if (!empty) {
            // Each kept line has exactly columnCount cells, and texts() indexes them directly.
            result.push_back(cells);
        }
    }
    return result;
}

}  // namespace

CuttingDialog::CuttingDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CuttingDialog"));
    setWindowTitle(QStringLiteral("Cutting settings"));

    // These fields are filled on each show, not here.
    sheet = edit(this, "sheet");
    kerf = edit(this, "kerf");
    trim = edit(this, "trim");
    stages = edit(this, "stages");
    grain = edit(this, "grain");
    sheet->setToolTip(QStringLiteral("Length x width, as in 2800x2070"));
    grain->setToolTip(QStringLiteral("Part types separated by ';'"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Sheet (length x width), mm"), sheet);
    form->addRow(QStringLiteral("Kerf, mm"), kerf);
    form->addRow(QStringLiteral("Trim on each edge, mm"), trim);
    form->addRow(QStringLiteral("Guillotine stages"), stages);

    // The boards table and its buttons are wired at the end of the constructor, and texts() skips
    // its wholly empty lines separately.
    boards = new QTableWidget(0, kColumns, this);
    boards->setObjectName(QStringLiteral("boards"));
    boards->setHorizontalHeaderLabels(
        {QStringLiteral("Material"), QStringLiteral("Thickness, mm"), QStringLiteral("Sheet, mm")});
    boards->horizontalHeader()->setSectionResizeMode(kMaterial, QHeaderView::Stretch);
    boards->verticalHeader()->hide();
    boards->setSelectionBehavior(QAbstractItemView::SelectRows);
    addBoard = button(this, "addBoard", QStringLiteral("Add"));
    removeBoard = button(this, "removeBoard", QStringLiteral("Remove"));
    auto* boardButtons = new QHBoxLayout;
    boardButtons->addStretch();
    boardButtons->addWidget(addBoard);
    boardButtons->addWidget(removeBoard);

    auto* grainForm = new QFormLayout;
    grainForm->addRow(QStringLiteral("Part types with grain"), grain);
    types = edit(this, "types");
    types->setToolTip(QStringLiteral("Part types separated by ';'"));
    grainForm->addRow(QStringLiteral("Part types"), types);

    auto* bandLayout = new QVBoxLayout;
    bandLayout->addWidget(new QLabel(QStringLiteral("Edge bands:"), this));
    bands = lineTable(this, "bands",
                      {QStringLiteral("Band"), QStringLiteral("Thickness, mm"),
                       QStringLiteral("Price per metre")},
                      bandLayout);
    bandAllowance = edit(this, "bandAllowance");
    bandOverlength = edit(this, "bandOverlength");
    auto* bandForm = new QFormLayout;
    bandForm->addRow(QStringLiteral("Milled off each banded edge, mm"), bandAllowance);
    bandForm->addRow(QStringLiteral("Added to each edge when ordering, mm"), bandOverlength);
    bandLayout->addLayout(bandForm);
    bandLayout->addWidget(new QLabel(QStringLiteral("Default edges by part type:"), this));
    typeEdges = lineTable(this, "typeEdges",
                          {QStringLiteral("Part type"), QStringLiteral("L1"), QStringLiteral("L2"),
                           QStringLiteral("W1"), QStringLiteral("W2")},
                          bandLayout);

    apply = button(this, "apply", QStringLiteral("Apply"));
    cancel = button(this, "cancel", QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Sheets of other sizes, by board:"), this));
    layout->addWidget(boards, 1);
    layout->addLayout(boardButtons);
    layout->addLayout(grainForm);
    layout->addLayout(bandLayout);
    layout->addLayout(buttons);
    resize(520, 720);

    connect(addBoard, &QPushButton::clicked, this, [this] {
        const int row = boards->rowCount();
        boards->insertRow(row);
        for (int column = 0; column < kColumns; ++column) {
            boards->setItem(row, column, new QTableWidgetItem);
        }
        boards->setCurrentCell(row, kMaterial);
        boards->editItem(boards->item(row, kMaterial));
    });
    connect(removeBoard, &QPushButton::clicked, this, [this] {
        if (boards->currentRow() >= 0) {
            boards->removeRow(boards->currentRow());
        }
    });
    // Apply runs inside runReportingErrors, so errors other than the CuttingSettingsError that
    // applyClick handles itself pass through it.
    connect(apply, &QPushButton::clicked, this,
            [this] { runReportingErrors([this] { applyClick(); }); });
    // Cancel rejects without writing anything.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CuttingDialog::showEvent(QShowEvent* event) {
    // Loading comes before the base showEvent so the fields are filled when the dialog appears. If
    // reading throws, fill is never reached and the fields keep what they held.
    runReportingErrors([this] { load(); });
    QDialog::showEvent(event);
}

void CuttingDialog::load() {
    fill(readCuttingTexts(settingsPath()));
}

void CuttingDialog::fill(const CuttingTexts& texts) {
    sheet->setText(texts.sheet);
    kerf->setText(texts.kerf);
    trim->setText(texts.trim);
    stages->setText(texts.stages);
    grain->setText(texts.grain);
    types->setText(texts.types);
    bandAllowance->setText(texts.bandAllowance);
    bandOverlength->setText(texts.bandOverlength);
    // Each table is emptied first, so loading again does not add the lines twice.
    bands->setRowCount(0);
    for (const CuttingTexts::Band& band : texts.bands) {
        addLine(bands, {band.name, band.thickness, band.price});
    }
    typeEdges->setRowCount(0);
    for (const CuttingTexts::TypeEdges& line : texts.typeEdges) {
        // The type goes in the first column, then the edge texts in their stored order.
        addLine(typeEdges,
                QStringList{line.type} + QStringList(line.edges.begin(), line.edges.end()));
    }
    boards->setRowCount(0);
    for (const CuttingTexts::Board& board : texts.boards) {
        const int row = boards->rowCount();
        boards->insertRow(row);
        boards->setItem(row, kMaterial, new QTableWidgetItem(board.material));
        boards->setItem(row, kThickness, new QTableWidgetItem(board.thickness));
        boards->setItem(row, kSheet, new QTableWidgetItem(board.sheet));
    }
}

// Copies every widget's text without checking it. Board lines are read cell by cell, so a missing
// item gives an empty string, and wholly empty lines are skipped as lines() does for the other
// tables.
CuttingTexts CuttingDialog::texts() const {
    CuttingTexts texts;
    texts.sheet = sheet->text();
    texts.kerf = kerf->text();
    texts.trim = trim->text();
    texts.stages = stages->text();
    texts.grain = grain->text();
    texts.types = types->text();
    texts.bandAllowance = bandAllowance->text();
    texts.bandOverlength = bandOverlength->text();
    for (const QStringList& cells : lines(bands)) {
        texts.bands.push_back({cells[kBandName], cells[kBandThickness], cells[kBandPrice]});
    }
    for (const QStringList& cells : lines(typeEdges)) {
        CuttingTexts::TypeEdges line{cells[kEdgesType], {}};
        for (std::size_t e = 0; e < kEdgeCount; ++e) {
            line.edges[e] = cells[kEdgesL1 + int(e)];
        }
        texts.typeEdges.push_back(line);
    }
    for (int row = 0; row < boards->rowCount(); ++row) {
        const auto cell = [&](int column) {
            const QTableWidgetItem* item = boards->item(row, column);
            return item ? item->text() : QString();
        };
        // A line left wholly empty is no board.
        if (cell(kMaterial).trimmed().isEmpty() && cell(kThickness).trimmed().isEmpty() &&
            cell(kSheet).trimmed().isEmpty()) {
            continue;
        }
        texts.boards.push_back({cell(kMaterial), cell(kThickness), cell(kSheet)});
    }
    return texts;
}

void CuttingDialog::applyClick() {
    try {
        // On a CuttingSettingsError the dialog stays open with the values as typed, so the user
        // can correct them.
        writeCuttingTexts(settingsPath(), texts());
    } catch (const CuttingSettingsError& error) {
        showError(QString::fromStdString(error.what()));
        return;
    }
    // accept closes the dialog, and exec() in the caller returns Accepted.
    accept();
}

void CuttingDialog::showError(const QString& text) {
    // The box is modal over the dialog and named so that it can be found by name.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("CuttingErrorBox"));
    box.exec();
}
