/*
 * Saves bills the way a till does and checks afterwards that the store is consistent. Call prepare
 * once; then, for each bill, call startUsage, which runs in its own transaction, and then checkOut
 * through billsave::store, or call saveBill for both. problems re-reads tblBills, the counter and
 * the day's totals and reports the first mismatch.
 */
#include "tests/support/SaveLoop.h"

#include "store/Computers.h"
#include "store/Counters.h"
#include "store/DayTotals.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "store/Usages.h"

namespace saveloop {

BillTexts sampleBill(qint64 billNo) {
    // 90.1 charge minus 9.2 discount is 80.9, and the 0.1 purchase brings the total to 81; the
    // 4.05 discount leaves 76.95, and 100 cash gives 23.05 back.
    return {QString::number(billNo),
            "anne",
            "CASH",
            kToday,
            "2:05:09 PM",
            kComputer,
            "Gaming",
            "60",
            "12:35:00 PM",
            "2:05:09 PM",
            "01:30",
            "90.1",
            "9.2",
            "80.9",
            "0.1",
            "81",
            "4.05",
            "76.95",
            "100",
            "23.05",
            "(None)"};
}

void prepare(Database& db) {
    computers::insert(db, {kComputer, QStringLiteral("1")});
}

void startUsage(Database& db, qint64 billNo) {
    Transaction start(db);
    // A usage left running by a till stopped before its bill was saved.
    usages::remove(db, billNo);
    usages::insert(db, {billNo, QStringLiteral("CASH"), kComputer, QStringLiteral("Gaming"),
                        QStringLiteral("12:35:00 PM")});
    // The status change commits in the same transaction as the usage, so the two land together or
    // not at all.
    computers::setStatus(db, kComputer, QStringLiteral("0"));
    start.commit();
}

billsave::Result checkOut(Database& db, qint64 billNo) {
    // Saves with a default Session and dates the bill kToday.
    return billsave::store(db, Session{}, sampleBill(billNo), billNo, kToday);
}

billsave::Result saveBill(Database& db, qint64 billNo) {
    startUsage(db, billNo);
    return checkOut(db, billNo);
}

qint64 lastBill(Database& db) {
    // With no counter record, this is the BillNo of a default CounterRecord.
    return counters::load(db).value_or(CounterRecord{}).BillNo;
}

QString problems(Database& db) {
    Statement integrity(db, "PRAGMA integrity_check");
    // When the file is sound, the check's first row reads "ok"; otherwise its first message is
    // reported.
    if (!integrity.next() || integrity.text(0) != QLatin1String("ok"))
        return QStringLiteral("integrity check: ") + integrity.text(0);

    const qint64 counter = lastBill(db);
    Statement bills(db, "SELECT BillNo, SubTotal, Total FROM tblBills ORDER BY BillNo");
    qint64 expected = 1;
    double subTotal = 0;
    double netTotal = 0;
    while (bills.next()) {
        // Bill numbers must run 1, 2, 3 with no gap or repeat; the sequence 1, 2, 4 reports "bill
        // 4 where 3 was due".
        if (bills.integer(0) != expected)
            return QStringLiteral("bill %1 where %2 was due").arg(bills.integer(0)).arg(expected);
        // Added in the order the bills were saved, as the day's totals add them.
        subTotal += bills.real(1);
        netTotal += bills.real(2);
        ++expected;
    }
    // After the loop, expected - 1 is the number of bills.
    if (expected - 1 != counter)
        return QStringLiteral("counter %1, last bill %2").arg(counter).arg(expected - 1);

    const std::optional<DayTotalsRecord> day = daytotals::find(db, kToday);
    const qint64 customers = day ? day->Customers : 0;
    // The doubles are compared exactly, since sums taken in the same order give the same value;
    // 'g' with 17 digits shows even a last-bit difference. With no day record, the counter must be
    // 0.
    if (customers != counter || (day && (day->SubTotal != subTotal || day->NetTotal != netTotal)))
        return QStringLiteral("day totals: %1 customers, sub total %2, net %3; bills: %4, %5, %6")
            .arg(customers)
            .arg(day ? day->SubTotal : 0, 0, 'g', 17)
            .arg(day ? day->NetTotal : 0, 0, 'g', 17)
            .arg(counter)
            .arg(subTotal, 0, 'g', 17)
            .arg(netTotal, 0, 'g', 17);
    return {};
}

} // namespace saveloop
