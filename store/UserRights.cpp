/*
 * Decides what an account may do: the administrator (SuperAdmin "1") may do everything, an unknown
 * name nothing, and an ordinary cashier whatever tblUserRights stores for that right, else
 * cashierDefault. Each right is stored under its fixed name from storedNames. set writes a choice
 * with an update-then-insert inside one Transaction. Checks read the database on every call, so a
 * change applies to the next action. renameAccount and dropAccount keep the rows in step with
 * tblUsers inside the caller's transaction.
 */
#include "store/UserRights.h"

#include "store/Session.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "store/Users.h"

namespace userrights {

namespace {

// The names stored in tblUserRights.RightName; never renamed, or stored choices would be lost.
const std::map<UserRight, const char*>& storedNames() {
    // A function-local static is built once, on first use, even when several threads race for it.
    // name() goes through at(), so a right missing here would throw std::out_of_range.
    static const std::map<UserRight, const char*> names = {
        {UserRight::EditBills, "EditBills"},
        {UserRight::DeleteBills, "DeleteBills"},
        {UserRight::Reprint, "Reprint"},
        {UserRight::CancelUsage, "CancelUsage"},
        {UserRight::DiscountAboveLimit, "DiscountAboveLimit"},
        {UserRight::ChangeSettings, "ChangeSettings"},
        {UserRight::ManageCatalog, "ManageCatalog"},
        {UserRight::SeeReports, "SeeReports"},
        {UserRight::CloseOtherShifts, "CloseOtherShifts"},
    };
    return names;
}

bool isAdministrator(const UserRecord& user) {
    // Any other text, "0" or empty included, counts as an ordinary account.
    return user.SuperAdmin == QLatin1String("1");
}

// Returns nullopt when nothing was stored, so the caller falls back to the default. Any nonzero
// Allowed means yes.
std::optional<bool> storedChoice(Database& db, const QString& userName, UserRight right) {
    Statement query(db, "SELECT Allowed FROM tblUserRights WHERE UserName = ? AND RightName = ?");
    query.bind(1, userName).bind(2, name(right));
    if (!query.next())
        return std::nullopt;
    return query.integer(0) != 0;
}

} // namespace

QString name(UserRight right) {
    return QString::fromLatin1(storedNames().at(right));
}

const std::map<UserRight, QString>& captions() {
    // std::map sorts its keys, so these come out in enum order. That is the order of() walks.
    static const std::map<UserRight, QString> texts = {
        {UserRight::EditBills, QStringLiteral("Edit bills")},
        {UserRight::DeleteBills, QStringLiteral("Delete bills")},
        {UserRight::Reprint, QStringLiteral("Reprint bills")},
        {UserRight::CancelUsage, QStringLiteral("Cancel a usage")},
        {UserRight::DiscountAboveLimit, QStringLiteral("Give a bill discount above the limit")},
        {UserRight::ChangeSettings, QStringLiteral("Change settings")},
        {UserRight::ManageCatalog, QStringLiteral("Add and delete computers and packages")},
        {UserRight::SeeReports, QStringLiteral("See reports")},
        {UserRight::CloseOtherShifts, QStringLiteral("Close another cashier's shift")},
    };
    return texts;
}

// What an ordinary cashier could always do: edit, delete and reprint bills, cancel a usage,
// change the settings and see the reports. Adding and deleting computers and packages was the
// administrator's, and there was neither a discount limit nor a shift to close.
bool cashierDefault(UserRight right) {
    switch (right) {
    case UserRight::EditBills:
    case UserRight::DeleteBills:
    case UserRight::Reprint:
    case UserRight::CancelUsage:
    case UserRight::ChangeSettings:
    case UserRight::SeeReports:
        return true;
    case UserRight::DiscountAboveLimit:
    case UserRight::ManageCatalog:
    case UserRight::CloseOtherShifts:
        return false;
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return false;
}

bool allowed(Database& db, const QString& userName, UserRight right) {
    // Looks the account up on every call, so an account deleted meanwhile is refused at once.
    const std::optional<UserRecord> user = users::find(db, userName);
    if (!user)
        return false;
    if (isAdministrator(*user))
        return true;
    // Keys the stored choice by the name as tblUsers holds it, not as passed. Example: a cashier
    // with no row for SeeReports gets true from the default; one with Allowed 0 stored gets false.
    return storedChoice(db, user->UserName, right).value_or(cashierDefault(right));
}

// Only login makes an administrator's session, and that account can neither be deleted nor lose
// its rank. A cashier's rights are read at the time of the action: a right taken while the cashier
// is logged in applies at once, and an account deleted meanwhile may do nothing more.
bool allowed(Database& db, const Session& session, UserRight right) {
    // An administrator's session answers without touching the database. Any other session goes by
    // the account's current state.
    return session.isAdministrator || allowed(db, session.userName, right);
}

SetResult set(Database& db, const QString& userName, UserRight right, bool allowed) {
    // The lookup, update and insert share one transaction. The early NotFound return rolls back
    // through the destructor.
    Transaction transaction(db);
    const std::optional<UserRecord> user = users::find(db, userName);
    // Refusing the administrator here means that account never gets rows in tblUserRights.
    if (!user || isAdministrator(*user))
        return SetResult::NotFound;
    Statement update(db,
                     "UPDATE tblUserRights SET Allowed = ? WHERE UserName = ? AND RightName = ?");
    update.bind(1, qint64(allowed ? 1 : 0)).bind(2, user->UserName).bind(3, name(right));
    update.run();
    // No row updated means no choice was stored yet, so one is inserted. A later call for the same
    // right then updates that row.
    if (update.changes() == 0) {
        Statement insert(
            db, "INSERT INTO tblUserRights (UserName, RightName, Allowed) VALUES (?, ?, ?)");
        insert.bind(1, user->UserName).bind(2, name(right)).bind(3, qint64(allowed ? 1 : 0));
        insert.run();
    }
    transaction.commit();
    return SetResult::Done;
}

SetResult set(Database& db, const Session& acting, const QString& userName, UserRight right,
              bool allowed) {
    // Checked before any database work, so a refused call stores nothing.
    if (!acting.isAdministrator)
        return SetResult::NotAllowed;
    return set(db, userName, right, allowed);
}

std::map<UserRight, bool> of(Database& db, const QString& userName) {
    std::map<UserRight, bool> rights;
    // Iterates captions() only for its keys, so each listed right appears once. Each allowed()
    // call looks the account up again.
    for (const auto& [right, caption] : captions())
        rights[right] = allowed(db, userName, right);
    return rights;
}

QString refusalText(UserRight right) {
    // at() below throws for a right left out; all nine rights of the enum are listed.
    static const std::map<UserRight, const char*> actions = {
        {UserRight::EditBills, "edit bills"},
        {UserRight::DeleteBills, "delete bills"},
        {UserRight::Reprint, "reprint bills"},
        {UserRight::CancelUsage, "cancel a usage"},
        {UserRight::DiscountAboveLimit, "give a bill discount above the shop's limit"},
        {UserRight::ChangeSettings, "change the settings"},
        {UserRight::ManageCatalog, "add or delete computers and packages"},
        {UserRight::SeeReports, "see reports"},
        {UserRight::CloseOtherShifts, "close another cashier's shift"},
    };
    return QStringLiteral("You may not %1. The administrator can allow it under Manage Users.")
        .arg(QString::fromLatin1(actions.at(right)));
}

void renameAccount(Database& db, const QString& oldName, const QString& newName) {
    // Touches only tblUserRights and commits nothing itself. users::rename calls it after renaming
    // the tblUsers row in the same transaction.
    Statement update(db, "UPDATE tblUserRights SET UserName = ? WHERE UserName = ?");
    update.bind(1, newName).bind(2, oldName);
    update.run();
}

void dropAccount(Database& db, const QString& userName) {
    // users::removeCashier calls it only after a cashier row was actually deleted.
    Statement remove(db, "DELETE FROM tblUserRights WHERE UserName = ?");
    remove.bind(1, userName);
    remove.run();
}

} // namespace userrights
