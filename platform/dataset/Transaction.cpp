#include "Transaction.h"

#include <sqlite3.h>

#include "Connection.h"

namespace dataset {

Transaction::Transaction(const QString& filePath) : mConnection(Connection::open(filePath)) {
    // Immediate: a second writer is met here, before any row was changed.
    mConnection->exec(QStringLiteral("BEGIN IMMEDIATE"));
    mOpen = true;
}

Transaction::~Transaction() {
    if (mOpen) {
        try {
            rollback();
        } catch (const std::exception&) {
            // The engine rolls back by itself when it cannot be told to.
        }
    }
}

void Transaction::commit() {
    if (!mOpen) {
        return;
    }
    mConnection->exec(QStringLiteral("COMMIT"));
    mOpen = false;
}

void Transaction::rollback() {
    if (!mOpen) {
        return;
    }
    mOpen = false;
    // A failed COMMIT may already have ended the transaction.
    if (sqlite3_get_autocommit(mConnection->db()) == 0) {
        mConnection->exec(QStringLiteral("ROLLBACK"));
    }
    mConnection->refreshTables();
}

}  // namespace dataset
