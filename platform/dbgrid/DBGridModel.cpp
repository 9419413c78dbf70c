#include "DBGridModel.h"

#include <algorithm>

#include <QApplication>
#include <QPalette>

#include "NumberText.h"
#include "SelectedRows.h"

namespace dbgrid {

DBGridModel::DBGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void DBGridModel::setTable(dataset::Table* table) {
    beginResetModel();
    mTable = table;
    mRows = tableRows();
    mIndicatorRow = -1;
    endResetModel();
}

void DBGridModel::setColumns(std::vector<Column> columns) {
    beginResetModel();
    mColumns = std::move(columns);
    mRows = tableRows();
    mIndicatorRow = -1;
    endResetModel();
}

int DBGridModel::fieldIndex(int column) const {
    if (mTable == nullptr || column < 0 || column >= int(mColumns.size())) {
        return -1;
    }
    const auto& defs = mTable->fieldDefs();
    for (std::size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].name.compare(mColumns[std::size_t(column)].fieldName, Qt::CaseInsensitive) ==
            0) {
            return int(i);
        }
    }
    return -1;
}

int DBGridModel::tableRows() const {
    return mTable != nullptr ? mTable->rowCountForView() : 0;
}

int DBGridModel::rowCount(const QModelIndex& parent) const {
    // The count the view was told, which between a table change and its
    // signal may differ from the table's.
    return parent.isValid() ? 0 : mRows;
}

int DBGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(mColumns.size());
}

QVariant DBGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || mTable == nullptr) {
        return {};
    }
    const Column& column = mColumns[std::size_t(index.column())];
    const bool selected =
        mSelection != nullptr && mSelection->contains(mTable->bookmarkAt(index.row()));
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (column.value) {
                const dataset::Bookmark record = mTable->bookmarkAt(index.row());
                return record == dataset::kNoBookmark ? QVariant() : column.value(record);
            }
            return dataset::displayText(
                mTable->displayValue(index.row(), fieldIndex(index.column())));
        case Qt::BackgroundRole:
            if (selected) {
                return QApplication::palette().brush(QPalette::Highlight);
            }
            if (column.background.isValid()) {
                return column.background;
            }
            return {};
        case Qt::ForegroundRole:
            if (selected) {
                return QApplication::palette().brush(QPalette::HighlightedText);
            }
            return {};
        case Qt::ToolTipRole:
            return mToolTip.isEmpty() ? QVariant() : QVariant(mToolTip);
        default:
            return {};
    }
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || mTable == nullptr) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= int(mColumns.size())) {
            return {};
        }
        const Column& column = mColumns[std::size_t(section)];
        if (!column.title.isEmpty()) {
            return column.title;
        }
        const int field = fieldIndex(section);
        return field >= 0 ? mTable->fieldDefs()[std::size_t(field)].displayLabel : column.fieldName;
    }
    // The indicator: the current row and its state.
    if (section != mTable->currentRow()) {
        return QString();
    }
    switch (mTable->state()) {
        case dataset::State::Edit:
            return QStringLiteral("I");
        case dataset::State::Insert:
            return QStringLiteral("*");
        default:
            return QStringLiteral("\u25B6");
    }
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void DBGridModel::reset() {
    beginResetModel();
    mRows = tableRows();
    mIndicatorRow = -1;
    endResetModel();
}

void DBGridModel::rowsInserted(int first, int count) {
    if (count <= 0 || first < 0 || first > mRows || tableRows() != mRows + count) {
        reset();
        return;
    }
    beginInsertRows({}, first, first + count - 1);
    mRows += count;
    if (mIndicatorRow >= first) {
        mIndicatorRow += count;
    }
    endInsertRows();
}

void DBGridModel::rowsRemoved(int first, int count) {
    if (count <= 0 || first < 0 || first + count > mRows || tableRows() != mRows - count) {
        reset();
        return;
    }
    beginRemoveRows({}, first, first + count - 1);
    mRows -= count;
    if (mIndicatorRow >= first + count) {
        mIndicatorRow -= count;
    } else if (mIndicatorRow >= first) {
        mIndicatorRow = -1;
    }
    endRemoveRows();
}

void DBGridModel::rowMoved(int from, int to) {
    if (from < 0 || from >= mRows || to < 0 || to >= mRows || tableRows() != mRows) {
        reset();
        return;
    }
    if (from == to) {
        rowUpdated(to);
        return;
    }
    // The rows between the two places each show their neighbour's record now;
    // the number of rows stays. Told as changed data: a removal and an
    // insertion cost the view's headers a pass over every row, and a move
    // makes the view lay out all its rows, either of which makes each post
    // cost the whole table.
    const int indicator = mIndicatorRow;
    if (!mColumns.empty()) {
        emit dataChanged(index(std::min(from, to), 0),
                         index(std::max(from, to), int(mColumns.size()) - 1));
    }
    emit headerDataChanged(Qt::Vertical, std::min(from, to), std::max(from, to));
    if (indicator == from) {
        mIndicatorRow = to;
    } else if (from < indicator && indicator <= to) {
        mIndicatorRow = indicator - 1;
    } else if (to <= indicator && indicator < from) {
        mIndicatorRow = indicator + 1;
    }
}

void DBGridModel::rowUpdated(int row) {
    if (row < 0 || row >= mRows || mColumns.empty()) {
        return;
    }
    emit dataChanged(index(row, 0), index(row, int(mColumns.size()) - 1));
}

void DBGridModel::indicatorChanged() {
    // Only the rows that lose and gain the indicator: a scan moves it once
    // per row of a table of thousands.
    const int rows = rowCount();
    const int current = mTable != nullptr ? mTable->currentRow() : -1;
    for (int row : {mIndicatorRow, current}) {
        if (row >= 0 && row < rows) {
            emit headerDataChanged(Qt::Vertical, row, row);
        }
    }
    mIndicatorRow = current;
}

}  // namespace dbgrid
