#include "DBGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

#include "CellDelegate.h"
#include "IndicatorHeader.h"

namespace dbgrid {

using dataset::Bookmark;
using TableState = dataset::State;

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), mModel(new DBGridModel(this)) {
    setModel(mModel);
    mModel->setSelection(&mSelected);
    mDelegate = new CellDelegate(this);
    setItemDelegate(mDelegate);
    // The grid keeps its own selection (bookmarks); the view's is unused.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    setVerticalHeader(new IndicatorHeader(this));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    mSelected.onChanged = [this] { viewport()->update(); };
    confirmDelete = [this](const QString& question) {
        QMessageBox box(QMessageBox::Question, tr("Confirm"), question,
                        QMessageBox::Ok | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Ok);
        return box.exec() == QMessageBox::Ok;
    };
}

DBGrid::~DBGrid() {
    mDelegate->detach();
    for (const auto& connection : mConnections) {
        disconnect(connection);
    }
    if (mTable != nullptr) {
        mTable->editorFlush = nullptr;
    }
}

void DBGrid::setTable(dataset::Table* table) {
    for (const auto& connection : mConnections) {
        disconnect(connection);
    }
    mConnections.clear();
    if (mTable != nullptr) {
        mTable->editorFlush = nullptr;
    }
    closeEditorQuietly();
    mTable = table;
    mSelected.clear();
    mSelected.setTable(table);
    mModel->setTable(table);
    if (table != nullptr) {
        table->editorFlush = [this] { flushEditor(); };
        mConnections = {
            connect(table, &dataset::Table::layoutChanged, this, &DBGrid::tableLayoutChanged),
            connect(table, &dataset::Table::rowsInserted, this, &DBGrid::tableRowsInserted),
            connect(table, &dataset::Table::rowsRemoved, this, &DBGrid::tableRowsRemoved),
            connect(table, &dataset::Table::rowMoved, this, &DBGrid::tableRowMoved),
            connect(table, &dataset::Table::currentChanged, this, &DBGrid::tableCurrentChanged),
            connect(table, &dataset::Table::rowChanged, this, &DBGrid::tableRowChanged),
            connect(table, &dataset::Table::stateChanged, this, &DBGrid::tableStateChanged),
            connect(table, &dataset::Table::recordDeleted, this,
                    [this](Bookmark bookmark) { mSelected.remove(bookmark); }),
        };
    }
    syncCurrent();
}

void DBGrid::addColumn(const QString& fieldName, const QString& title, int width,
                       const QColor& background) {
    auto columns = mModel->columns();
    columns.push_back({fieldName, title, width, background});
    mModel->setColumns(columns);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        horizontalHeader()->resizeSection(int(i), columns[i].width);
    }
    syncCurrent();
}

void DBGrid::addValueColumn(const QString& title, int width,
                            std::function<QVariant(dataset::Bookmark record)> value) {
    auto columns = mModel->columns();
    columns.push_back({QString(), title, width, QColor(), std::move(value)});
    mModel->setColumns(columns);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        horizontalHeader()->resizeSection(int(i), columns[i].width);
    }
    syncCurrent();
}

void DBGrid::removeColumnsFrom(int column) {
    auto columns = mModel->columns();
    if (column < 0 || column >= int(columns.size())) {
        return;
    }
    columns.erase(columns.begin() + column, columns.end());
    mModel->setColumns(columns);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        horizontalHeader()->resizeSection(int(i), columns[i].width);
    }
    setColumn(mColumn);
}

void DBGrid::refreshValues() {
    if (mModel->rowCount() > 0 && mModel->columnCount() > 0) {
        emit mModel->dataChanged(mModel->index(0, 0),
                                 mModel->index(mModel->rowCount() - 1, mModel->columnCount() - 1));
    }
}

QString DBGrid::columnTitle(int column) const {
    return mModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int DBGrid::fieldWidth(int column) const {
    const int field = mModel->fieldIndex(column);
    if (field < 0 || mTable == nullptr) {
        return 0;
    }
    const auto& def = mTable->fieldDefs()[std::size_t(field)];
    return def.type == dataset::FieldType::String ? def.size : 0;
}

template <typename F>
void DBGrid::guarded(F&& action) {
    if (!onError) {
        action();
        return;
    }
    try {
        action();
    } catch (const std::exception& error) {
        onError(error);
    }
}

// --- the cell editor ----------------------------------------------------------

void DBGrid::editorCreated(QLineEdit* editor) {
    mEditor = editor;
    mEditorModified = false;
    connect(editor, &QLineEdit::textEdited, this, [this, editor] {
        if (editor != mEditor || mTable == nullptr || !mTable->isActive()) {
            return;
        }
        mEditorModified = true;
        // Typing puts the row into edit mode.
        if (mTable->state() == TableState::Browse) {
            mTable->edit();
        }
    });
}

void DBGrid::flushEditor() {
    if (mEditor == nullptr || !mEditorModified || mTable == nullptr || !mTable->isActive()) {
        return;
    }
    if (mTable->state() != TableState::Edit && mTable->state() != TableState::Insert) {
        return;
    }
    const int field = mModel->fieldIndex(mColumn);
    if (field < 0) {
        return;
    }
    mTable->field(field).setAsString(mEditor->text());
    mEditorModified = false;
}

bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (mTable == nullptr || !mTable->isActive() || !index.isValid() ||
        index.row() != mTable->currentRow() || mModel->fieldIndex(index.column()) < 0) {
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

void DBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint /*hint*/) {
    if (editor == mEditor) {
        mEditor = nullptr;
        mEditorModified = false;
    }
    const bool hadFocus = editor != nullptr && editor->hasFocus();
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (hadFocus) {
        setFocus();
    }
}

void DBGrid::closeEditorQuietly() {
    if (mEditor != nullptr) {
        closeEditor(mEditor, QAbstractItemDelegate::NoHint);
    }
}

void DBGrid::openEditor() {
    const QModelIndex index = currentIndex();
    if (index.isValid()) {
        QTableView::edit(index);
    }
}

bool DBGrid::editorEvent(QObject* editor, QEvent* event) {
    if (editor != mEditor) {
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        guarded([this] { leftGrid(); });
        return false;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    bool handled = true;
    guarded([&] { handled = editorKey(static_cast<QKeyEvent*>(event)); });
    return handled;
}

bool DBGrid::editorKey(QKeyEvent* key) {
    if (onKeyDown) {
        onKeyDown(key->key(), key->modifiers());
    }
    const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
    switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F1:
        case Qt::Key_F2:
            break;
        case Qt::Key_Insert:
            if (key->modifiers() != Qt::NoModifier) {
                return false;
            }
            break;
        case Qt::Key_Delete:
        case Qt::Key_Home:
        case Qt::Key_End:
            if (!ctrl) {
                return false;
            }
            break;
        default:
            return mEditor == nullptr;  // a handler may have closed the editor
    }
    gridKey(key);
    return true;
}

// --- keys -----------------------------------------------------------------------

void DBGrid::keyPressEvent(QKeyEvent* event) {
    event->accept();
    guarded([this, event] {
        if (onKeyDown) {
            onKeyDown(event->key(), event->modifiers());
        }
        if (gridKey(event)) {
            return;
        }
        const QString text = event->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                               !event->modifiers().testFlag(Qt::ControlModifier);
        if (!printable || !edit(currentIndex(), AnyKeyPressed, event)) {
            event->ignore();
        }
    });
}

bool DBGrid::gridKey(QKeyEvent* event) {
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (event->key() == Qt::Key_F1) {
        if (onHelp) {
            onHelp(mHelpContext);
        }
        return true;
    }
    const bool active = mTable != nullptr && mTable->isActive();
    switch (event->key()) {
        case Qt::Key_Up:
            if (active) {
                moveUp(shift);
            }
            return true;
        case Qt::Key_Down:
            if (active) {
                moveDown(shift);
            }
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            const int rows = std::max(1, viewport()->height() / std::max(1, rowHeight(0)) - 1);
            if (active) {
                moveVertically(event->key() == Qt::Key_PageUp ? -rows : rows, shift);
            }
            return true;
        }
        case Qt::Key_Home:
        case Qt::Key_End: {
            const bool home = event->key() == Qt::Key_Home;
            if (ctrl) {
                if (active) {
                    flushEditor();
                    if (!shift) {
                        mSelected.clear();
                    }
                    mSelecting = false;
                    home ? mTable->first() : mTable->last();
                }
            } else if (columnCountShown() > 0) {
                flushEditor();
                closeEditorQuietly();
                setColumn(horizontalHeader()->logicalIndex(home ? 0 : columnCountShown() - 1));
            }
            return true;
        }
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int visual =
                horizontalHeader()->visualIndex(mColumn) + (event->key() == Qt::Key_Left ? -1 : 1);
            if (visual >= 0 && visual < columnCountShown()) {
                flushEditor();
                closeEditorQuietly();
                setColumn(horizontalHeader()->logicalIndex(visual));
            }
            return true;
        }
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (active) {
                tabTo(event->key() == Qt::Key_Backtab || shift);
            }
            return true;
        case Qt::Key_Escape:
            if (active) {
                escape();
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mEditor != nullptr) {
                flushEditor();
                closeEditorQuietly();
            }
            return true;
        case Qt::Key_F2:
            if (active && mEditor == nullptr) {
                openEditor();
            }
            return true;
        case Qt::Key_Insert:
            if (event->modifiers() != Qt::NoModifier) {
                return false;
            }
            if (active) {
                mSelecting = false;
                mTable->insert();
            }
            return true;
        case Qt::Key_Delete:
            if (!ctrl) {
                return false;
            }
            if (active) {
                deleteRows();
            }
            return true;
        default:
            return false;
    }
}

void DBGrid::moveVertically(int distance, bool shift) {
    flushEditor();
    const Bookmark before = mTable->bookmark();
    if (!shift) {
        mSelected.clear();
        mSelecting = false;
    }
    mTable->moveBy(distance);
    if (shift && mTable != nullptr && mTable->isActive()) {
        extendSelection(before);
    }
}

void DBGrid::moveDown(bool shift) {
    // Leaving an unchanged new row drops it.
    if (mTable->state() == TableState::Insert && !mTable->isModified() && !mEditorModified) {
        if (!shift) {
            mSelected.clear();
        }
        closeEditorQuietly();
        mTable->cancel();
        return;
    }
    moveVertically(1, shift);
    // Down from the last row opens a new one there.
    if (mTable != nullptr && mTable->isActive() && mTable->state() == TableState::Browse &&
        mTable->eof()) {
        mTable->append();
    }
}

void DBGrid::moveUp(bool shift) {
    // An unchanged new row at the end is dropped and the last row, just
    // above it, becomes current; one inside the table is dropped by the move.
    if (mTable->state() == TableState::Insert && !mTable->isModified() && !mEditorModified &&
        mTable->insertRow() >= mTable->recordCount()) {
        if (!shift) {
            mSelected.clear();
        }
        closeEditorQuietly();
        mTable->cancel();
        return;
    }
    moveVertically(-1, shift);
}

void DBGrid::extendSelection(Bookmark before) {
    const Bookmark after = mTable->bookmark();
    if (before == dataset::kNoBookmark || after == dataset::kNoBookmark) {
        return;
    }
    if (!mSelecting || !mTable->bookmarkValid(mAnchor)) {
        mSelecting = true;
        mAnchor = before;
        mSelected.setSelected(before, true);
    }
    const int anchor = mTable->indexOfBookmark(mAnchor);
    const int from = mTable->indexOfBookmark(before);
    const int to = mTable->indexOfBookmark(after);
    if (from == to) {
        return;
    }
    const int step = to > from ? 1 : -1;
    const bool extending = std::abs(to - anchor) > std::abs(from - anchor);
    // Rows passed away from the anchor join the selection; rows passed on
    // the way back to it leave it.
    for (int row = from; row != to + step; row += step) {
        const int distance = std::abs(row - anchor);
        if (extending) {
            mSelected.setSelected(mTable->bookmarkAt(row), true);
        } else if (row != to && distance > std::abs(to - anchor)) {
            mSelected.setSelected(mTable->bookmarkAt(row), false);
        }
    }
}

void DBGrid::tabTo(bool backwards) {
    flushEditor();
    closeEditorQuietly();
    const int count = columnCountShown();
    if (count == 0) {
        return;
    }
    const int visual = horizontalHeader()->visualIndex(mColumn);
    if (!backwards) {
        if (visual + 1 < count) {
            setColumn(horizontalHeader()->logicalIndex(visual + 1));
        } else {
            setColumn(horizontalHeader()->logicalIndex(0));
            moveDown(false);
        }
    } else if (visual > 0) {
        setColumn(horizontalHeader()->logicalIndex(visual - 1));
    } else if (mTable->recNo() > 1 || mTable->state() == TableState::Insert) {
        setColumn(horizontalHeader()->logicalIndex(count - 1));
        moveUp(false);
    }
}

void DBGrid::escape() {
    if (mEditor != nullptr && mEditorModified) {
        // First undo the typing in the cell.
        mEditor->setText(
            mModel->index(mTable->currentRow(), mColumn).data(Qt::EditRole).toString());
        mEditor->selectAll();
        mEditorModified = false;
        return;
    }
    closeEditorQuietly();
    mTable->cancel();
}

void DBGrid::deleteRows() {
    if (mTable->isEmpty()) {
        return;
    }
    const int selected = mSelected.count();
    const QString question =
        selected > 1 ? tr("Delete all selected records?") : tr("Delete record?");
    if (confirmDelete && !confirmDelete(question)) {
        return;
    }
    closeEditorQuietly();
    if (selected == 0) {
        mTable->deleteRecord();
        return;
    }
    std::vector<Bookmark> marks;
    for (int i = 0; i < selected; ++i) {
        marks.push_back(mSelected.at(i));
    }
    for (Bookmark mark : marks) {
        if (mTable == nullptr || !mTable->isActive()) {
            break;
        }
        if (!mTable->bookmarkValid(mark)) {
            continue;
        }
        mTable->gotoBookmark(mark);
        mTable->deleteRecord();
    }
    mSelected.clear();
}

// --- mouse and focus ------------------------------------------------------------

void DBGrid::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    guarded([this, event] { press(event); });
}

void DBGrid::press(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid() || mTable == nullptr ||
        !mTable->isActive()) {
        return;
    }
    const bool onCurrent = index.row() == mTable->currentRow() && index.column() == mColumn;
    setProperty("detalexPressedOnCurrent", onCurrent && mEditor == nullptr);
    if (!onCurrent) {
        flushEditor();
        closeEditorQuietly();
    }
    goToViewRow(index.row());
    setColumn(index.column());
    mSelecting = false;
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        mSelected.setCurrentRowSelected(!mSelected.currentRowSelected());
    } else {
        mSelected.clear();
        mSelected.setCurrentRowSelected(true);
    }
}

void DBGrid::mouseReleaseEvent(QMouseEvent* event) {
    guarded([this, event] { release(event); });
}

void DBGrid::release(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        return;
    }
    const bool reopen = property("detalexPressedOnCurrent").toBool();
    setProperty("detalexPressedOnCurrent", false);
    if (onCellClick) {
        onCellClick(index.column());
    }
    // A click on the current cell opens its editor.
    if (reopen && mTable != nullptr && mTable->isActive() && index.row() == mTable->currentRow() &&
        index.column() == mColumn && mEditor == nullptr) {
        openEditor();
    }
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void DBGrid::goToViewRow(int row) {
    if (row == mTable->currentRow()) {
        return;
    }
    const Bookmark target = mTable->bookmarkAt(row);
    if (target == dataset::kNoBookmark) {
        return;
    }
    mTable->gotoBookmark(target);
}

void DBGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    guarded([this] { leftGrid(); });
}

void DBGrid::leftGrid() {
    QWidget* now = QApplication::focusWidget();
    if (now != nullptr && (now == this || isAncestorOf(now))) {
        return;
    }
    // Cancel on exit: a new row left unchanged is dropped.
    if (mTable != nullptr && mTable->isActive() && mTable->state() == TableState::Insert &&
        !mTable->isModified() && !mEditorModified) {
        closeEditorQuietly();
        mTable->cancel();
    }
}

bool DBGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTipChange) {
        mModel->setToolTip(toolTip());
    }
    return QTableView::event(event);
}

// --- following the table ----------------------------------------------------------

void DBGrid::setColumn(int column) {
    mColumn = std::clamp(column, 0, std::max(0, columnCountShown() - 1));
    syncCurrent();
}

void DBGrid::syncCurrent() {
    if (mSyncing) {
        return;
    }
    mSyncing = true;
    const int row = mTable != nullptr ? mTable->currentRow() : -1;
    const QModelIndex index = mModel->index(row, mColumn);
    if (index != currentIndex()) {
        if (index.isValid()) {
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        } else {
            selectionModel()->clearCurrentIndex();
        }
    }
    if (index.isValid()) {
        scrollTo(index);
    }
    mSyncing = false;
}

void DBGrid::tableLayoutChanged() {
    dropEditor();
    mModel->reset();
    mSelected.prune();
    syncCurrent();
}

void DBGrid::dropEditor() {
    // The rows changed under the view: any open editor belongs to a row that
    // has been written or dropped by now. It goes without a word back to the
    // grid (mEditor is cleared first), so its focus loss cancels nothing.
    QLineEdit* editor = mEditor;
    mEditor = nullptr;
    mEditorModified = false;
    if (editor != nullptr) {
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// A new, posted or dropped row changes only its own place in the view: the
// grid follows it row by row, so a scan that fills a large table pays for
// one row per post, not for the whole table.
void DBGrid::tableRowsInserted(int first, int count) {
    dropEditor();
    mModel->rowsInserted(first, count);
    syncCurrent();
}

void DBGrid::tableRowsRemoved(int first, int count) {
    dropEditor();
    mModel->rowsRemoved(first, count);
    syncCurrent();
}

void DBGrid::tableRowMoved(int from, int to) {
    dropEditor();
    mModel->rowMoved(from, to);
    syncCurrent();
}

void DBGrid::tableCurrentChanged(int /*row*/) {
    closeEditorQuietly();
    mModel->indicatorChanged();
    syncCurrent();
}

void DBGrid::tableRowChanged(int row) {
    mModel->rowUpdated(row);
}

void DBGrid::tableStateChanged() {
    mModel->indicatorChanged();
    viewport()->update();
}

}  // namespace dbgrid
