#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "DatasetError.h"
#include "Field.h"

namespace dataset {

enum class State { Inactive, Browse, Edit, Insert };

// A record's identity that survives moves, inserts and deletes of other rows
// (the SQLite rowid). A bookmark of a deleted row is no longer valid, and it
// never becomes valid again: the rows a table inserts take rowids above every
// one this process has seen in the file, so a record posted after the table
// was emptied (by SQL too) is never reached through an older bookmark.
using Bookmark = qint64;
// What bookmark() answers when there is no current stored record.
inline constexpr Bookmark kNoBookmark = std::numeric_limits<qint64>::min();

// One table of an SQLite file, with the cursor, states and notifications that
// a data-aware form relies on. The table owns the cursor; views mirror it
// through the Qt signals, and the program hangs its reactions on the event
// callbacks (which may throw: the exception leaves through the operation that
// sent the notification).
//
// Notification order:
// - first, next, prior, moveBy, gotoBookmark: post a changed pending row
//   (afterPost) or drop an unchanged one, then beforeScroll, move, afterScroll.
//   A move forward from the end or back from the start does nothing after
//   beforeScroll and sends no afterScroll; neither does any move on an empty
//   table. first and last send afterScroll even when already there.
// - insert: the same post or drop, beforeScroll, an empty row in insert mode
//   at the cursor, afterScroll. A posted new row is appended to the end of the
//   table and stays current.
// - deleteRecord: beforeScroll, delete, afterScroll; in insert mode it drops
//   the new row instead.
// - post: writes the pending row (taking over the grid's open editor first,
//   through the editorFlush hook), back to browse, afterPost.
// - open: afterScroll once when the table is not empty. close: no scroll
//   notification; a pending row is dropped.
// - assigning a field: onFieldChange at once.
class Table : public QObject {
    Q_OBJECT
public:
    explicit Table(QObject* parent = nullptr);
    ~Table() override;

    // The folder that holds the table file (with or without a trailing
    // separator) and the file name, e.g. "spec.db". The SQL table has the
    // file's base name ("spec").
    void setDatabaseName(const QString& folder);
    [[nodiscard]] QString databaseName() const;
    void setTableName(const QString& fileName);
    [[nodiscard]] QString tableName() const;
    // The fields the program expects; open() checks the stored table against
    // them ("Type mismatch for field ...", "Size mismatch for field ...").
    void setFieldDefs(std::vector<FieldDef> defs);

    void open();
    void close();
    // Reloads the rows after a statement changed them behind the cursor; the
    // cursor stays on its record when it still exists. No notification.
    void refresh();
    [[nodiscard]] bool isActive() const;
    [[nodiscard]] State state() const;

    // While controls are disabled the views hear nothing of the table (the
    // handlers above still run); enabling them again tells the views that
    // the rows may all be different. Calls nest. A long run of posts costs a
    // bound grid one relayout instead of one per row.
    void disableControls();
    void enableControls();
    [[nodiscard]] bool controlsDisabled() const;

    [[nodiscard]] int recordCount() const;
    [[nodiscard]] int recNo() const;  // 1-based; 0 when empty
    [[nodiscard]] bool eof() const;
    [[nodiscard]] bool bof() const;
    [[nodiscard]] bool isEmpty() const;

    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);  // returns how far it moved

    [[nodiscard]] Bookmark bookmark() const;
    [[nodiscard]] bool bookmarkValid(Bookmark bookmark) const;
    void gotoBookmark(Bookmark bookmark);
    // The bookmark of the stored record shown at a view row (kNoBookmark for
    // the row in insert mode or a row out of range).
    [[nodiscard]] Bookmark bookmarkAt(int viewRow) const;
    // Position of a bookmark in table order (0-based), or -1.
    [[nodiscard]] int indexOfBookmark(Bookmark bookmark) const;
    // Increases whenever stored records may have gone (a delete, a refresh
    // after SQL, close, open): whoever keeps bookmarks checks them again
    // then, also while the views hear nothing.
    [[nodiscard]] quint64 recordsVersion() const;

    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void deleteRecord();

    [[nodiscard]] int fieldCount() const;
    [[nodiscard]] Field& field(int index);
    [[nodiscard]] Field& fieldByName(const QString& name);
    [[nodiscard]] const std::vector<FieldDef>& fieldDefs() const;

    // Values of any row for display, by 0-based row in table order; the
    // current row shows its pending values. Does not move the cursor.
    [[nodiscard]] QVariant displayValue(int row, int fieldIndex) const;
    // The row in insert mode, when there is one, is counted by rowCountForView
    // and lies at insertRow(); -1 otherwise.
    [[nodiscard]] int rowCountForView() const;
    [[nodiscard]] int insertRow() const;
    [[nodiscard]] int currentRow() const;   // 0-based view row of the cursor, -1 when none
    [[nodiscard]] bool isModified() const;  // pending row changed since edit/insert

    // Event callbacks, as the program's handlers.
    std::function<void()> onBeforeScroll;
    std::function<void()> onAfterScroll;
    std::function<void()> onAfterPost;
    std::function<void(Field&)> onFieldChange;
    // Called by post() before it writes: a bound grid puts its open cell
    // editor's text into the field here.
    std::function<void()> editorFlush;

signals:
    // For views. Each row signal is sent right after the change it reports,
    // before any other notification, so a view that applies them in order
    // stays in step with rowCountForView(). layoutChanged: the rows may all
    // be different (open, close, refresh).
    void layoutChanged();
    // count view rows now lie at first.. (an opened new row, for one).
    void rowsInserted(int first, int count);
    // count view rows that were at first.. are gone.
    void rowsRemoved(int first, int count);
    // The view row at from now lies at to (numbered after the move): a new
    // row that was posted takes its place in table order.
    void rowMoved(int from, int to);
    void currentChanged(int row);
    void rowChanged(int row);
    void stateChanged(dataset::State state);
    // A stored record was deleted (its bookmark is no longer valid).
    void recordDeleted(dataset::Bookmark bookmark);

private:
    friend class Field;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Disables a table's controls for a scope.
class DisabledControls {
public:
    explicit DisabledControls(Table& table) : mTable(table) { mTable.disableControls(); }
    ~DisabledControls() { mTable.enableControls(); }
    DisabledControls(const DisabledControls&) = delete;
    DisabledControls& operator=(const DisabledControls&) = delete;

private:
    Table& mTable;
};

}  // namespace dataset
