#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class StoreError;

class Database;
class QObject;

// Whether the shop file reads whole. Opening it reads the schema only; a page spoilt further in
// (a flipped byte, a file cut short while its log holds the newer pages) shows only when every
// page is read, which takes seconds on a shop of a million bills.
namespace integrity {

enum class Verdict { Sound, Damaged, NotChecked };

// PRAGMA quick_check on `db`: every page and every record read once. NotChecked when the check
// could not run to its end for a reason other than the file (interrupted, out of memory).
Verdict quickCheck(Database& db);

// Whether a store failure's code says the file itself is spoilt (SQLITE_CORRUPT, SQLITE_NOTADB).
bool isDamage(int code);
// The code of a StoreError that reports a damaged file.
int damageCode();

// Whether `key` fits the file's second page, checked as SQLCipher checks a page it reads: the
// page's HMAC under keys derived from the salt at the file's start. A file whose first page does
// not read while its second fits has a spoilt first page (a half-written header); a wrong key or a
// foreign file fits neither. SQLCipher's default page size and key rounds, as the store uses.
bool keyFitsSecondPage(const QString& path, const QString& key);

// Whether a failure to open or read the file at `path` under `key` shows the file spoilt (rather
// than wrongly keyed, foreign or missing): a page that fails its check, or a first page that
// does not read while the second fits the key, or a schema whose text no longer parses.
bool showsDamage(const StoreError& error, const QString& path, const QString& key);

// Keeps the write-ahead log out of the file until its check has passed: a damaged file must not
// be written. releaseCheckpoints() restores SQLite's automatic checkpoints.
void holdCheckpoints(Database& db);
void releaseCheckpoints(Database& db);

} // namespace integrity

// quickCheck() on a thread of its own with a read-only connection of its own, at low priority,
// so the windows are up while it reads. The verdict reaches `done` on the thread of `context`;
// ending the check (or `context`) early interrupts it and drops the verdict.
class BackgroundCheck {
public:
    BackgroundCheck(QString path, QString key, QObject* context,
                    std::function<void(integrity::Verdict)> done);
    ~BackgroundCheck();
    BackgroundCheck(const BackgroundCheck&) = delete;
    BackgroundCheck& operator=(const BackgroundCheck&) = delete;

private:
    void run(const QString& path, const QString& key);

    std::shared_ptr<std::atomic<bool>> cancelled_;
    std::mutex connectionMutex_;
    Database* connection_ = nullptr;
    QObject* context_;
    std::function<void(integrity::Verdict)> done_;
    std::thread thread_;
};
