#include "store/Database.h"

#include "store/PgSession.h"
#include "store/Sqlite.h"
#include "store/Statement.h"
#include "store/StatementCache.h"
#include "store/StoreError.h"

#include <QFileInfo>
#include <memory>
#include <vector>

namespace {
std::string describe(sqlite3* db, const char* what) {
    return std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}
} // namespace

Database::Database(const QString& path, const QString& key, Mode mode)
    : statements_(std::make_unique<StatementCache>()), path_(path), key_(key) {
    const QFileInfo info(path);
    if (mode != Mode::CreateNew && !info.isFile())
        throw StoreError("database file not found");
    if (mode == Mode::CreateNew && info.exists())
        throw StoreError("database file already exists");

    // Never SQLITE_OPEN_CREATE for an existing file: a missing file must stay missing.
    const int flags = mode == Mode::ReadOnly    ? SQLITE_OPEN_READONLY
                      : mode == Mode::CreateNew ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                : SQLITE_OPEN_READWRITE;
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &db_, flags, nullptr) != SQLITE_OK) {
        const std::string message = describe(db_, "cannot open database");
        close();
        throw StoreError(message);
    }
    // A brief write by another connection (a backup, a tool) is waited out, not failed.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    const QByteArray keyBytes = key.toUtf8();
    if (sqlite3_key(db_, keyBytes.constData(), keyBytes.size()) != SQLITE_OK) {
        const std::string message = describe(db_, "cannot key database");
        close();
        throw StoreError(message);
    }
    try {
        checkReadable();
    } catch (...) {
        // A read-only connection never writes the file, not even at its close.
        if (mode == Mode::ReadOnly)
            close();
        else
            closeUntouched();
        throw;
    }
}

Database::Database(const ServerAddress& server)
    : statements_(std::make_unique<StatementCache>()),
      server_(std::make_unique<PgSession>(server)) {}

std::function<std::unique_ptr<Database>()> Database::readerOpener() const {
    if (server_)
        return [server = server_->address()] { return std::make_unique<Database>(server); };
    return [path = path_, key = key_] {
        return std::make_unique<Database>(path, key, Mode::ReadOnly);
    };
}

Database::~Database() {
    close();
}

void Database::close() {
    if (server_)
        server_->close();
    statements_->clear();
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
}

int Database::statementsPrepared() const {
    return statements_->prepared();
}

// The last connection to close moves the log into the file. A read-only connection cannot, and
// while it is open this one is not the last; so with a log present it stands by for the close.
// When not even a stand-by can read the file, the connection is left open until the process
// ends, which closes its files without a word to them.
void Database::closeUntouched() {
    if (server_) {
        close();
        return;
    }
    if (!db_)
        return;
    std::unique_ptr<Database> standBy;
    if (QFileInfo(path_ + QStringLiteral("-wal")).size() > 0) {
        try {
            standBy = std::make_unique<Database>(path_, key_, Mode::ReadOnly);
        } catch (const StoreError&) {
            statements_->clear();
            static std::vector<sqlite3*> leftOpen;
            leftOpen.push_back(db_);
            db_ = nullptr;
            return;
        }
    }
    close();
}

void Database::execute(const char* sql) {
    if (server_) {
        server_->execute(sql);
        return;
    }
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = std::string("statement failed: ") + (error ? error : "");
        sqlite3_free(error);
        throw StoreError(message);
    }
}

void Database::enableDurableWrites() {
    if (server_)
        return;
    Statement journal(*this, "PRAGMA journal_mode=WAL");
    journal.next();
    execute("PRAGMA synchronous=FULL");
    execute("PRAGMA foreign_keys=OFF");
}

// Reading the schema fails on a wrong key or a file that is no database; the size check catches a
// file cut short after its first page, which SQLite would only notice when it reaches the gap.
void Database::checkReadable() {
    Statement master(*this, "SELECT count(*) FROM sqlite_master");
    master.next();

    Statement pageCount(*this, "PRAGMA page_count");
    pageCount.next();
    Statement pageSize(*this, "PRAGMA page_size");
    pageSize.next();
    const qint64 expected = pageCount.integer(0) * pageSize.integer(0);
    const QFileInfo wal(path_ + "-wal");
    const bool pagesMayBeInWal = wal.exists() && wal.size() > 0;
    if (!pagesMayBeInWal && QFileInfo(path_).size() < expected)
        throw StoreError("database file is shorter than its pages", SQLITE_CORRUPT);
}

void Database::disconnect() {
    close();
}

void Database::reconnect() {
    if (server_) {
        server_->reconnectIfLost();
        return;
    }
    Database fresh(path_, key_);
    std::swap(db_, fresh.db_);
    std::swap(statements_, fresh.statements_);
}
