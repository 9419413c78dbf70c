#pragma once

#include <QPointer>

#include <functional>
#include <unordered_set>
#include <vector>

#include "Table.h"

namespace dbgrid {

// The rows selected in a grid, as bookmarks into its table, each record at
// most once and in table order. The list never names a record that is gone:
// the table tells when records may have gone (a delete, SQL run behind the
// cursor, close, open), and the list drops the entries of those records
// before it answers, also when the grid heard nothing of the change because
// the table's controls were disabled.
class SelectedRows {
public:
    [[nodiscard]] int count() const;
    // The i-th entry (0-based) in table order.
    [[nodiscard]] dataset::Bookmark at(int index) const;
    [[nodiscard]] bool contains(dataset::Bookmark bookmark) const;
    void clear();
    [[nodiscard]] bool currentRowSelected() const;
    // Adds the current record in its place or takes it out; no change when it
    // already has that state.
    void setCurrentRowSelected(bool selected);

    // For the grid.
    void setTable(dataset::Table* table);
    void setSelected(dataset::Bookmark bookmark, bool selected);
    void remove(dataset::Bookmark bookmark) { setSelected(bookmark, false); }
    // Drops the entries whose records no longer exist.
    void prune();
    std::function<void()> onChanged;

private:
    // Prunes when the table reports that records may have gone since the
    // last look. The list is a cache of the table's state, hence const.
    void sync() const;
    void dropMissing() const;
    void changed() const;

    QPointer<dataset::Table> mTable;
    // The entries and the same entries as a set for lookups; changed only
    // together.
    mutable std::vector<dataset::Bookmark> mBookmarks;
    mutable std::unordered_set<dataset::Bookmark> mMembers;
    mutable quint64 mSeenVersion = 0;
};

}  // namespace dbgrid
