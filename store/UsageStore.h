#pragma once

#include "store/Usages.h"

#include <QList>
#include <QString>

class Database;

// Reads and writes for the desk's list of running usages and for starting one.
namespace usagestore {

// Number of running usages.
qint64 count(Database& db);
// Up to `limit` running usages numbered above `afterId`, by number; pages a long list.
QList<UsageRecord> page(Database& db, qint64 afterId, int limit);

bool anyPackage(Database& db);
bool anyComputer(Database& db);
bool anyAvailableComputer(Database& db);

// Marks an available computer busy; false when it is missing or already busy.
bool claimComputer(Database& db, const QString& computerNo);

} // namespace usagestore
