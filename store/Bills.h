#pragma once

#include <QString>
#include <optional>

class Database;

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
// The 21 column names in order, for listings that select them.
extern const char* const kColumns;
std::optional<BillRecord> find(Database& db, qint64 billNo);
void insert(Database& db, const BillRecord& record);
// Rewrites every field but BillNo of that one bill; returns the number of rows changed.
int update(Database& db, const BillRecord& record);
int remove(Database& db, qint64 billNo);
} // namespace bills
