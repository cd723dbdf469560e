#include "store/Transaction.h"

#include "store/Statement.h"

// IMMEDIATE takes the write lock at once, so a transaction never fails half-way for want of it.
// The three statements are the connection's kept ones, like every other.
Transaction::Transaction(Database& db) : db_(db) {
    Statement(db_, "BEGIN IMMEDIATE").run();
}

Transaction::~Transaction() {
    if (!done_) {
        try {
            Statement(db_, "ROLLBACK").run();
        } catch (...) {
            // A failed statement may already have ended the transaction.
        }
    }
}

void Transaction::commit() {
    Statement(db_, "COMMIT").run();
    done_ = true;
}
