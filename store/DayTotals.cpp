#include "store/DayTotals.h"

#include "store/Bills.h"
#include "store/Database.h"
#include "store/Statement.h"

namespace daytotals {

std::optional<DayTotalsRecord> find(Database& db, const QString& statusDate) {
    Statement query(db, "SELECT StatusDate, Customers, PackageNetCharge, PackageDiscount,"
                        " PackageTotal, OtherPurchases, NetTotal, Discount, SubTotal"
                        " FROM tblStatus WHERE StatusDate = ?");
    query.bind(1, statusDate);
    if (!query.next())
        return std::nullopt;
    return read(query);
}

DayTotalsRecord read(const Statement& row) {
    return DayTotalsRecord{row.text(0), row.integer(1), row.real(2), row.real(3), row.real(4),
                           row.real(5), row.real(6),    row.real(7), row.real(8)};
}

namespace {
// The bill's seven amounts, in the columns' order, from position `first` on.
void bindAmounts(Statement& statement, int first, const DayTotalsRecord& bill) {
    statement.bind(first, bill.PackageNetCharge)
        .bind(first + 1, bill.PackageDiscount)
        .bind(first + 2, bill.PackageTotal)
        .bind(first + 3, bill.OtherPurchases)
        .bind(first + 4, bill.NetTotal)
        .bind(first + 5, bill.Discount)
        .bind(first + 6, bill.SubTotal);
}

// A new day's row: its date, the amounts, its sortable day.
void bindNewDay(Statement& statement, const DayTotalsRecord& bill) {
    statement.bind(1, bill.StatusDate);
    bindAmounts(statement, 2, bill);
    statement.bind(9, bills::dayOf(bill.StatusDate));
}

// On a server two tills may add the day's first bills at once: the row is made or added to in one
// statement, so neither insert fails on the other's row.
void addBillOnServer(Database& db, const DayTotalsRecord& bill) {
    Statement upsert(
        db, "INSERT INTO tblStatus AS day (StatusDate, Customers, PackageNetCharge,"
            " PackageDiscount, PackageTotal, OtherPurchases, NetTotal, Discount,"
            " SubTotal, StatusDay) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"
            " ON CONFLICT (StatusDate) DO UPDATE SET"
            " Customers = COALESCE(day.Customers, 0) + 1,"
            " PackageNetCharge = COALESCE(day.PackageNetCharge, 0) + EXCLUDED.PackageNetCharge,"
            " PackageDiscount = COALESCE(day.PackageDiscount, 0) + EXCLUDED.PackageDiscount,"
            " PackageTotal = COALESCE(day.PackageTotal, 0) + EXCLUDED.PackageTotal,"
            " OtherPurchases = COALESCE(day.OtherPurchases, 0) + EXCLUDED.OtherPurchases,"
            " NetTotal = COALESCE(day.NetTotal, 0) + EXCLUDED.NetTotal,"
            " Discount = COALESCE(day.Discount, 0) + EXCLUDED.Discount,"
            " SubTotal = COALESCE(day.SubTotal, 0) + EXCLUDED.SubTotal");
    bindNewDay(upsert, bill);
    upsert.run();
}
} // namespace

void addBill(Database& db, const DayTotalsRecord& bill) {
    if (db.engine() == Database::Engine::Server) {
        addBillOnServer(db, bill);
        return;
    }
    // A stored total that is empty counts as 0, as when it is read as an amount.
    Statement update(db,
                     "UPDATE tblStatus SET Customers = COALESCE(Customers, 0) + 1,"
                     " PackageNetCharge = COALESCE(PackageNetCharge, 0) + ?,"
                     " PackageDiscount = COALESCE(PackageDiscount, 0) + ?,"
                     " PackageTotal = COALESCE(PackageTotal, 0) + ?,"
                     " OtherPurchases = COALESCE(OtherPurchases, 0) + ?,"
                     " NetTotal = COALESCE(NetTotal, 0) + ?, Discount = COALESCE(Discount, 0) + ?,"
                     " SubTotal = COALESCE(SubTotal, 0) + ? WHERE StatusDate = ?");
    bindAmounts(update, 1, bill);
    update.bind(8, bill.StatusDate);
    update.run();
    if (update.changes() > 0)
        return;
    Statement insert(db, "INSERT INTO tblStatus (StatusDate, Customers, PackageNetCharge,"
                         " PackageDiscount, PackageTotal, OtherPurchases, NetTotal, Discount,"
                         " SubTotal, StatusDay) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?)");
    bindNewDay(insert, bill);
    insert.run();
}

} // namespace daytotals
