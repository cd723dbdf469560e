/*
 * Keeps per-name counts of failed logins in tblLoginAttempts: find reads a count, record replaces
 * it and clear drops it.
 */
#include "store/LoginAttempts.h"

#include "store/Statement.h"
#include "store/Transaction.h"

namespace {
// UTC with milliseconds, so that a wait ends when it was meant to.
QString stored(const QDateTime& at) {
    // An invalid time becomes empty text, which record writes as NULL; a local 14:30:05.250 at
    // UTC+2 is stored as 12:30:05.250 UTC.
    return at.isValid() ? at.toUTC().toString(Qt::ISODateWithMs) : QString();
}
} // namespace

namespace loginattempts {

LoginAttempts find(Database& db, const QString& userName) {
    Statement query(db, "SELECT Failures, WaitUntil FROM tblLoginAttempts WHERE UserName = ?");
    query.bind(1, userName);
    LoginAttempts attempts;
    if (query.next()) {
        attempts.failures = static_cast<int>(query.integer(0));
        // A NULL or unparsable WaitUntil leaves waitUntil invalid, which means no wait.
        if (!query.isNull(1))
            attempts.waitUntil = QDateTime::fromString(query.text(1), Qt::ISODateWithMs);
    }
    return attempts;
}

void record(Database& db, const QString& userName, const LoginAttempts& attempts) {
    const QString waitUntil = stored(attempts.waitUntil);
    const QVariant waitValue = waitUntil.isEmpty() ? QVariant() : QVariant(waitUntil);
    // The update and the possible insert share one transaction, so the commit is reached only
    // after both have run.
    Transaction transaction(db);
    Statement update(db,
                     "UPDATE tblLoginAttempts SET Failures = ?, WaitUntil = ? WHERE UserName = ?");
    update.bind(1, qint64(attempts.failures)).bind(2, waitValue).bind(3, userName);
    update.run();
    // When no row changed, the name has no row yet, so one is inserted.
    if (update.changes() == 0) {
        Statement insert(
            db, "INSERT INTO tblLoginAttempts (UserName, Failures, WaitUntil) VALUES (?, ?, ?)");
        insert.bind(1, userName).bind(2, qint64(attempts.failures)).bind(3, waitValue);
        insert.run();
    }
    transaction.commit();
}

void clear(Database& db, const QString& userName) {
    Statement remove(db, "DELETE FROM tblLoginAttempts WHERE UserName = ?");
    remove.bind(1, userName);
    remove.run();
}

} // namespace loginattempts
