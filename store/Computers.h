#pragma once

#include <QList>
#include <QString>
#include <optional>

class Database;

// A café computer; ComputerStatus "1" = available, "0" = busy.
struct ComputerRecord {
    QString ComputerNo;
    QString ComputerStatus;
};

namespace computers {
// All computers by number.
QList<ComputerRecord> list(Database& db);
// Available computers, in the order the database returns them.
QList<ComputerRecord> available(Database& db);
std::optional<ComputerRecord> find(Database& db, const QString& computerNo);
void insert(Database& db, const ComputerRecord& record);
// Renames and sets the status of `oldNo`; returns the number of rows changed.
int update(Database& db, const QString& oldNo, const ComputerRecord& record);
// Returns the number of rows changed (0 when no such computer).
int setStatus(Database& db, const QString& computerNo, const QString& status);
int remove(Database& db, const QString& computerNo);
} // namespace computers
