#pragma once

#include <QString>

class Database;

struct LoginCheck {
    enum class Outcome { UnknownUser, WrongPassword, Success, Throttled };
    Outcome outcome = Outcome::UnknownUser;
    bool superAdmin = false;
    // Throttled: whole seconds until the name may try again.
    qint64 secondsLeft = 0;
};

// After kFreeFailures wrong passwords in a row for a name, each further one makes the name wait:
// 30 s, doubling with every failure, at most 15 minutes.
namespace loginthrottle {
constexpr int kFreeFailures = 4;
constexpr qint64 kFirstWaitSeconds = 30;
constexpr qint64 kLongestWaitSeconds = 15 * 60;

// The wait that the failures-th wrong password in a row starts.
qint64 waitSeconds(int failures);
// "Too many wrong passwords for this name. Try again in 1 min 20 s."
QString waitMessage(qint64 seconds);
} // namespace loginthrottle

// The name matches without regard to letter case; the password exactly. A password that is not
// the account's own may be its unexpired one-time recovery password: that one then becomes the
// account's password and works only once as a one-time password.
// Names that are waiting are refused before any password is checked. Unknown names are counted
// and made to wait like known ones; a good login clears the name's count.
LoginCheck checkLogin(Database& db, const QString& userName, const QString& typedPassword);
