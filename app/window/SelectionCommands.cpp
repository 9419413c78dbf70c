/*
 * Changes and reads the grid's row selection by walking the table cursor, and deletes the selected
 * rows after a Yes/No question whose default is Yes. Each command moves the cursor and leaves it
 * where its walk ends.
 */
#include "SelectionCommands.h"

#include <QMessageBox>

#include "DBGrid.h"
#include "Table.h"

namespace {
// Walks every record from the first, moving the real cursor, and sets each
// one's selected state from what it was.
template <typename Choose>
void walkSelection(dataset::Table& table, dbgrid::DBGrid& grid, Choose choose) {
    auto& selection = grid.selectedRows();
    if (table.recordCount() == 0) {
        return;
    }
    table.first();
    while (!table.eof()) {
        // The grid's selection follows the current row, so each step marks the record the cursor
        // now stands on.
        selection.setCurrentRowSelected(choose(selection.currentRowSelected()));
        table.next();
    }
}
}  // namespace

SelectionCommands::SelectionCommands(dataset::Table& table, dbgrid::DBGrid& grid)
    : mTable(table), mGrid(grid) {}

void SelectionCommands::selectAll() {
    walkSelection(mTable, mGrid, [](bool) { return true; });
}

void SelectionCommands::invert() {
    walkSelection(mTable, mGrid, [](bool selected) { return !selected; });
}

void SelectionCommands::unselect() {
    mGrid.selectedRows().clear();
}

bool SelectionCommands::deleteSelected(QWidget* parent) {
    auto& selection = mGrid.selectedRows();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                    QStringLiteral("Delete ") + QString::number(selection.count()) +
                        QStringLiteral(" record(s) ?"),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("DeleteQuestion"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes) {
        return false;
    }
    // The count is taken before any deletion, since it shrinks as rows go. A deleted row is not
    // followed by next(), while a kept one is.
    const int passes = mTable.recordCount();
    mTable.first();
    for (int pass = 0; pass < passes; ++pass) {
        if (selection.currentRowSelected()) {
            mTable.deleteRecord();
        } else {
            mTable.next();
        }
    }
    return true;
}

SelectionCommands::Summary SelectionCommands::summary() {
    auto& selection = mGrid.selectedRows();
    Summary summary;
    for (int i = 0; i < selection.count(); ++i) {
        mTable.gotoBookmark(selection.at(i));
        const int pieces = mTable.field(1).asInteger();
        // For example, 2 pieces with fields 2 and 3 at 600 and 400 add 2 * 600 * 400 / 1000000 =
        // 0.48 to squareMetres and 2 to amount.
        summary.squareMetres +=
            pieces * mTable.field(2).asFloat() * mTable.field(3).asFloat() / 1000000;
        summary.amount += pieces;
    }
    return summary;
}
