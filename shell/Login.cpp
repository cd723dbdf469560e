#include "shell/Login.h"

#include "store/PasswordHash.h"
#include "store/Users.h"

LoginCheck checkLogin(Database& db, const QString& userName, const QString& typedPassword) {
    const std::optional<UserRecord> user = users::find(db, userName);
    if (!user)
        return {LoginCheck::Outcome::UnknownUser, false};
    if (!password::verify(user->Password, typedPassword))
        return {LoginCheck::Outcome::WrongPassword, false};
    return {LoginCheck::Outcome::Success, user->SuperAdmin == QLatin1String("1")};
}
