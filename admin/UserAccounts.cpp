/*
 * Applies the Users window's rules on top of the users store. Each operation checks its input
 * first, then makes at most one store write. fromWrite turns the store's answer into the window's
 * Result.
 */
#include "admin/UserAccounts.h"

#include "store/PasswordHash.h"
#include "store/Users.h"

namespace accounts {

namespace {
// Any write result not listed ends up as NotFound.
Result fromWrite(users::WriteResult result) {
    switch (result) {
    case users::WriteResult::Done:
        return Result::Done;
    case users::WriteResult::NameTaken:
        return Result::NameTaken;
    case users::WriteResult::NotFound:
        break;
    }
    return Result::NotFound;
}
} // namespace

QStringList LoadList(Database& db) {
    return users::cashierNames(db);
}

bool UCheck(Database& db, const QString& name) {
    // Only tests whether an account exists; how names are matched is up to users::find.
    return !users::find(db, name).has_value();
}

Result addUser(Database& db, const QString& name, const QString& password) {
    if (name.isEmpty() || password.isEmpty())
        return Result::EmptyFields;
    // Taken names are caught before the password is hashed. A NameTaken from the store itself is
    // still passed on through fromWrite.
    if (!UCheck(db, name))
        return Result::NameTaken;
    return fromWrite(users::addCashier(db, name, password::hash(password)));
}

Result renameAccount(Database& db, const QString& currentName, const QString& newName) {
    if (newName.isEmpty())
        return Result::EmptyName;
    return fromWrite(users::rename(db, currentName, newName));
}

Result changePassword(Database& db, const QString& name, const QString& oldPassword,
                      const QString& newPassword) {
    // The lookup comes before any other check, so an unknown account reports NotFound even when
    // the passwords are empty.
    const std::optional<UserRecord> user = users::find(db, name);
    if (!user)
        return Result::NotFound;
    if (!password::verify(user->Password, oldPassword))
        return Result::WrongOldPassword;
    if (newPassword.isEmpty())
        return Result::EmptyNewPassword;
    // Writes under the name as stored in the record, not as typed.
    return fromWrite(users::setPassword(db, user->UserName, password::hash(newPassword)));
}

Result updateEmail(Database& db, const QString& name, QString& email) {
    // The caller's string is changed too, so the window shows the value that was stored.
    if (email.isEmpty())
        email = QStringLiteral("(None)");
    return fromWrite(users::setEmail(db, name, email));
}

Result deleteUser(Database& db, const QString& name) {
    return fromWrite(users::removeCashier(db, name));
}

} // namespace accounts
