#pragma once

#include "billing/BillTexts.h"

#include <QDateTime>
#include <QString>

class Database;
struct UsageRecord;

namespace checkout {

// What checkout shows before the cashier types anything: the bill's number, who and what it is
// for, the times, the package's price and the usage time.
struct Opening {
    enum class Outcome {
        Ready,
        // The counter record is gone: the program cannot number a bill.
        CounterMissing,
        // The usage's package was deleted while it ran.
        PackageDeleted,
        // The usage's start time is not a time of day, so its length cannot be worked out.
        StartTimeUnreadable,
    };
    Outcome outcome = Outcome::Ready;
    // BillNo, Cashier, CustomerName, BillDate, BillTime, ComputerNo, Package, ChargeH, StartTime,
    // EndTime and UsageTime; the amounts stay empty.
    BillTexts bill;
    int usageMinutes = 0;
    // The package's discount in whole per cent; a stored value beyond 16 bits is held at the
    // bounds, so that its amount is refused like any other too large a discount.
    qint16 packageDiscountPercent = 0;
};

// The opening of checkout for one running usage, by `cashier`, at `now`: bill date, bill time
// and end time all come from that one moment. Throws StoreError when the database cannot be
// read.
Opening open(Database& db, const UsageRecord& usage, const QString& cashier, const QDateTime& now);

} // namespace checkout
