#pragma once

#include "store/Clock.h"

#include "store/ServerAddress.h"
#include <QString>

#include <QTemporaryDir>
#include <memory>

class Database;

// A clock that stands still wherever a test puts it.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : at_(std::move(at)) { Clock::install(this); }
    ~FixedClock() override { Clock::install(nullptr); }
    QDateTime now() const override { return at_; }
    void set(QDateTime at) { at_ = std::move(at); }

private:
    QDateTime at_;
};

// A folder with a fresh encrypted Main_Data.mdb: a copy of one made as the real maker makes it.
// A shop for one test: a fresh file in a temporary folder, or, when the tests run on a server
// (QUILLMERE_TEST_ENGINE=server), a fresh database on this process's throwaway PostgreSQL server
// beside the (then unused) file.
class TempShop {
public:
    TempShop();
    QString dir() const { return folder_.path(); }
    QString databasePath() const;
    // The key the fresh file carries (the program's default).
    static QString key();
    // A second connection to the shop, for arranging and checking data; keyed so that it skips
    // deriving the key (see ShopTemplate.h).
    std::unique_ptr<Database> open() const;
    // The shop's server database when the tests run on a server; unset otherwise.
    const ServerAddress& server() const { return server_; }

private:
    QTemporaryDir folder_;
    ServerAddress server_;
};

// True when this test process keeps its shops on a PostgreSQL server.
bool testsRunOnServer();

// True when the key opens the file as a database.
bool opensWithKey(const QString& path, const QString& key);

// The file's permission bits (0600 for owner-only), -1 when it cannot be read.
int permissionBits(const QString& path);

// SHA-256 of a file's bytes; empty when it cannot be read. Tells whether a file was left as it was.
QByteArray digestOf(const QString& path);

// Pins the locale and isolates per-user settings.
void prepareTestProcess();
