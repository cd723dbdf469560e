#pragma once

#include <QString>
#include <QVariant>
#include <optional>

class Database;
class Statement;

// One stored bill (tblBills), its 21 fields in the log's column order.
struct BillRecord {
    qint64 BillNo = 0;
    QString Cashier;
    QString CustomerName;
    QString BillDate;
    QString BillTime;
    QString ComputerNo;
    QString Package;
    double ChargeH = 0;
    QString StartTime;
    QString EndTime;
    QString UsageTime;
    double Charge = 0;
    double PackageDiscount = 0;
    double PackageCharge = 0;
    double OtherPurchases = 0;
    double Total = 0;
    double Discount = 0;
    double SubTotal = 0;
    double Cash = 0;
    double Balance = 0;
    QString Reference;
};

namespace bills {
// The day a date text the till wrote stands for, as yyyy-MM-dd, which sorts and compares as days
// do; null when the text is no date in the system's short form. Kept beside the text in BillDay
// (and StatusDay), so that ranges of days are found on an index.
QVariant dayOf(const QString& dateText);
// The 21 column names in order, for listings that select them.
extern const char* const kColumns;
// The bill a query stands on, its columns from `first` on in kColumns's order.
BillRecord read(const Statement& row, int first = 0);
std::optional<BillRecord> find(Database& db, qint64 billNo);
void insert(Database& db, const BillRecord& record);
// Rewrites every field but BillNo of that one bill; returns the number of rows changed.
int update(Database& db, const BillRecord& record);
int remove(Database& db, qint64 billNo);
} // namespace bills
