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

QLineEdit* edit(QWidget* parent, const char* name) {
    auto* line = new QLineEdit(parent);
    line->setObjectName(QString::fromLatin1(name));
    return line;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

CuttingDialog::CuttingDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CuttingDialog"));
    setWindowTitle(QStringLiteral("Cutting settings"));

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
    layout->addLayout(buttons);
    resize(460, 420);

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
    connect(apply, &QPushButton::clicked, this,
            [this] { runReportingErrors([this] { applyClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CuttingDialog::showEvent(QShowEvent* event) {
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
    boards->setRowCount(0);
    for (const CuttingTexts::Board& board : texts.boards) {
        const int row = boards->rowCount();
        boards->insertRow(row);
        boards->setItem(row, kMaterial, new QTableWidgetItem(board.material));
        boards->setItem(row, kThickness, new QTableWidgetItem(board.thickness));
        boards->setItem(row, kSheet, new QTableWidgetItem(board.sheet));
    }
}

CuttingTexts CuttingDialog::texts() const {
    CuttingTexts texts;
    texts.sheet = sheet->text();
    texts.kerf = kerf->text();
    texts.trim = trim->text();
    texts.stages = stages->text();
    texts.grain = grain->text();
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
        writeCuttingTexts(settingsPath(), texts());
    } catch (const CuttingSettingsError& error) {
        showError(QString::fromStdString(error.what()));
        return;
    }
    accept();
}

void CuttingDialog::showError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("CuttingErrorBox"));
    box.exec();
}
