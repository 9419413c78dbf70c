/*
 * Opens and upgrades the parts table file, and reads and writes each part as its row of spec plus
 * a row of detail keyed by that row's rowid. The constructor reads the layout version over a
 * separate SQLite handle and refuses a newer one; it then opens the shared connection and upgrades
 * an older file inside one savepoint. readParts joins spec with detail. stage only queues detail
 * rows, and flush writes them in a savepoint. readParts, setGrain, setEdges and the destructor
 * each flush first, so queued rows are written before any later read or change.
 */
#include "PartStore.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

#include <cmath>
#include <limits>

#include <sqlite3.h>

#include "Connection.h"
#include "DatasetError.h"
#include "Schema.h"
#include "Statement.h"

namespace {

// What `spec` cannot hold, one row per row of `spec`, keyed by its rowid.
const QString kCreateDetail = QStringLiteral(
    "CREATE TABLE detail (Row INTEGER PRIMARY KEY NOT NULL, Thickness DOUBLE, Material TEXT, "
    "Grain INTEGER, OwnLength DOUBLE, OwnWidth DOUBLE, OwnThickness DOUBLE, BlockPath TEXT, "
    "L1 TEXT, L2 TEXT, W1 TEXT, W2 TEXT)");
// A row of `spec` takes what lies beside it along, whichever statement
// deletes it: the grid's delete, the scan's emptying, an older program's.
const QString kCreateDetailCleanup = QStringLiteral(
    "CREATE TRIGGER spec_row_deleted AFTER DELETE ON spec "
    "BEGIN DELETE FROM detail WHERE Row = old.rowid; END");

// The layout before versions: boards kept by handle in a table "board".
const QString kBoardTable = QStringLiteral("board");
// Only boards whose handle matches a row of spec are carried over, each to that row's rowid; a
// handle found in several rows gives each of those rows the board.
const QString kCopyBoards = QStringLiteral(
    "INSERT INTO detail (Row, Thickness, Material, Grain) "
    "SELECT spec.rowid, board.Thickness, board.Material, board.Grain "
    "FROM spec JOIN board ON board.Handle = spec.Handle");
const QString kDropBoards = QStringLiteral("DROP TABLE board");

// The left join keeps rows that have no detail: their detail columns come back null, so thickness,
// grain and own sizes stay nothing.
const QString kSelectParts = QStringLiteral(
    "SELECT s.rowid, s.Name, s.Kol_vo, s.X, s.Y, s.Sloy, s.Tip, s.Handle, s.\"Index\", "
    "d.Thickness, d.Material, d.Grain, d.OwnLength, d.OwnWidth, d.OwnThickness, d.BlockPath, "
    "d.L1, d.L2, d.W1, d.W2 "
    "FROM spec s LEFT JOIN detail d ON d.Row = s.rowid ORDER BY s.rowid");
// INSERT OR REPLACE replaces the whole detail row, so every column is written from the part each
// time.
const QString kWriteDetail = QStringLiteral(
    "INSERT OR REPLACE INTO detail (Row, Thickness, Material, Grain, OwnLength, OwnWidth, "
    "OwnThickness, BlockPath, L1, L2, W1, W2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
// Only rows that exist in `spec` get a row beside them.
const QString kWriteGrain = QStringLiteral(
    "INSERT INTO detail (Row, Grain) SELECT rowid, ?2 FROM spec WHERE rowid = ?1 "
    "ON CONFLICT (Row) DO UPDATE SET Grain = excluded.Grain");
// Like the grain write, this inserts only for a rowid present in spec, and on conflict it changes
// only the four edges, leaving the board and sizes as they are.
const QString kWriteEdges = QStringLiteral(
    "INSERT INTO detail (Row, L1, L2, W1, W2) SELECT rowid, ?2, ?3, ?4, ?5 FROM spec "
    "WHERE rowid = ?1 ON CONFLICT (Row) DO UPDATE SET L1 = excluded.L1, L2 = excluded.L2, "
    "W1 = excluded.W1, W2 = excluded.W2");

// Separates the handles of BlockPath; readParts splits on it and skips empty pieces.
const QChar kPathSeparator = QLatin1Char(' ');

std::function<void(int)>& upgradeHook() {
    // A function-local static, so one hook is shared by every PartStore for the life of the
    // program.
    static std::function<void(int)> hook;
    return hook;
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void failOn(const QString& path, const QString& what) {
    throw dataset::DatasetError(QStringLiteral("%1: %2").arg(native(path), what).toStdString());
}

bool tableExists(dataset::Connection& connection, const QString& name) {
    dataset::Statement exists(
        connection,
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    exists.bind(1, name);
    return exists.step();
}

int userVersion(dataset::Connection& connection) {
    dataset::Statement version(connection, QStringLiteral("PRAGMA user_version"));
    // A statement that gives no row counts as version 0.
    return version.step() ? version.column(0).toInt() : 0;
}

QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant numberOrNull(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant();
}

std::optional<double> number(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional(value.toDouble());
}

// An integer field as the data set reads it: rounded, within an int.
std::optional<int> wholeNumber(const QVariant& value) {
    // E.g. 2.5 gives 3, since std::round rounds halves away from zero; 3e10 gives nothing rather
    // than an overflowing cast, and so does NaN, because both comparisons fail.
    if (value.isNull()) {
        return std::nullopt;
    }
    const double rounded = std::round(value.toDouble());
    if (!(rounded >= std::numeric_limits<int>::min() &&
          rounded <= std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    return static_cast<int>(rounded);
}

// A savepoint: a transaction alone, and a part of an enclosing one.
template <typename Work>
void inSavepoint(dataset::Connection& connection, const QString& name, Work work) {
    connection.exec(QStringLiteral("SAVEPOINT ") + name);
    try {
        work();
    } catch (...) {
        // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE must follow to end
        // it before the exception is rethrown.
        connection.exec(QStringLiteral("ROLLBACK TO ") + name);
        connection.exec(QStringLiteral("RELEASE ") + name);
        throw;
    }
    connection.exec(QStringLiteral("RELEASE ") + name);
}

}  // namespace

std::vector<dataset::FieldDef> specFieldDefs() {
    using dataset::FieldType;
    return {
        {specfield::kName, FieldType::String, 255, QStringLiteral("Название")},
        {specfield::kAmount, FieldType::Integer, 0, QStringLiteral("Amount")},
        {specfield::kX, FieldType::Float, 0, QStringLiteral("X")},
        {specfield::kY, FieldType::Float, 0, QStringLiteral("Y")},
        {specfield::kLayer, FieldType::String, 50, QStringLiteral("Слой AutoCad")},
        {specfield::kTip, FieldType::String, 20, QStringLiteral("Тип детали")},
        {specfield::kHandle, FieldType::String, 15, QStringLiteral("Handle")},
        {specfield::kIndex, FieldType::Integer, 0, QStringLiteral("Index")},
    };
}

PartStore::PartStore(const QString& tableFile) : mFile(tableFile) {
    // Read apart first: opening the shared connection switches the file's
    // journal, which would change a file that is not ours to change.
    const int version = QFileInfo::exists(tableFile) ? fileVersion(tableFile) : 0;
    // A newer layout stops here, before the shared connection is opened, so that file is not
    // touched.
    if (version > kVersion) {
        failOn(tableFile, QStringLiteral("the parts table was written by a newer version of "
                                         "Detalex (layout %1; this version reads up to %2). It "
                                         "was left as it is: open it with that version, or "
                                         "move it away to start an empty parts list.")
                              .arg(version)
                              .arg(kVersion));
    }
    // A file that does not exist yet reads as version 0 and goes through upgrade, which returns at
    // once when there is no spec table.
    mConnection = dataset::Connection::open(tableFile);
    if (version < kVersion) {
        upgrade(version);
    }
}

PartStore::~PartStore() {
    try {
        flush();
    } catch (const std::exception&) {
        // What lies beside the rows helps the cutting plan; the parts list
        // stands without it, and the next scan writes it again.
    }
}

void PartStore::createFile(const QString& path) {
    // The data set makes the spec table first; the store built next upgrades the new file to the
    // current layout, adding detail and the version.
    dataset::createTable(path, specFieldDefs());
    const PartStore store(path);
}

int PartStore::fileVersion(const QString& path) {
    // A raw SQLite handle of its own, for the reason given in the constructor.
    sqlite3* db = nullptr;
    int version = 0;
    QString error;
    // Read-write where it may be, though nothing is written: a read-only
    // connection to a file with a write-ahead log leaves the log behind.
    const int flags = QFileInfo(path).isWritable() ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        // The handle is null only when SQLite could not allocate it; otherwise its message tells
        // why the open failed.
        error = QString::fromUtf8(db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    } else {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) != SQLITE_OK ||
            sqlite3_step(statement) != SQLITE_ROW) {
            error = QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            version = sqlite3_column_int(statement, 0);
        }
        // Finalizing a null statement and closing a null handle are both harmless in SQLite, so
        // cleanup runs on every path, including after a failed open.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    // The error is raised only after the handle is closed, so nothing stays open when failOn
    // throws.
    if (!error.isEmpty()) {
        failOn(path, error);
    }
    return version;
}

void PartStore::setUpgradeStepHookForTesting(std::function<void(int step)> hook) {
    upgradeHook() = std::move(hook);
}

void PartStore::upgrade(int fromVersion) {
    dataset::Connection& connection = *mConnection;
    // A file without its table is reported by the data set when it opens it.
    if (!tableExists(connection, QStringLiteral("spec"))) {
        return;
    }
    // Counts finished statements for the test hook; e.g. a version-0 file with a board table
    // reports steps 1 to 5, and one without reports 1 to 3.
    int step = 0;
    const auto done = [&step] {
        ++step;
        if (upgradeHook()) {
            upgradeHook()(step);
        }
    };
    try {
        inSavepoint(connection, QStringLiteral("upgrade"), [&] {
            // Another program may have upgraded it since it was read.
            if (userVersion(connection) >= kVersion) {
                return;
            }
            // Every path ends with user_version set to kVersion; structure is added only when
            // coming from below 1.
            if (fromVersion < 1) {
                connection.exec(kCreateDetail);
                done();
                if (tableExists(connection, kBoardTable)) {
                    connection.exec(kCopyBoards);
                    done();
                    connection.exec(kDropBoards);
                    done();
                }
                connection.exec(kCreateDetailCleanup);
                done();
            }
            connection.exec(QStringLiteral("PRAGMA user_version = %1").arg(kVersion));
            done();
        });
    } catch (const std::exception& error) {
        // The savepoint has already undone every step, so the file keeps its old layout; the
        // message names the file.
        failOn(mFile, QStringLiteral("the parts table could not be upgraded, and was left as it "
                                     "was: %1")
                          .arg(QString::fromUtf8(error.what())));
    }
}

std::vector<Part> PartStore::readParts() {
    // Flushing first puts queued detail rows into the result.
    flush();
    std::vector<Part> parts;
    dataset::Statement select(*mConnection, kSelectParts);
    while (select.step()) {
        Part part;
        part.row = select.columnInt64(0);
        part.name = select.column(1).toString();
        // Kol_vo and Index go through wholeNumber, so a stored 2.6 reads as 3 and an out-of-range
        // value as nothing.
        part.amount = wholeNumber(select.column(2));
        part.x = number(select.column(3));
        part.y = number(select.column(4));
        part.layer = select.column(5).toString();
        part.tip = select.column(6).toString();
        part.handle = select.column(7).toString();
        part.index = wholeNumber(select.column(8));
        // A null thickness leaves hasBoard false, which sends the part to the cut list's
        // withoutBoard.
        part.thickness = number(select.column(9));
        part.material = select.column(10).toString();
        if (const QVariant grain = select.column(11); !grain.isNull()) {
            part.grain = grain.toInt() != 0;
        }
        const auto length = number(select.column(12));
        const auto width = number(select.column(13));
        const auto thickness = number(select.column(14));
        // Own sizes are kept only when all three are stored; one missing value drops them all.
        if (length && width && thickness) {
            part.ownSizes = std::array<double, 3>{*length, *width, *thickness};
        }
        const QString path = select.column(15).toString();
        if (!path.isEmpty()) {
            part.blockPath = path.split(kPathSeparator, Qt::SkipEmptyParts);
        }
        for (std::size_t i = 0; i < kEdgeCount; ++i) {
            // Edge columns start at 16 in L1, L2, W1, W2 order; a null comes back as an empty
            // text, meaning no band.
            part.edges[i] = select.column(16 + static_cast<int>(i)).toString();
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

void PartStore::stage(const Part& part) {
    // Nothing reaches the file until flush or a call that flushes.
    mStaged.push_back(part);
}

void PartStore::flush() {
    if (mStaged.empty()) {
        return;
    }
    // Dropped whatever happens: a failed batch is not tried again by every
    // later call.
    const std::vector<Part> staged = std::move(mStaged);
    // A moved-from vector is valid but unspecified, so clear makes sure the queue is empty even if
    // the write below throws.
    mStaged.clear();
    inSavepoint(*mConnection, QStringLiteral("details"), [&] {
        dataset::Statement write(*mConnection, kWriteDetail);
        for (const Part& part : staged) {
            write.reset();
            write.bindInt64(1, part.row);
            write.bind(2, numberOrNull(part.thickness));
            write.bind(3, textOrNull(part.material));
            write.bind(4, part.grain ? QVariant(*part.grain ? 1 : 0) : QVariant());
            for (int i = 0; i < 3; ++i) {
                write.bind(5 + i,
                           part.ownSizes ? QVariant((*part.ownSizes)[std::size_t(i)]) : QVariant());
            }
            // An empty path joins to an empty text and is stored as NULL, which readParts turns
            // back into an empty list.
            write.bind(8, textOrNull(part.blockPath.join(kPathSeparator)));
            for (std::size_t i = 0; i < kEdgeCount; ++i) {
                write.bind(9 + static_cast<int>(i), textOrNull(part.edges[i]));
            }
            write.step();
        }
    });
}

void PartStore::setGrain(const std::vector<qint64>& rows, std::optional<bool> grain) {
    flush();
    inSavepoint(*mConnection, QStringLiteral("grain"), [&] {
        // The SELECT in kWriteGrain skips a rowid missing from spec; an existing detail row keeps
        // its other columns.
        dataset::Statement write(*mConnection, kWriteGrain);
        for (const qint64 row : rows) {
            write.reset();
            write.bindInt64(1, row);
            // Nothing writes NULL, so the part type decides the grain again.
            write.bind(2, grain ? QVariant(*grain ? 1 : 0) : QVariant());
            write.step();
        }
    });
}

void PartStore::setEdges(const std::vector<std::pair<qint64, PartEdges>>& rows) {
    flush();
    inSavepoint(*mConnection, QStringLiteral("edges"), [&] {
        dataset::Statement write(*mConnection, kWriteEdges);
        for (const auto& [row, edges] : rows) {
            write.reset();
            write.bindInt64(1, row);
            for (std::size_t i = 0; i < kEdgeCount; ++i) {
                // An empty band is stored as NULL, and readParts reads it back as an empty text.
                write.bind(2 + static_cast<int>(i), textOrNull(edges[i]));
            }
            write.step();
        }
    });
}
