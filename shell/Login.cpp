/*
 * Checks a name and password against the stored users, with throttling of repeated failures. A
 * wait still running refuses the login before any password is checked. An unknown name or a wrong
 * password counts as one more failure and sets the next wait. A success clears the failure count.
 * A pending one-time password is accepted in place of the stored password until it expires.
 */
#include "shell/Login.h"

#include "store/Clock.h"
#include "store/LoginAttempts.h"
#include "store/PasswordHash.h"
#include "store/Users.h"

#include <algorithm>

namespace {
bool redeemOneTimePassword(Database& db, const QString& userName, const QString& typed,
                           const QDateTime& now) {
    const std::optional<OneTimePasswordRecord> pending = users::oneTimePassword(db, userName);
    if (!pending)
        return false;
    const QDateTime expiry = QDateTime::fromString(pending->expiryUtc, Qt::ISODate);
    // An expiry that cannot be parsed is treated as already past. The comparison is made in UTC.
    if (!expiry.isValid() || now.toUTC() >= expiry)
        return false;
    if (!password::verify(pending->hash, typed))
        return false;
    // The hash that was verified is passed along to the redeem call, and the login succeeds only
    // if that write reports Done.
    return users::redeemOneTimePassword(db, userName, pending->hash) == users::WriteResult::Done;
}

// Rounded up, and never longer than the name's count allows: a clock set back must not lengthen
// the wait.
qint64 secondsLeft(const LoginAttempts& attempts, const QDateTime& now) {
    if (!attempts.waitUntil.isValid())
        return 0;
    const qint64 ms = now.msecsTo(attempts.waitUntil);
    if (ms <= 0)
        return 0;
    // Example: 1500 ms left is shown as 2 s. The cap is the wait that the recorded failure count
    // gives.
    return std::min((ms + 999) / 1000, loginthrottle::waitSeconds(attempts.failures));
}

LoginCheck::Outcome countFailure(Database& db, const QString& userName, LoginAttempts attempts,
                                 const QDateTime& now, LoginCheck::Outcome outcome) {
    ++attempts.failures;
    // Failures for names that are not users are recorded and throttled the same way as wrong
    // passwords.
    const qint64 wait = loginthrottle::waitSeconds(attempts.failures);
    attempts.waitUntil = wait > 0 ? now.addSecs(wait) : QDateTime();
    loginattempts::record(db, userName, attempts);
    return outcome;
}
} // namespace

namespace loginthrottle {

qint64 waitSeconds(int failures) {
    if (failures <= kFreeFailures)
        return 0;
    qint64 wait = kFirstWaitSeconds;
    // Example: at failure kFreeFailures+1 the wait is kFirstWaitSeconds, at +2 it is twice that,
    // at +3 four times, and it is capped at kLongestWaitSeconds.
    for (int n = kFreeFailures + 1; n < failures && wait < kLongestWaitSeconds; ++n)
        wait *= 2;
    return std::min(wait, kLongestWaitSeconds);
}

QString waitMessage(qint64 seconds) {
    const qint64 minutes = seconds / 60;
    const qint64 rest = seconds % 60;
    QString left;
    // Examples: 45 gives "45 s", 120 gives "2 min", and 125 gives "2 min 5 s".
    if (minutes == 0)
        left = QStringLiteral("%1 s").arg(rest);
    else if (rest == 0)
        left = QStringLiteral("%1 min").arg(minutes);
    else
        left = QStringLiteral("%1 min %2 s").arg(minutes).arg(rest);
    return QStringLiteral("Too many wrong passwords for this name. Try again in %1.").arg(left);
}

} // namespace loginthrottle

LoginCheck checkLogin(Database& db, const QString& userName, const QString& typedPassword) {
    const QDateTime now = Clock::current().now();
    const LoginAttempts attempts = loginattempts::find(db, userName);
    // During a wait, no password is verified and no further failure is counted.
    if (const qint64 left = secondsLeft(attempts, now); left > 0)
        return {LoginCheck::Outcome::Throttled, false, left};

    const std::optional<UserRecord> user = users::find(db, userName);
    if (!user)
        return {countFailure(db, userName, attempts, now, LoginCheck::Outcome::UnknownUser)};
    if (!password::verify(user->Password, typedPassword) &&
        !redeemOneTimePassword(db, user->UserName, typedPassword, now))
        return {countFailure(db, userName, attempts, now, LoginCheck::Outcome::WrongPassword)};
    // The stored failures are cleared only when there are any, which saves a write on most logins.
    if (attempts.failures > 0)
        loginattempts::clear(db, userName);
    // A SuperAdmin value of "1" marks the user as an administrator.
    return {LoginCheck::Outcome::Success, user->SuperAdmin == QLatin1String("1")};
}
