#pragma once

#include "billing/BillTexts.h"
#include "usage/StartUsage.h"

#include <QString>
#include <QStringList>

class Database;
class PgCluster;
struct ServerAddress;

// Several tills working on one shop: the records each till starts and checks out, and the checks
// the shop's books must pass afterwards, whoever saved what and whatever went wrong meanwhile.
namespace tillbooks {

// The day every bill is added to.
inline const QString kDay = QStringLiteral("3/14/26");

// The computers of till `till`, "T<till>-PC<n>", n from 1 to `count`.
QStringList computersOf(int till, int count);

// Adds the package the usages run under and every computer, free.
void prepare(Database& db, const QStringList& computers);
// A fresh shop, prepared so, in a new database on `cluster`. Throws StoreError when it cannot.
ServerAddress makeServerShop(PgCluster& cluster, const QStringList& computers);

// A customer sitting down at `computer` now.
NewUsage usageOn(const QString& computer);

// Usage `usageId` on `computer` as the checkout window shows it: its amounts worked out by the
// checkout rules from a usage time, a purchase and a cash amount that vary from one usage to the
// next. The reference names the usage, so that the bill can be traced back to it.
BillTexts billFor(qint64 usageId, const QString& computer);
// The usage a bill was made for, read back from its reference; 0 when it names none.
qint64 usageOfBill(const QString& reference);

// What is wrong with the shop's books, or empty when nothing is: bills 1 to the bill counter are
// all there and no other; the running counts of bills, in all and per cashier, customer, computer
// and package, agree with the bills; every bill comes from its own
// usage, issued by the usage counter and no longer running; the day's totals are the sums of the
// bills, added in the order they were saved; no computer is busy without a running usage.
QString problems(Database& db);

// Running usages (tblNow rows), busy computers, and the usage counter.
qint64 runningUsages(Database& db);
qint64 busyComputers(Database& db);
qint64 lastUsageNumber(Database& db);
qint64 billCount(Database& db);

} // namespace tillbooks
