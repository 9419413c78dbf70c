#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

#include "Field.h"
#include "Table.h"
#include "TableStore.h"

namespace dataset {

class Connection;

// The cursor and the pending row of a Table. Every operation re-reads this
// state after each notification it sends: a handler may move, empty, close
// or reopen the table before the operation goes on.
struct Table::Impl {
    explicit Impl(Table* table) : q(table) {}

    [[nodiscard]] bool active() const { return state != State::Inactive; }
    [[nodiscard]] bool pendingRow() const { return state == State::Edit || state == State::Insert; }
    [[nodiscard]] int count() const { return int(rowids.size()); }
    [[nodiscard]] int viewRow() const { return state == State::Insert ? insertAt : cur; }

    void checkActive() const;
    // Posts a changed pending row, drops an unchanged one.
    void settle();
    void drop();
    void flushEditor();
    static void fire(const std::function<void()>& callback);

    [[nodiscard]] QVariant fieldValue(int index) const;
    void assign(int index, const QVariant& value);

    enum class Move { First, Last, By, Bookmark };
    int move(Move kind, int distance, Bookmark target);
    void openRow(bool atEnd);

    Table* q;
    QString folder;
    QString fileName;
    std::vector<FieldDef> defs;
    std::vector<std::unique_ptr<Field>> fields;
    std::shared_ptr<Connection> connection;
    std::unique_ptr<TableStore> store;

    State state = State::Inactive;
    int controlsDisabled = 0;
    bool signalsWereBlocked = false;
    std::vector<qint64> rowids;  // table order, ascending
    int cur = -1;                // index into rowids, -1 when empty
    int insertAt = -1;           // view row of the row in insert mode
    bool eof = true;
    bool bof = true;
    std::vector<QVariant> pending;
    bool modified = false;
    quint64 recordsVersion = 0;
};

}  // namespace dataset
