/*
 * Tells a damaged shop file apart from a wrong key or another failure, and runs a quick check away
 * from the window thread. keyFitsSecondPage rebuilds one page's HMAC from the raw file bytes and
 * the key; quickCheck and showsDamage turn SQLite results into verdicts. BackgroundCheck opens its
 * own read-only connection on a std::thread, shares it under a mutex so its destructor can
 * interrupt it, and queues the verdict to a context object unless it was cancelled.
 */
#include "store/IntegrityCheck.h"

#include "store/Database.h"
#include "store/Sqlite.h"
#include "store/Statement.h"
#include "store/StoreError.h"

#include <QFile>
#include <QMessageAuthenticationCode>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <string_view>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// SQLCipher 3's page layout and key derivation: a 16-byte salt opens the file; each page ends in
// its 16-byte IV and 20-byte HMAC-SHA1, padded to 48 bytes; the HMAC key is derived in 2 rounds
// from the page key and the salt masked with 0x3a.
constexpr qint64 kPageBytes = 1024;
constexpr int kKeyRounds = 64000;
constexpr int kSaltBytes = 16;
constexpr int kReservedBytes = 48;
constexpr int kIvBytes = 16;
constexpr int kHmacBytes = 20;
constexpr int kKeyBytes = 32;
constexpr int kHmacKeyRounds = 2;
constexpr char kHmacSaltMask = 0x3a;

// PBKDF2 with HMAC-SHA1: each 20-byte block XORs `rounds` chained MACs, starting from the salt
// plus the block index. For 32 bytes, two blocks give 40 bytes, and the result is cut to 32.
QByteArray pbkdf2Sha1(const QByteArray& secret, const QByteArray& salt, int rounds, int length) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha1, secret);
    QByteArray derived;
    for (quint32 block = 1; derived.size() < length; ++block) {
        QByteArray u = salt;
        // Appends the block index as four big-endian bytes; block 1 adds 00 00 00 01.
        for (int shift = 24; shift >= 0; shift -= 8)
            u.append(char((block >> shift) & 0xff));
        mac.reset();
        mac.addData(u);
        u = mac.result();
        QByteArray sum = u;
        for (int round = 1; round < rounds; ++round) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype i = 0; i < sum.size(); ++i)
                sum[i] = char(sum[i] ^ u[i]);
        }
        derived += sum;
    }
    return derived.left(length);
}

} // namespace

namespace integrity {

bool keyFitsSecondPage(const QString& path, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray salt = file.read(kSaltBytes);
    // Reads straight from the file with no SQLite involved, so this works even when opening with
    // SQLite failed.
    if (!file.seek(kPageBytes))
        return false;
    const QByteArray page = file.read(kPageBytes);
    if (salt.size() != kSaltBytes || page.size() != kPageBytes)
        return false;

    // A key written as x'…' with 64 hex digits is taken as the 32-byte page key itself, with no
    // derivation.
    static const QRegularExpression rawKey(QStringLiteral("^x'([0-9a-fA-F]{64})'$"));
    const QRegularExpressionMatch raw = rawKey.match(key);
    const QByteArray pageKey = raw.hasMatch()
                                   ? QByteArray::fromHex(raw.captured(1).toLatin1())
                                   : pbkdf2Sha1(key.toUtf8(), salt, kKeyRounds, kKeyBytes);
    QByteArray hmacSalt = salt;
    for (char& byte : hmacSalt)
        byte = char(byte ^ kHmacSaltMask);
    const QByteArray hmacKey = pbkdf2Sha1(pageKey, hmacSalt, kHmacKeyRounds, kKeyBytes);

    // 1024 - 48 + 16 = 992: the page's data plus its IV are signed, and the HMAC stored at offset
    // 992 is compared below.
    const qint64 signedBytes = kPageBytes - kReservedBytes + kIvBytes;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha1, hmacKey);
    mac.addData(page.left(signedBytes));
    // The MAC also covers the page's number, so this page's bytes match only as page 2.
    const char pageNumber[4] = {2, 0, 0, 0}; // little-endian
    mac.addData(pageNumber, sizeof pageNumber);
    return mac.result() == page.mid(signedBytes, kHmacBytes);
}

bool isDamage(int code) {
    // The low byte of an extended SQLite result code is its primary code, so extended variants of
    // these two errors count as well.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

int damageCode() {
    return SQLITE_CORRUPT;
}

Verdict quickCheck(Database& db) {
    try {
        Statement check(db, "PRAGMA quick_check");
        // One row "ok", or one row per problem found.
        if (!check.next())
            return Verdict::NotChecked;
        return check.text(0) == QLatin1String("ok") && !check.next() ? Verdict::Sound
                                                                     : Verdict::Damaged;
    } catch (const StoreError& error) {
        // Errors that are not damage, such as an interrupt, give NotChecked rather than a verdict
        // on the file.
        return isDamage(error.code()) ? Verdict::Damaged : Verdict::NotChecked;
    }
}

bool showsDamage(const StoreError& error, const QString& path, const QString& key) {
    // SQLite reports a spoilt schema text as "malformed" under a plain error code.
    if (std::string_view(error.what()).find("malformed database schema") != std::string_view::npos)
        return true;
    const int primary = error.code() & 0xff;
    if (primary == SQLITE_CORRUPT)
        return true;
    // A wrong key also gives NOTADB, so it counts as damage only when the key is shown to fit page
    // 2 and the file is therefore spoilt.
    return primary == SQLITE_NOTADB && keyFitsSecondPage(path, key);
}

void holdCheckpoints(Database& db) {
    // 0 turns automatic checkpoints off until releaseCheckpoints sets the threshold back to 1000
    // pages.
    Statement(db, "PRAGMA wal_autocheckpoint=0").next();
}

void releaseCheckpoints(Database& db) {
    Statement(db, "PRAGMA wal_autocheckpoint=1000").next();
}

} // namespace integrity

BackgroundCheck::BackgroundCheck(QString path, QString key, QObject* context,
                                 std::function<void(integrity::Verdict)> done)
    : cancelled_(std::make_shared<std::atomic<bool>>(false)), context_(context),
      done_(std::move(done)) {
    // The thread starts in the constructor body, after cancelled_, context_ and done_ are set, so
    // run() can use them at once.
    thread_ = std::thread([this, path = std::move(path), key = std::move(key)] { run(path, key); });
}

BackgroundCheck::~BackgroundCheck() {
    // Flag first, then interrupt, so a check that has not started yet skips itself and a running
    // one stops early; join then waits for run() to return.
    cancelled_->store(true);
    {
        const std::lock_guard<std::mutex> guard(connectionMutex_);
        if (connection_)
            sqlite3_interrupt(connection_->handle());
    }
    thread_.join();
}

void BackgroundCheck::run(const QString& path, const QString& key) {
    // The window thread comes first on a busy machine.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
    integrity::Verdict verdict = integrity::Verdict::NotChecked;
    try {
        // Read-only, so the check never writes to the file it judges.
        Database db(path, key, Database::Mode::ReadOnly);
        {
            const std::lock_guard<std::mutex> guard(connectionMutex_);
            // Shared under the mutex so the destructor can interrupt this connection while the
            // check runs.
            connection_ = &db;
        }
        if (!cancelled_->load())
            verdict = integrity::quickCheck(db);
        // Cleared while db is still open, so the destructor never interrupts a closed handle.
        const std::lock_guard<std::mutex> guard(connectionMutex_);
        connection_ = nullptr;
    } catch (const StoreError& error) {
        if (integrity::isDamage(error.code()))
            verdict = integrity::Verdict::Damaged;
    }
    // A cancelled check sends nothing, whatever the verdict.
    if (cancelled_->load())
        return;
    // Delivered on the context's thread, unless the check was ended meanwhile.
    QMetaObject::invokeMethod(
        context_,
        [cancelled = cancelled_, done = done_, verdict] {
            // The lambda keeps its own copies of the flag and callback, and checks the flag again
            // on delivery, since the check may have been destroyed while the call was queued.
            if (!cancelled->load())
                done(verdict);
        },
        Qt::QueuedConnection);
}
