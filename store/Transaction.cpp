#include "store/Transaction.h"

#include "store/Database.h"

// IMMEDIATE takes the write lock at once, so a transaction never fails half-way for want of it.
Transaction::Transaction(Database& db) : db_(db) {
    db_.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!done_) {
        try {
            db_.execute("ROLLBACK");
        } catch (...) {
            // A failed statement may already have ended the transaction.
        }
    }
}

void Transaction::commit() {
    db_.execute("COMMIT");
    done_ = true;
}
