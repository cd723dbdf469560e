#include "shell/Login.h"

#include "store/Clock.h"
#include "store/PasswordHash.h"
#include "store/Users.h"

namespace {
bool redeemOneTimePassword(Database& db, const QString& userName, const QString& typed) {
    const std::optional<OneTimePasswordRecord> pending = users::oneTimePassword(db, userName);
    if (!pending)
        return false;
    const QDateTime expiry = QDateTime::fromString(pending->expiryUtc, Qt::ISODate);
    if (!expiry.isValid() || Clock::current().now().toUTC() >= expiry)
        return false;
    if (!password::verify(pending->hash, typed))
        return false;
    return users::redeemOneTimePassword(db, userName, pending->hash) == users::WriteResult::Done;
}
} // namespace

LoginCheck checkLogin(Database& db, const QString& userName, const QString& typedPassword) {
    const std::optional<UserRecord> user = users::find(db, userName);
    if (!user)
        return {LoginCheck::Outcome::UnknownUser, false};
    if (!password::verify(user->Password, typedPassword) &&
        !redeemOneTimePassword(db, user->UserName, typedPassword))
        return {LoginCheck::Outcome::WrongPassword, false};
    return {LoginCheck::Outcome::Success, user->SuperAdmin == QLatin1String("1")};
}
