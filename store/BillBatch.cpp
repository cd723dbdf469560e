/*
 * Writes many bills through one prepared INSERT inside one transaction, asking the caller's fill
 * callback for each record in turn and binding its fields, with BillNo taken from the record and
 * BillDay derived from its BillDate.
 */
#include "store/BillBatch.h"

#include "store/Bills.h"
#include "store/Statement.h"
#include "store/Transaction.h"

namespace billbatch {

void insert(Database& db, qint64 count, const std::function<void(qint64, BillRecord&)>& fill) {
    Transaction transaction(db);
    Statement insert(db, "INSERT INTO tblBills (BillNo, Cashier, CustomerName, BillDate, BillTime,"
                         " ComputerNo, Package, ChargeH, StartTime, EndTime, UsageTime, Charge,"
                         " PackageDiscount, PackageCharge, OtherPurchases, Total, Discount,"
                         " SubTotal, Cash, Balance, Reference, BillDay)"
                         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                         " ?)");
    // One record is reused for every row, so a field that fill leaves unset keeps the previous
    // row's value.
    BillRecord r;
    for (qint64 i = 0; i < count; ++i) {
        fill(i, r);
        // Position 22 is BillDay from bills::dayOf, a null value when BillDate is no short date.
        insert.bind(1, r.BillNo)
            .bind(2, r.Cashier)
            .bind(3, r.CustomerName)
            .bind(4, r.BillDate)
            .bind(5, r.BillTime)
            .bind(6, r.ComputerNo)
            .bind(7, r.Package)
            .bind(8, r.ChargeH)
            .bind(9, r.StartTime)
            .bind(10, r.EndTime)
            .bind(11, r.UsageTime)
            .bind(12, r.Charge)
            .bind(13, r.PackageDiscount)
            .bind(14, r.PackageCharge)
            .bind(15, r.OtherPurchases)
            .bind(16, r.Total)
            .bind(17, r.Discount)
            .bind(18, r.SubTotal)
            .bind(19, r.Cash)
            .bind(20, r.Balance)
            .bind(21, r.Reference)
            .bind(22, bills::dayOf(r.BillDate));
        insert.run();
    }
    // Reached only after every row ran, so all the rows are committed together.
    transaction.commit();
}

} // namespace billbatch
