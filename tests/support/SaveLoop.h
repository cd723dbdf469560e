#pragma once

#include "billing/SaveBill.h"

#include <QString>

class Database;

// Bills saved one after another on one computer, as a busy till saves them, and the checks a shop
// must pass whatever stopped that: for the crash and disk-full tests.
namespace saveloop {

// The computer and the day of every sample bill.
inline const QString kComputer = QStringLiteral("PC01");
inline const QString kToday = QStringLiteral("3/14/26");

// An hour and a half of gaming and a small purchase, paid in cash, as bill `billNo`; the texts in
// the order of tblBills.
BillTexts sampleBill(qint64 billNo);

// Adds the computer the bills are saved on.
void prepare(Database& db);

// Starts usage `billNo` on the computer, as the desk does.
void startUsage(Database& db, qint64 billNo);
// Checks usage `billNo` out as bill `billNo` through the real bill save. Throws StoreError when
// the store fails.
billsave::Result checkOut(Database& db, qint64 billNo);
// Both.
billsave::Result saveBill(Database& db, qint64 billNo);

// The number the counter holds: the last bill saved.
qint64 lastBill(Database& db);

// What is wrong with the shop, or empty when nothing is: the file passes PRAGMA integrity_check,
// bills 1 to the counter are all there and no other, and the day's totals are the sums of its
// bills.
QString problems(Database& db);

} // namespace saveloop
