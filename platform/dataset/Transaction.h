#pragma once

#include <QString>

#include <memory>

namespace dataset {

class Connection;

// Holds every write to a table file in one transaction, made by any Table or
// Query on the file, until commit(): another connection, and the file after
// the process was killed, sees either none of them or all. Ending without
// commit rolls them back and reloads the tables open on the file.
//
// Transactions do not nest; a writer that needs its own unit of work inside
// one uses a savepoint.
class Transaction {
public:
    // Begins on the file's shared connection; throws DatasetError when the
    // file cannot be opened or is locked by another writer.
    explicit Transaction(const QString& filePath);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws DatasetError when the writes cannot be made lasting; they are
    // then rolled back when the transaction ends.
    void commit();
    void rollback();
    [[nodiscard]] bool isOpen() const { return mOpen; }

private:
    std::shared_ptr<Connection> mConnection;
    bool mOpen = false;
};

}  // namespace dataset
