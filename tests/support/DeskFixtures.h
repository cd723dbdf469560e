#pragma once

#include "store/Usages.h"

#include <QList>
#include <QString>

class Database;

// Records the desk and the add-customer window work on, put straight into a test database.
namespace deskfixtures {

void addPackage(Database& db, qint64 id, const QString& name);
void addComputer(Database& db, const QString& computerNo, const QString& status = "1");
void addUsage(Database& db, const UsageRecord& usage);
void addDayTotals(Database& db, const QString& statusDate, qint64 customers, double otherPurchases,
                  double subTotal);
void setNowNo(Database& db, qint64 value);
void removeCounterRecord(Database& db);
// Every later change of a computer's status fails, as a full disk would make it.
void refuseComputerUpdates(Database& db);

qint64 nowNo(Database& db);
QString computerStatus(Database& db, const QString& computerNo);
QList<UsageRecord> usages(Database& db);

} // namespace deskfixtures
