#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class Database;

// A tblUsers record; Password holds an Argon2id hash, never the typed text.
struct UserRecord {
    QString UserName;
    QString Password;
    QString Email;
    QString SuperAdmin;
};

// A mailed recovery password waiting to be used: its hash and its end as UTC ISO 8601 text.
struct OneTimePasswordRecord {
    QString hash;
    QString expiryUtc;
};

// Names match without regard to letter case throughout.
namespace users {
std::optional<UserRecord> find(Database& db, const QString& userName);
void insert(Database& db, const UserRecord& record);

// The ordinary cashiers (SuperAdmin "0") in name order; the administrator never appears.
QStringList cashierNames(Database& db);
// The first account with SuperAdmin "1".
std::optional<UserRecord> findAdministrator(Database& db);

enum class WriteResult { Done, NameTaken, NotFound };
// Adds an ordinary cashier without an e-mail address, unless the name is taken.
WriteResult addCashier(Database& db, const QString& userName, const QString& passwordHash);
// Checks that the new name is free and renames, in one transaction.
WriteResult rename(Database& db, const QString& oldName, const QString& newName);
// Also drops a pending one-time password: the account holder has a password again.
WriteResult setPassword(Database& db, const QString& userName, const QString& passwordHash);
WriteResult setEmail(Database& db, const QString& userName, const QString& email);
// Deletes an ordinary cashier; the administrator account is never deleted.
WriteResult removeCashier(Database& db, const QString& userName);

WriteResult setOneTimePassword(Database& db, const QString& userName,
                               const OneTimePasswordRecord& pending);
std::optional<OneTimePasswordRecord> oneTimePassword(Database& db, const QString& userName);
// Makes the pending one-time password the account's password and clears it, as long as it is
// still the hash given (so a password is redeemed at most once).
WriteResult redeemOneTimePassword(Database& db, const QString& userName,
                                  const QString& oneTimeHash);
} // namespace users
