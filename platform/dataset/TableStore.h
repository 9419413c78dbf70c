#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <unordered_map>
#include <vector>

#include "Field.h"

namespace dataset {

class Connection;
class Statement;

// The SQL side of an open Table: its prepared statements and a small cache
// of fetched rows. Values come back converted to the fields' types.
class TableStore {
public:
    TableStore(std::shared_ptr<Connection> connection, const QString& table,
               const std::vector<FieldDef>& defs);
    ~TableStore();

    [[nodiscard]] Connection& connection() { return *mConnection; }
    // The stored rowids in ascending order.
    [[nodiscard]] std::vector<qint64> rowids();
    // The row's values; all null when the row no longer exists.
    [[nodiscard]] const std::vector<QVariant>& row(qint64 rowid);
    // Writes a new row under a rowid above every rowid this process has seen
    // in the table, and returns it: SQLite alone would hand out the rowids of
    // deleted rows again once they were the highest (always after the table
    // was emptied), and a bookmark kept from before would then reach a
    // different record.
    [[nodiscard]] qint64 insert(const std::vector<QVariant>& values);
    // False when the row no longer exists.
    bool update(qint64 rowid, const std::vector<QVariant>& values);
    void remove(qint64 rowid);
    void forget() { mCache.clear(); }

private:
    [[nodiscard]] QVariant convert(const QVariant& stored, int field) const;
    // The highest rowid seen in this table by this process, shared by every
    // store on the same file and kept after they are gone.
    [[nodiscard]] qint64& highestRowid();
    [[nodiscard]] qint64 storedMaxRowid();
    // Writes the row under the rowid after highest.
    void insertAfter(qint64 highest, const std::vector<QVariant>& values);

    std::shared_ptr<Connection> mConnection;
    std::vector<FieldDef> mDefs;
    QString mTableKey;
    std::unique_ptr<Statement> mSelectRowids;
    std::unique_ptr<Statement> mMaxRowid;
    std::unique_ptr<Statement> mSelect;
    std::unique_ptr<Statement> mInsert;
    std::unique_ptr<Statement> mUpdate;
    std::unique_ptr<Statement> mDelete;
    std::unordered_map<qint64, std::vector<QVariant>> mCache;
    bool mMaxRowidRead = false;
};

}  // namespace dataset
