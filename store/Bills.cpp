#include "store/Bills.h"

#include "store/Statement.h"

#include "billing/TimeText.h"

namespace {
void bindFields(Statement& statement, const BillRecord& r) {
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

QVariant dayOf(const QString& billDate) {
    const std::optional<QDate> day = timetext::parseShortDate(billDate);
    return day ? QVariant(day->toString(Qt::ISODate)) : QVariant();
}

const char* const kColumns =
    "BillNo, Cashier, CustomerName, BillDate, BillTime, ComputerNo, Package, ChargeH, StartTime,"
    " EndTime, UsageTime, Charge, PackageDiscount, PackageCharge, OtherPurchases, Total, Discount,"
    " SubTotal, Cash, Balance, Reference";

std::optional<BillRecord> find(Database& db, qint64 billNo) {
    Statement query(
        db, (QByteArray("SELECT ") + kColumns + " FROM tblBills WHERE BillNo = ?").constData());
    query.bind(1, billNo);
    if (!query.next())
        return std::nullopt;
    BillRecord r;
    r.BillNo = query.integer(0);
    r.Cashier = query.text(1);
    r.CustomerName = query.text(2);
    r.BillDate = query.text(3);
    r.BillTime = query.text(4);
    r.ComputerNo = query.text(5);
    r.Package = query.text(6);
    r.ChargeH = query.real(7);
    r.StartTime = query.text(8);
    r.EndTime = query.text(9);
    r.UsageTime = query.text(10);
    r.Charge = query.real(11);
    r.PackageDiscount = query.real(12);
    r.PackageCharge = query.real(13);
    r.OtherPurchases = query.real(14);
    r.Total = query.real(15);
    r.Discount = query.real(16);
    r.SubTotal = query.real(17);
    r.Cash = query.real(18);
    r.Balance = query.real(19);
    r.Reference = query.text(20);
    return r;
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

int remove(Database& db, qint64 billNo) {
    Statement del(db, "DELETE FROM tblBills WHERE BillNo = ?");
    del.bind(1, billNo).run();
    return del.changes();
}

} // namespace bills
