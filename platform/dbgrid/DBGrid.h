#pragma once

#include <QColor>
#include <QPointer>
#include <QTableView>

#include <exception>
#include <functional>
#include <vector>

#include "DBGridModel.h"
#include "SelectedRows.h"
#include "Table.h"

#include <QLineEdit>

namespace dbgrid {

class CellDelegate;

// A data-aware grid over a Table. The table owns the cursor; the grid mirrors
// it and turns keys and clicks into table operations: editing in place
// (typing puts the row into edit mode), Insert, Down on the last row, Escape,
// F2, Tab, Ctrl+Delete with a confirmation, cancel on exit, and a multi-row
// selection kept as bookmarks in table order.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    // Binds the grid; the table may be closed. The grid takes the table's
    // editorFlush hook.
    void setTable(dataset::Table* table);
    [[nodiscard]] dataset::Table* table() const { return mTable; }

    // Columns in order: field name, title (empty: the field's display label),
    // width in pixels, optional background.
    void addColumn(const QString& fieldName, const QString& title, int width,
                   const QColor& background = QColor());
    // A column of values that no field holds, shown read-only.
    void addValueColumn(const QString& title, int width,
                        std::function<QVariant(dataset::Bookmark record)> value);
    // Drops the columns from this one on.
    void removeColumnsFrom(int column);
    // The values of the value columns may all have changed.
    void refreshValues();
    [[nodiscard]] int columnCountShown() const { return int(mModel->columns().size()); }
    [[nodiscard]] QString columnTitle(int column) const;

    [[nodiscard]] SelectedRows& selectedRows() { return mSelected; }

    void setHelpContext(int context) { mHelpContext = context; }
    [[nodiscard]] int helpContext() const { return mHelpContext; }

    // The grid column of the cursor (logical index).
    [[nodiscard]] int currentColumn() const { return mColumn; }
    [[nodiscard]] bool isEditing() const { return mEditor != nullptr; }
    [[nodiscard]] QLineEdit* cellEditor() const { return mEditor; }

    // Called before the grid acts on a key (also for keys typed into the
    // cell editor). It may throw; the key is then not handled.
    std::function<void(int key, Qt::KeyboardModifiers modifiers)> onKeyDown;
    // The left button was released over a data cell.
    std::function<void(int column)> onCellClick;
    // F1: help for the grid's help context.
    std::function<void(int context)> onHelp;
    // When set, what a key, click or focus change throws (a conversion error,
    // a handler's failure) is handed here instead of unwinding through Qt's
    // event dispatch; unset, it propagates out of the event.
    std::function<void(const std::exception& error)> onError;
    // Ctrl+Delete asks here; true deletes. Defaults to an OK/Cancel box.
    std::function<bool(const QString& question)> confirmDelete;

    // Puts the cell editor's text into its field when the user typed into it.
    // Throws the field's conversion error and keeps the editor open.
    void flushEditor();

    // For the cell delegate.
    [[nodiscard]] int fieldWidth(int column) const;
    void editorCreated(QLineEdit* editor);
    bool editorEvent(QObject* editor, QEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool event(QEvent* event) override;

private:
    template <typename F>
    void guarded(F&& action);
    bool editorKey(QKeyEvent* key);
    void press(QMouseEvent* event);
    void release(QMouseEvent* event);
    // Acts on a key; false when the key is not the grid's.
    bool gridKey(QKeyEvent* event);
    void moveVertically(int distance, bool shift);
    void moveDown(bool shift);
    void moveUp(bool shift);
    void tabTo(bool backwards);
    void escape();
    void deleteRows();
    void openEditor();
    void closeEditorQuietly();
    void goToViewRow(int row);
    void leftGrid();
    void setColumn(int column);
    void syncCurrent();
    void extendSelection(dataset::Bookmark before);

    void tableLayoutChanged();
    void dropEditor();
    void tableRowsInserted(int first, int count);
    void tableRowsRemoved(int first, int count);
    void tableRowMoved(int from, int to);
    void tableCurrentChanged(int row);
    void tableRowChanged(int row);
    void tableStateChanged();

    QPointer<dataset::Table> mTable;
    DBGridModel* mModel;
    CellDelegate* mDelegate;
    SelectedRows mSelected;
    QPointer<QLineEdit> mEditor;
    bool mEditorModified = false;
    int mColumn = 0;
    int mHelpContext = 0;
    // Shift+arrow selection: the record where it started.
    bool mSelecting = false;
    dataset::Bookmark mAnchor = dataset::kNoBookmark;
    bool mSyncing = false;
    std::vector<QMetaObject::Connection> mConnections;
};

}  // namespace dbgrid
