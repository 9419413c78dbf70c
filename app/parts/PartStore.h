#pragma once

#include <QString>

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Field.h"
#include "Part.h"

namespace dataset {
class Connection;
}  // namespace dataset

// The parts table file "spec.db" of the data folder. This module is the only
// code that names its tables and fields or speaks SQL to it.
//
// The table `spec` holds the eight fields of a part's row that the grid shows
// and edits. What it cannot hold (the board, the grain mark, the sizes along
// the part's own axes, the path through blocks, the edges) lives beside it in
// a table of its own, one row per row of `spec`, keyed by that row's rowid:
// never by the handle, which parts inside one block reference share. Deleting
// a row of `spec`, by any statement, deletes what lies beside it.
//
// The file's layout is versioned with PRAGMA user_version. Files written
// before it was (the bare table, and the table with boards kept by handle)
// are upgraded when first opened, in one transaction; a file from a newer
// version is refused and left as it is.

inline const QString kSpecFile = QStringLiteral("spec.db");

// The fields of `spec`, in their order.
namespace specfield {
inline const QString kName = QStringLiteral("Name");
inline const QString kAmount = QStringLiteral("Kol_vo");
inline const QString kX = QStringLiteral("X");
inline const QString kY = QStringLiteral("Y");
inline const QString kLayer = QStringLiteral("Sloy");
inline const QString kTip = QStringLiteral("Tip");
inline const QString kHandle = QStringLiteral("Handle");
inline const QString kIndex = QStringLiteral("Index");
}  // namespace specfield

// The statements of the data module's queries, exactly as it runs them.
namespace specsql {
inline const QString kSumOfAmountsAtCreation = QStringLiteral("select sum(kol_vo) as k from spec");
inline const QString kSumOfAmounts = QStringLiteral("select sum(kol_vo) as k from spec;");
inline const QString kSumOfAreas = QStringLiteral("select sum(x*y*kol_vo) as k from spec;");
inline const QString kEmpty = QStringLiteral("delete from spec;");
inline const QString kGroups =
    QStringLiteral("select X,Y,Name,sum(kol_vo) as k  from spec GROUP BY X,Y,Name");
// The result field of the sums and of the groups' amount.
inline const QString kSum = QStringLiteral("k");
}  // namespace specsql

// The eight fields of `spec` as the data set checks and shows them.
[[nodiscard]] std::vector<dataset::FieldDef> specFieldDefs();

class PartStore {
public:
    // The layout this program reads and writes.
    static constexpr int kVersion = 1;

    // Opens the table file, upgrading a file of an earlier layout. Throws
    // dataset::DatasetError naming the file when it is missing, when it comes
    // from a newer version (then nothing in it was changed), or when the
    // upgrade fails (then the file is as it was).
    explicit PartStore(const QString& tableFile);
    // Writes what was staged and not yet written; a failure is dropped, as
    // the next scan writes it again. Call flush() to hear of it.
    ~PartStore();
    PartStore(const PartStore&) = delete;
    PartStore& operator=(const PartStore&) = delete;

    // Writes a new table file in this version's layout, with `spec` empty.
    static void createFile(const QString& path);
    // The layout version of a file, read without changing it.
    [[nodiscard]] static int fileVersion(const QString& path);

    [[nodiscard]] const QString& file() const { return mFile; }

    // Every part, in the order of the table.
    [[nodiscard]] std::vector<Part> readParts();

    // Keeps what `spec` cannot hold of the stored row part.row. Staged parts
    // are written together by flush(), or by any other call but stage(); a
    // savepoint makes them one transaction alone and a part of an enclosing
    // one (a scan's).
    void stage(const Part& part);
    void flush();

    // Changes the grain mark, or the edges, of stored rows. A row that had
    // nothing beside it gets it.
    void setGrain(const std::vector<qint64>& rows, std::optional<bool> grain);
    void setEdges(const std::vector<std::pair<qint64, PartEdges>>& rows);

    // Called after each step of an upgrade, with its number from 1: a test
    // stops the upgrade there by throwing or by ending the process. Empty
    // restores none.
    static void setUpgradeStepHookForTesting(std::function<void(int step)> hook);

private:
    void upgrade(int fromVersion);

    QString mFile;
    std::shared_ptr<dataset::Connection> mConnection;
    std::vector<Part> mStaged;
};
