#pragma once

#include <QString>

class Database;

struct LoginCheck {
    enum class Outcome { UnknownUser, WrongPassword, Success };
    Outcome outcome = Outcome::UnknownUser;
    bool superAdmin = false;
};

// The name matches without regard to letter case; the password exactly.
LoginCheck checkLogin(Database& db, const QString& userName, const QString& typedPassword);
