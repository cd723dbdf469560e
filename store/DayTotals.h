#pragma once

#include <QString>
#include <optional>

class Database;
class Statement;

// One day's running totals (tblStatus), keyed by the short-date text.
struct DayTotalsRecord {
    QString StatusDate;
    qint64 Customers = 0;
    double PackageNetCharge = 0;
    double PackageDiscount = 0;
    double PackageTotal = 0;
    double OtherPurchases = 0;
    double NetTotal = 0;
    double Discount = 0;
    double SubTotal = 0;
};

namespace daytotals {
// The row a query stands on, its nine columns in tblStatus's order.
DayTotalsRecord read(const Statement& row);
std::optional<DayTotalsRecord> find(Database& db, const QString& statusDate);
// Adds one bill's amounts to the day's row, making the row with the first bill of the day.
void addBill(Database& db, const DayTotalsRecord& bill);
} // namespace daytotals
