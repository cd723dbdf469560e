/*
 * Reads and writes single rows of tblBills. bindFields binds one record in a fixed order: the
 * twenty fields after BillNo, the derived BillDay, then BillNo at position 22. The INSERT and the
 * UPDATE both list their columns in that same order, so one binder serves both. kColumns and
 * read() share one column order, so a query that selects kColumns is turned back into a record by
 * read().
 */
#include "store/Bills.h"

#include "store/Statement.h"

#include "billing/TimeText.h"

namespace {
void bindFields(Statement& statement, const BillRecord& r) {
    // BillNo is bound last so it lands in the UPDATE's WHERE; the INSERT lists BillNo last to
    // match.
    statement.bind(1, r.Cashier)
        .bind(2, r.CustomerName)
        .bind(3, r.BillDate)
        .bind(4, r.BillTime)
        .bind(5, r.ComputerNo)
        .bind(6, r.Package)
        .bind(7, r.ChargeH)
        .bind(8, r.StartTime)
        .bind(9, r.EndTime)
        .bind(10, r.UsageTime)
        .bind(11, r.Charge)
        .bind(12, r.PackageDiscount)
        .bind(13, r.PackageCharge)
        .bind(14, r.OtherPurchases)
        .bind(15, r.Total)
        .bind(16, r.Discount)
        .bind(17, r.SubTotal)
        .bind(18, r.Cash)
        .bind(19, r.Balance)
        .bind(20, r.Reference)
        .bind(21, bills::dayOf(r.BillDate))
        .bind(22, r.BillNo);
}
} // namespace

namespace bills {

// A parsed day is written as an ISO date, four-digit year then two-digit month and day, so text
// order is day order; text that fails to parse gives a null QVariant, bound as NULL.
QVariant dayOf(const QString& billDate) {
    const std::optional<QDate> day = timetext::parseShortDate(billDate);
    return day ? QVariant(day->toString(Qt::ISODate)) : QVariant();
}

// read() offsets, rows() in the listing and move() in BillChanges all rely on this order.
const char* const kColumns =
    "BillNo, Cashier, CustomerName, BillDate, BillTime, ComputerNo, Package, ChargeH, StartTime,"
    " EndTime, UsageTime, Charge, PackageDiscount, PackageCharge, OtherPurchases, Total, Discount,"
    " SubTotal, Cash, Balance, Reference";

// `first` lets a caller read a bill that starts partway through a wider row; the ten amounts come
// through real().
BillRecord read(const Statement& row, int first) {
    BillRecord r;
    r.BillNo = row.integer(first);
    r.Cashier = row.text(first + 1);
    r.CustomerName = row.text(first + 2);
    r.BillDate = row.text(first + 3);
    r.BillTime = row.text(first + 4);
    r.ComputerNo = row.text(first + 5);
    r.Package = row.text(first + 6);
    r.ChargeH = row.real(first + 7);
    r.StartTime = row.text(first + 8);
    r.EndTime = row.text(first + 9);
    r.UsageTime = row.text(first + 10);
    r.Charge = row.real(first + 11);
    r.PackageDiscount = row.real(first + 12);
    r.PackageCharge = row.real(first + 13);
    r.OtherPurchases = row.real(first + 14);
    r.Total = row.real(first + 15);
    r.Discount = row.real(first + 16);
    r.SubTotal = row.real(first + 17);
    r.Cash = row.real(first + 18);
    r.Balance = row.real(first + 19);
    r.Reference = row.text(first + 20);
    return r;
}

// nullopt when no row carries that number; only the first matching row is read.
std::optional<BillRecord> find(Database& db, qint64 billNo) {
    Statement query(
        db, (QByteArray("SELECT ") + kColumns + " FROM tblBills WHERE BillNo = ?").constData());
    query.bind(1, billNo);
    if (!query.next())
        return std::nullopt;
    return read(query);
}

void insert(Database& db, const BillRecord& record) {
    Statement insert(db, "INSERT INTO tblBills (Cashier, CustomerName, BillDate, BillTime,"
                         " ComputerNo, Package, ChargeH, StartTime, EndTime, UsageTime, Charge,"
                         " PackageDiscount, PackageCharge, OtherPurchases, Total, Discount,"
                         " SubTotal, Cash, Balance, Reference, BillDay, BillNo)"
                         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                         " ?)");
    bindFields(insert, record);
    insert.run();
}

// Returns 0 when no bill carries record.BillNo; nothing is inserted then.
int update(Database& db, const BillRecord& record) {
    Statement update(db, "UPDATE tblBills SET Cashier = ?, CustomerName = ?, BillDate = ?,"
                         " BillTime = ?, ComputerNo = ?, Package = ?, ChargeH = ?, StartTime = ?,"
                         " EndTime = ?, UsageTime = ?, Charge = ?, PackageDiscount = ?,"
                         " PackageCharge = ?, OtherPurchases = ?, Total = ?, Discount = ?,"
                         " SubTotal = ?, Cash = ?, Balance = ?, Reference = ?, BillDay = ?"
                         " WHERE BillNo = ?");
    bindFields(update, record);
    update.run();
    return update.changes();
}

// Returns the number of rows deleted, 0 when none carried that number.
int remove(Database& db, qint64 billNo) {
    Statement del(db, "DELETE FROM tblBills WHERE BillNo = ?");
    del.bind(1, billNo).run();
    return del.changes();
}

} // namespace bills
