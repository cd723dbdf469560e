#pragma once

#include "store/Clock.h"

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
class TempShop {
public:
    TempShop();
    QString dir() const { return folder_.path(); }
    QString databasePath() const;
    // The key the fresh file carries (the program's default).
    static QString key();
    // A second connection to the file, for arranging and checking data; keyed so that it skips
    // deriving the key (see ShopTemplate.h).
    std::unique_ptr<Database> open() const;

private:
    QTemporaryDir folder_;
};

// True when the key opens the file as a database.
bool opensWithKey(const QString& path, const QString& key);

// Pins the locale and isolates per-user settings.
void prepareTestProcess();
