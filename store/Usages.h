#pragma once

#include <QList>
#include <QString>
#include <optional>

class Database;

// A running usage (tblNow): one customer timed on one computer.
struct UsageRecord {
    qint64 ID = 0;
    QString CustomerName;
    QString ComputerNo;
    QString Package;
    QString UsageFrom;
    // Whole minutes the customer may use the computer; none for an open usage.
    std::optional<qint64> LimitMinutes = std::nullopt;
};

namespace usages {
// All running usages by number.
QList<UsageRecord> list(Database& db);
std::optional<UsageRecord> find(Database& db, qint64 id);
void insert(Database& db, const UsageRecord& record);
// Returns the number of rows removed.
int remove(Database& db, qint64 id);
bool computerInUse(Database& db, const QString& computerNo);
bool packageInUse(Database& db, const QString& packageName);
} // namespace usages
