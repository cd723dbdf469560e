#pragma once

#include "store/ServerAddress.h"

#include <QByteArray>
#include <QVariant>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// One connection to the shop's PostgreSQL server, with the statements it has prepared. The store
// writes its SQL once, with "?" placeholders; they become $1, $2… here.
class PgSession {
public:
    // Throws StoreError (Cause::ServerUnreachable or Cause::LoginRefused).
    explicit PgSession(ServerAddress address);
    ~PgSession();
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    PGconn* handle() const { return connection_; }
    const ServerAddress& address() const { return address_; }

    // Runs `sql`'s prepared statement with `values` (null QByteArray: NULL) and returns its
    // result, which the caller clears. Throws StoreError.
    PGresult* run(const char* sql, const std::vector<QByteArray>& values);
    // Runs statements that take no parameters (schema, transaction control). Throws StoreError.
    void execute(const char* sql);
    // Transaction control. A connection lost inside a transaction is not opened again until the
    // transaction has been ended: its work is gone, and must not go on in a new connection as if
    // nothing happened.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }

    // Rows changed by the last run().
    int changes() const { return changes_; }

    // A lost connection is opened again before the next statement; a transaction it was in is
    // gone with it, so the one who notices reports the failure and starts over.
    void reconnectIfLost();
    void close();

    // "?" placeholders as $1, $2…, outside quoted text.
    static std::string numberedPlaceholders(const char* sql);

private:
    // A new connection in place of the old one; its prepared statements go with the old.
    void reopen();
    PGresult* runOnce(const char* sql, const std::vector<QByteArray>& values);
    [[noreturn]] void fail(const PGresult* result, const char* what);
    const std::string& preparedName(const char* sql);

    ServerAddress address_;
    PGconn* connection_ = nullptr;
    std::unordered_map<std::string, std::string> prepared_;
    int changes_ = 0;
    bool inTransaction_ = false;
};
