#include "store/Users.h"

#include "store/Statement.h"

namespace users {

std::optional<UserRecord> find(Database& db, const QString& userName) {
    Statement query(
        db, "SELECT UserName, Password, Email, SuperAdmin FROM tblUsers WHERE UserName = ?");
    query.bind(1, userName);
    if (!query.next())
        return std::nullopt;
    return UserRecord{query.text(0), query.text(1), query.text(2), query.text(3)};
}

void insert(Database& db, const UserRecord& record) {
    Statement insert(
        db, "INSERT INTO tblUsers (UserName, Password, Email, SuperAdmin) VALUES (?, ?, ?, ?)");
    insert.bind(1, record.UserName)
        .bind(2, record.Password)
        .bind(3, record.Email)
        .bind(4, record.SuperAdmin);
    insert.run();
}

} // namespace users
