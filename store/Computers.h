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

bool any(Database& db);
// Whether a computer other than `except` has this number; numbers match without regard to
// letter case, as the column compares them.
bool numberTaken(Database& db, const QString& number,
                 const std::optional<QString>& except = std::nullopt);
// Up to `limit` computers by number, starting after `after` (from the first when empty).
QList<ComputerRecord> page(Database& db, const std::optional<QString>& after, int limit);
} // namespace computers
