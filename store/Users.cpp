/*
 * Account storage on tblUsers: lookups, the administrator and cashier lists, and writes that
 * report through WriteResult whether a row changed. Writes that check before they change
 * (addCashier, rename) or that touch other tables (rename, removeCashier) run in one Transaction,
 * so an early return rolls all of it back. Single-statement writes such as setEmail go without
 * one. A one-time password lives in two columns of the same row: setOneTimePassword fills them,
 * redeemOneTimePassword moves the hash into Password and clears them, and setPassword clears them
 * too.
 */
#include "store/Users.h"

#include "store/Shifts.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "store/UserRights.h"

namespace users {

namespace {
bool exists(Database& db, const QString& userName) {
    Statement query(db, "SELECT UserName FROM tblUsers WHERE UserName = ?");
    query.bind(1, userName);
    return query.next();
}

// An UPDATE or DELETE that matched no row counts as NotFound.
WriteResult changed(const Statement& statement) {
    return statement.changes() > 0 ? WriteResult::Done : WriteResult::NotFound;
}
} // namespace

std::optional<UserRecord> find(Database& db, const QString& userName) {
    Statement query(
        db, "SELECT UserName, Password, Email, SuperAdmin FROM tblUsers WHERE UserName = ?");
    query.bind(1, userName);
    if (!query.next())
        return std::nullopt;
    // The fields follow the SELECT order: name, hash, e-mail, SuperAdmin text.
    return UserRecord{query.text(0), query.text(1), query.text(2), query.text(3)};
}

void insert(Database& db, const UserRecord& record) {
    Statement insert(
        db, "INSERT INTO tblUsers (UserName, Password, Email, SuperAdmin) VALUES (?, ?, ?, ?)");
    insert.bind(1, record.UserName)
        .bind(2, record.Password)
        .bind(3, record.Email)
        .bind(4, record.SuperAdmin);
    insert.run();
}

QStringList cashierNames(Database& db) {
    // Only rows whose SuperAdmin is exactly '0' are listed; a row with any other value is left out
    // along with the administrator.
    Statement query(db, "SELECT UserName FROM tblUsers WHERE SuperAdmin = '0' ORDER BY UserName");
    QStringList names;
    while (query.next())
        names.append(query.text(0));
    return names;
}

std::optional<UserRecord> findAdministrator(Database& db) {
    // There is no ORDER BY, so with several such rows the one returned is whichever the database
    // yields first.
    Statement query(
        db, "SELECT UserName, Password, Email, SuperAdmin FROM tblUsers WHERE SuperAdmin = '1'");
    if (!query.next())
        return std::nullopt;
    return UserRecord{query.text(0), query.text(1), query.text(2), query.text(3)};
}

WriteResult addCashier(Database& db, const QString& userName, const QString& passwordHash) {
    // The check and the insert share the transaction; on the file, BEGIN IMMEDIATE holds the write
    // lock from the check to the commit. Returning NameTaken rolls back through the destructor.
    Transaction transaction(db);
    if (exists(db, userName))
        return WriteResult::NameTaken;
    Statement insert(db,
                     "INSERT INTO tblUsers (UserName, Password, SuperAdmin) VALUES (?, ?, '0')");
    insert.bind(1, userName).bind(2, passwordHash);
    insert.run();
    transaction.commit();
    return WriteResult::Done;
}

WriteResult rename(Database& db, const QString& oldName, const QString& newName) {
    Transaction transaction(db);
    // The account's own name counts as taken, in any letter case.
    if (exists(db, newName))
        return WriteResult::NameTaken;
    Statement update(db, "UPDATE tblUsers SET UserName = ? WHERE UserName = ?");
    update.bind(1, newName).bind(2, oldName);
    update.run();
    // NotFound when oldName matched no row; the rights and shift rows are then left untouched.
    const WriteResult result = changed(update);
    if (result == WriteResult::Done) {
        // Moving the rights and the shift records in the same transaction means either all three
        // tables follow the new name or none does.
        userrights::renameAccount(db, oldName, newName);
        shifts::renameCashier(db, oldName, newName);
    }
    transaction.commit();
    return result;
}

WriteResult setPassword(Database& db, const QString& userName, const QString& passwordHash) {
    // A single statement, so no Transaction is opened here.
    Statement update(db, "UPDATE tblUsers SET Password = ?, OneTimePassword = NULL,"
                         " OneTimeExpiry = NULL WHERE UserName = ?");
    update.bind(1, passwordHash).bind(2, userName);
    update.run();
    return changed(update);
}

WriteResult setEmail(Database& db, const QString& userName, const QString& email) {
    Statement update(db, "UPDATE tblUsers SET Email = ? WHERE UserName = ?");
    update.bind(1, email).bind(2, userName);
    update.run();
    return changed(update);
}

WriteResult removeCashier(Database& db, const QString& userName) {
    Transaction transaction(db);
    // The SuperAdmin test makes the administrator's name come back as NotFound.
    Statement remove(db, "DELETE FROM tblUsers WHERE UserName = ? AND SuperAdmin = '0'");
    remove.bind(1, userName);
    remove.run();
    const WriteResult result = changed(remove);
    // A later account of the same name starts with the defaults.
    if (result == WriteResult::Done)
        userrights::dropAccount(db, userName);
    transaction.commit();
    return result;
}

WriteResult setOneTimePassword(Database& db, const QString& userName,
                               const OneTimePasswordRecord& pending) {
    // Overwrites any pending one-time password, so only the latest can be redeemed.
    Statement update(
        db, "UPDATE tblUsers SET OneTimePassword = ?, OneTimeExpiry = ? WHERE UserName = ?");
    update.bind(1, pending.hash).bind(2, pending.expiryUtc).bind(3, userName);
    update.run();
    return changed(update);
}

std::optional<OneTimePasswordRecord> oneTimePassword(Database& db, const QString& userName) {
    Statement query(db, "SELECT OneTimePassword, OneTimeExpiry FROM tblUsers"
                        " WHERE UserName = ? AND OneTimePassword IS NOT NULL");
    query.bind(1, userName);
    if (!query.next())
        return std::nullopt;
    return OneTimePasswordRecord{query.text(0), query.text(1)};
}

WriteResult redeemOneTimePassword(Database& db, const QString& userName,
                                  const QString& oneTimeHash) {
    Transaction transaction(db);
    // The hash test in WHERE makes checking and using the password one statement. A second call,
    // or one with an older hash, finds OneTimePassword NULL or different and gets NotFound.
    Statement update(db, "UPDATE tblUsers SET Password = OneTimePassword, OneTimePassword = NULL,"
                         " OneTimeExpiry = NULL WHERE UserName = ? AND OneTimePassword = ?");
    update.bind(1, userName).bind(2, oneTimeHash);
    update.run();
    const WriteResult result = changed(update);
    transaction.commit();
    return result;
}

} // namespace users
