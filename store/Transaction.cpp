#include "store/Transaction.h"

#include "store/Database.h"
#include "store/PgSession.h"
#include "store/Statement.h"

// On the file, IMMEDIATE takes the write lock at once, so a transaction never fails half-way for
// want of it; the three statements are the connection's kept ones, like every other. On a server
// each row a transaction writes is locked until it ends, and a till that wants the same row waits.
Transaction::Transaction(Database& db) : db_(db) {
    if (PgSession* server = db_.server())
        server->begin();
    else
        Statement(db_, "BEGIN IMMEDIATE").run();
}

Transaction::~Transaction() {
    if (done_)
        return;
    try {
        if (PgSession* server = db_.server())
            server->rollback();
        else
            Statement(db_, "ROLLBACK").run();
    } catch (...) {
        // A failed statement may already have ended the transaction.
    }
}

void Transaction::commit() {
    if (PgSession* server = db_.server())
        server->commit();
    else
        Statement(db_, "COMMIT").run();
    done_ = true;
}
