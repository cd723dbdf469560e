#include "store/OnlineBackup.h"

#include "store/Database.h"
#include "store/Sqlite.h"
#include "store/Statement.h"
#include "store/StoreError.h"

#include <QFile>

namespace onlinebackup {

namespace {
class Destination {
public:
    Destination(const QString& path, const QString& key) : path_(path) {
        const QByteArray file = path.toUtf8();
        if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            fail("cannot create the copy");
        const QByteArray keyBytes = key.toUtf8();
        if (sqlite3_key(db_, keyBytes.constData(), keyBytes.size()) != SQLITE_OK)
            fail("cannot key the copy");
    }
    ~Destination() {
        sqlite3_close(db_);
        if (!kept_)
            QFile::remove(path_);
    }
    sqlite3* handle() const { return db_; }
    [[noreturn]] void fail(const char* what) {
        throw StoreError(std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
    }
    void keep() { kept_ = true; }

private:
    QString path_;
    sqlite3* db_ = nullptr;
    bool kept_ = false;
};

// A read transaction held on the source for the whole copy: every step reads the same moment of
// the file, and writers on other connections go on meanwhile (write-ahead log) without making
// the copy start over.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Database& db) : db_(db) {
        db_.execute("BEGIN");
        Statement first(db_, "SELECT count(*) FROM sqlite_master");
        first.next();
    }
    ~ReadSnapshot() {
        try {
            db_.execute("COMMIT");
        } catch (const StoreError&) {
            // Ending a read transaction changes nothing; the connection closes soon anyway.
        }
    }

private:
    Database& db_;
};
} // namespace

void copy(Database& source, const QString& to, const QString& key, const Progress& progress,
          int pagesPerStep) {
    if (QFile::exists(to))
        throw StoreError("the copy's file already exists");
    Destination target(to, key);
    {
        ReadSnapshot snapshot(source);
        sqlite3_backup* backup =
            sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
        if (!backup)
            target.fail("cannot start the copy");
        int rc = SQLITE_OK;
        bool abandoned = false;
        while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            rc = sqlite3_backup_step(backup, pagesPerStep);
            const int total = sqlite3_backup_pagecount(backup);
            if (progress && !progress(total - sqlite3_backup_remaining(backup), total)) {
                abandoned = true;
                break;
            }
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(50);
        }
        sqlite3_backup_finish(backup);
        if (abandoned)
            throw StoreError("the copy was abandoned");
        if (rc != SQLITE_DONE)
            target.fail("the copy failed");
    }
    // One file that carries everything: no write-ahead log beside it, whoever opens it.
    char* error = nullptr;
    if (sqlite3_exec(target.handle(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, &error) !=
        SQLITE_OK) {
        sqlite3_free(error);
        target.fail("cannot finish the copy");
    }
    target.keep();
}

void checkSound(Database& copy) {
    Statement check(copy, "PRAGMA quick_check");
    QStringList problems;
    while (check.next())
        problems.append(check.text(0));
    if (problems != QStringList{QStringLiteral("ok")})
        throw StoreError("the copy is damaged: " + problems.join(QLatin1Char(' ')).toStdString());
}

Contents contents(Database& copy) {
    Contents result;
    // The running count kept by the database itself: counting a million bills row by row would
    // take seconds for each backup listed.
    Statement tally(copy, "SELECT Bills FROM tblBillTally WHERE Field = 'All' AND Value = ''");
    if (tally.next()) {
        result.bills = tally.integer(0);
    } else {
        Statement count(copy, "SELECT COUNT(*) FROM tblBills");
        count.next();
        result.bills = count.integer(0);
    }
    Statement last(copy, "SELECT MAX(BillNo) FROM tblBills");
    if (last.next() && !last.isNull(0))
        result.lastBillNo = last.integer(0);
    Statement administrators(copy, "SELECT COUNT(*) FROM tblUsers WHERE SuperAdmin = '1'");
    administrators.next();
    result.administrators = administrators.integer(0);
    return result;
}

} // namespace onlinebackup
