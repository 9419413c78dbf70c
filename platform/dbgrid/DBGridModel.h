#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>

#include <functional>
#include <vector>

#include "Table.h"

namespace dbgrid {

class SelectedRows;

// One column of the grid: the field it shows, its title (empty: the field's
// display label), its width in pixels and an optional background. A column
// with a value function and no field shows what the function gives for each
// stored record, and cannot be edited in place.
struct Column {
    QString fieldName;
    QString title;
    int width = 64;
    QColor background;
    std::function<QVariant(dataset::Bookmark record)> value = {};
};

// Mirrors a Table for the view: rows in view order (with the row in insert
// mode), values for display, the indicator in the vertical header.
class DBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DBGridModel(QObject* parent = nullptr);

    void setTable(dataset::Table* table);
    [[nodiscard]] dataset::Table* table() const { return mTable; }
    void setSelection(const SelectedRows* selection) { mSelection = selection; }
    void setColumns(std::vector<Column> columns);
    [[nodiscard]] const std::vector<Column>& columns() const { return mColumns; }
    // The table's field index of a column, or -1.
    [[nodiscard]] int fieldIndex(int column) const;
    void setToolTip(const QString& text) { mToolTip = text; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Follow the table's row signals; each checks that the table agrees
    // with the change and falls back to a reset when it does not.
    void reset();
    void rowsInserted(int first, int count);
    void rowsRemoved(int first, int count);
    void rowMoved(int from, int to);
    void rowUpdated(int row);
    void indicatorChanged();

private:
    [[nodiscard]] int tableRows() const;

    QPointer<dataset::Table> mTable;
    const SelectedRows* mSelection = nullptr;
    std::vector<Column> mColumns;
    QString mToolTip;
    int mRows = 0;           // the rows the view has been told about
    int mIndicatorRow = -1;  // where the indicator was last shown
};

}  // namespace dbgrid
