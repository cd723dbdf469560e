#pragma once

#include <QString>
#include <QStringList>

class Database;

// The rules of the Users window. Names match without regard to letter case; passwords are
// checked against their stored hashes, exactly.
namespace accounts {

enum class Result {
    Done,
    NotFound,         // the record is gone: nothing happens
    EmptyFields,      // add: name or password empty
    EmptyName,        // rename: new name empty
    NameTaken,        // add or rename: the name is in use (also the account's own name)
    WrongOldPassword, // password change: the old password does not match
    EmptyNewPassword, // password change: the new password is empty
};

// The ordinary cashiers, in name order.
QStringList LoadList(Database& db);
// True when no account has this name.
bool UCheck(Database& db, const QString& name);

Result addUser(Database& db, const QString& name, const QString& password);
Result renameAccount(Database& db, const QString& currentName, const QString& newName);
// The old password is checked before the new one is looked at.
Result changePassword(Database& db, const QString& name, const QString& oldPassword,
                      const QString& newPassword);
// An empty address becomes "(None)" (also in `email`, so the window shows what was stored).
Result updateEmail(Database& db, const QString& name, QString& email);
Result deleteUser(Database& db, const QString& name);

} // namespace accounts
