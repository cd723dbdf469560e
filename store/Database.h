#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "store/ServerAddress.h"

struct sqlite3;
class PgSession;
class StatementCache;

// The one connection to the shop for the whole run: the encrypted file Main_Data.mdb, or the
// shop's database on a PostgreSQL server. The store's records code is the same for both.
class Database {
public:
    enum class Engine { File, Server };
    enum class Mode { OpenExisting, CreateNew, ReadOnly };
    // How long a statement waits for another connection's lock before it fails.
    static constexpr int kBusyTimeoutMs = 5000;

    // Opens an existing file (never creating one; ReadOnly never writes to it) or creates a new
    // one, keyed with `key`.
    // Throws StoreError when the file is missing, unreadable, wrongly keyed or damaged.
    Database(const QString& path, const QString& key, Mode mode = Mode::OpenExisting);
    // Connects to the shop's database on a server.
    // Throws StoreError (Cause::ServerUnreachable, Cause::LoginRefused) when it cannot.
    explicit Database(const ServerAddress& server);
    ~Database();

    Engine engine() const { return server_ ? Engine::Server : Engine::File; }
    // Opens a second connection to the same shop, for reading on another thread: the file
    // read-only with the same key, or a new session on the same server. Taken here and run on
    // that thread, it keeps its own copy of the path and key or of the server's address, so
    // opening (a key to derive, a server to reach) never holds up this connection's thread.
    std::function<std::unique_ptr<Database>()> readerOpener() const;
    // The server connection; null for the file.
    PgSession* server() const { return server_.get(); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The file's connection; null on a server.
    sqlite3* handle() const { return db_; }
    // The file's path; empty on a server.
    const QString& path() const { return path_; }
    // The statements this connection keeps prepared; every Statement on it ends before it closes.
    StatementCache& statements() { return *statements_; }
    // How many statements this connection has prepared so far.
    int statementsPrepared() const;

    // Runs statements that take no parameters and return no rows (schema, pragmas), prepared
    // afresh each time.
    void execute(const char* sql);
    // Switches to the durable journal settings; call after the file has been checked. A server
    // keeps its own.
    void enableDurableWrites();

    // Ends the connection without writing to the file. A normal close moves the write-ahead
    // log into the file; a file refused at start-up keeps every byte of both.
    void closeUntouched();

    // Closes the connection so that the file can be replaced (a backup restored); reconnect()
    // opens the same file again, as at start-up. No Statement may be in use meanwhile.
    void disconnect();
    void reconnect();

private:
    void checkReadable();
    // Finalizes the kept statements first: with any left, SQLite would refuse to close.
    void close();

    std::unique_ptr<StatementCache> statements_;
    std::unique_ptr<PgSession> server_;
    sqlite3* db_ = nullptr;
    QString path_;
    QString key_;
};
