#pragma once

#include <QString>
#include <optional>

class Database;

// A tblUsers record; Password holds an Argon2id hash, never the typed text.
struct UserRecord {
    QString UserName;
    QString Password;
    QString Email;
    QString SuperAdmin;
};

namespace users {
// The name matches without regard to letter case.
std::optional<UserRecord> find(Database& db, const QString& userName);
void insert(Database& db, const UserRecord& record);
} // namespace users
