#pragma once

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace dataset {
class Connection;
class Statement;
}  // namespace dataset

// What a scan learns about each part's board beside its row in `spec`: the
// thickness, the material and the grain read from the drawing. It lives in a
// second table "board" of the same file, keyed by the entity's handle, so that
// the table `spec` keeps its fields and a file written before this table
// existed opens as it is; its parts simply have no board until the next scan.
struct PartBoard {
    double thickness = 0;
    QString material;
    // The grain written in the drawing ("1" or "0"); nothing when the drawing
    // holds none, so that the part type decides.
    std::optional<bool> grain;
};

class PartBoards {
public:
    // The table file, e.g. the data folder's "spec.db"; the connection is the
    // one the parts table uses when it is open.
    explicit PartBoards(const QString& tableFile);
    ~PartBoards();
    PartBoards(const PartBoards&) = delete;
    PartBoards& operator=(const PartBoards&) = delete;

    // Forgets every board; a scan does this when it empties `spec`.
    void clear();
    // Keeps the board of the part with this handle, replacing an older one.
    // The boards of a scan are written together, in one transaction, by
    // flush(), by any other call, or when this object goes; a scan that stops
    // early keeps the boards of the rows it posted.
    void store(const QString& handle, const PartBoard& board);
    void flush();
    // Changes the grain of a part that has a board; false when it has none.
    bool setGrain(const QString& handle, std::optional<bool> grain);
    // Every board by handle.
    [[nodiscard]] std::map<QString, PartBoard> all();

private:
    void ensureTable();

    std::shared_ptr<dataset::Connection> mConnection;
    bool mTableReady = false;
    std::vector<std::pair<QString, PartBoard>> mPending;
};
