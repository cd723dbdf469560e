#pragma once

#include <QString>

class Database;

struct LoginCheck {
    enum class Outcome { UnknownUser, WrongPassword, Success };
    Outcome outcome = Outcome::UnknownUser;
    bool superAdmin = false;
};

// The name matches without regard to letter case; the password exactly. A password that is not
// the account's own may be its unexpired one-time recovery password: that one then becomes the
// account's password and works only once as a one-time password.
LoginCheck checkLogin(Database& db, const QString& userName, const QString& typedPassword);
