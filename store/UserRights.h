#pragma once

#include <QString>
#include <map>
#include <optional>

class Database;
struct Session;

// What an account may do beyond selling time. The administrator may do everything; an ordinary
// cashier has, until the administrator says otherwise, what cashiers could always do.
enum class UserRight {
    EditBills,
    DeleteBills,
    Reprint,
    CancelUsage,
    DiscountAboveLimit, // a bill discount above the shop's limit (tblSettings.DiscountLimit)
    ChangeSettings,
    ManageCatalog, // computers and packages
    SeeReports,    // the day report, the Reports window and the shift reports
    CloseOtherShifts,
};

namespace userrights {

// Every right, in the order the Manage Users window lists them.
const std::map<UserRight, QString>& captions();
// The right's name as stored and in object names ("DeleteBills").
QString name(UserRight right);
// What an ordinary cashier has while the administrator has set nothing for that right.
bool cashierDefault(UserRight right);

// Whether the account named may do it: the administrator always; an ordinary cashier by the
// stored choice or else the default; an unknown name never. Names match without regard to case.
bool allowed(Database& db, const QString& userName, UserRight right);
bool allowed(Database& db, const Session& session, UserRight right);

// The administrator's choice for an ordinary cashier; NotFound for an unknown name or the
// administrator (whose rights cannot be taken).
enum class SetResult { Done, NotFound, NotAllowed };
SetResult set(Database& db, const QString& userName, UserRight right, bool allowed);
// The same for the account acting: NotAllowed, with nothing stored, unless it is the
// administrator's.
SetResult set(Database& db, const Session& acting, const QString& userName, UserRight right,
              bool allowed);
// Every right of that account as it stands (stored choice or default).
std::map<UserRight, bool> of(Database& db, const QString& userName);

// "You may not delete bills. The administrator can allow it under Manage Users."
QString refusalText(UserRight right);

// Keep an account's stored choices with it; each runs inside the caller's transaction.
void renameAccount(Database& db, const QString& oldName, const QString& newName);
void dropAccount(Database& db, const QString& userName);

} // namespace userrights
