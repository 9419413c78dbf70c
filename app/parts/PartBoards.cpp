/*
 * Keeps each part's board in a table named board in the table file, keyed by handle. store only
 * queues boards, and flush writes the queue inside one savepoint. setGrain and all flush first, so
 * they see queued boards, and the destructor flushes what is left, swallowing any failure. Writes
 * create the table when it is missing, but all only reads a table that already exists.
 */
#include "PartBoards.h"

#include "Connection.h"
#include "Statement.h"

namespace {
// IF NOT EXISTS lets ensureTable run against a file that already has the table without changing
// it.
const QString kCreate = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS board (Handle VARCHAR(15) PRIMARY KEY NOT NULL, "
    "Thickness DOUBLE NOT NULL, Material VARCHAR(50) NOT NULL, Grain INTEGER)");
}  // namespace

PartBoards::PartBoards(const QString& tableFile)
    : mConnection(dataset::Connection::open(tableFile)) {}

PartBoards::~PartBoards() {
    try {
        flush();
    } catch (const std::exception&) {
        // Boards are a help for the cutting plan; the parts list stands
        // without them, and the next scan writes them again.
    }
}

void PartBoards::ensureTable() {
    // mTableReady remembers that the table exists, so the create statement runs at most once per
    // object.
    if (!mTableReady) {
        mConnection->exec(kCreate);
        mTableReady = true;
    }
}

void PartBoards::clear() {
    // The queue is emptied first, so a board stored before clear never reaches the file.
    mPending.clear();
    ensureTable();
    mConnection->exec(QStringLiteral("DELETE FROM board"));
}

void PartBoards::store(const QString& handle, const PartBoard& board) {
    // Duplicates stay in the queue; on flush the later one wins through INSERT OR REPLACE on the
    // primary key.
    mPending.emplace_back(handle, board);
}

void PartBoards::flush() {
    if (mPending.empty()) {
        return;
    }
    ensureTable();
    // A savepoint: alone it is a transaction, and inside a scan's it is a
    // part of that one.
    mConnection->exec(QStringLiteral("SAVEPOINT boards"));
    try {
        dataset::Statement insert(*mConnection,
                                  QStringLiteral("INSERT OR REPLACE INTO board "
                                                 "(Handle, Thickness, Material, Grain) "
                                                 "VALUES (?, ?, ?, ?)"));
        for (const auto& [handle, board] : mPending) {
            // reset before each round of binds lets one prepared statement serve every board.
            insert.reset();
            insert.bind(1, handle);
            insert.bind(2, board.thickness);
            insert.bind(3, board.material);
            // Grain is stored as 1, 0 or NULL; NULL leaves the decision to the part type.
            insert.bind(4, board.grain ? QVariant(*board.grain ? 1 : 0) : QVariant());
            insert.step();
        }
        mConnection->exec(QStringLiteral("RELEASE boards"));
    } catch (...) {
        // Rolling back to the savepoint undoes this flush's inserts, and RELEASE then ends it; the
        // queue is cleared so a failed batch is not tried again.
        mConnection->exec(QStringLiteral("ROLLBACK TO boards"));
        mConnection->exec(QStringLiteral("RELEASE boards"));
        mPending.clear();
        throw;
    }
    mPending.clear();
}

bool PartBoards::setGrain(const QString& handle, std::optional<bool> grain) {
    flush();
    ensureTable();
    dataset::Statement update(*mConnection,
                              QStringLiteral("UPDATE board SET Grain = ? WHERE Handle = ?"));
    update.bind(1, grain ? QVariant(*grain ? 1 : 0) : QVariant());
    update.bind(2, handle);
    update.step();
    // sqlite3_changes counts the rows changed by the latest statement, so 0 means no board has
    // this handle.
    return sqlite3_changes(mConnection->db()) > 0;
}

std::map<QString, PartBoard> PartBoards::all() {
    flush();
    std::map<QString, PartBoard> boards;
    // Reading makes no table: a file from before boards were kept stays as it is.
    if (!mTableReady) {
        dataset::Statement exists(
            *mConnection,
            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'board'"));
        // Without the table the result is an empty map, and mTableReady stays false so a later
        // write still creates it.
        if (!exists.step()) {
            return boards;
        }
        mTableReady = true;
    }
    dataset::Statement select(
        *mConnection, QStringLiteral("SELECT Handle, Thickness, Material, Grain FROM board"));
    while (select.step()) {
        PartBoard board;
        board.thickness = select.column(1).toDouble();
        board.material = select.column(2).toString();
        const QVariant grain = select.column(3);
        // A null grain stays nothing; any non-zero number counts as grain.
        if (!grain.isNull()) {
            board.grain = grain.toInt() != 0;
        }
        boards.emplace(select.column(0).toString(), board);
    }
    return boards;
}
