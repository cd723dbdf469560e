#pragma once

#include <QDateTime>
#include <QString>

class Database;

// Wrong passwords counted per typed name (whether or not an account has it), and the moment
// until which that name waits. Names match as logins match them: without regard to letter case.
struct LoginAttempts {
    int failures = 0;
    QDateTime waitUntil; // invalid: no wait
};

namespace loginattempts {

// The name's count; zero and no wait when none is kept.
LoginAttempts find(Database& db, const QString& userName);
// Replaces the name's count, all of it or nothing.
void record(Database& db, const QString& userName, const LoginAttempts& attempts);
void clear(Database& db, const QString& userName);

} // namespace loginattempts
