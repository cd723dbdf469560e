#pragma once

#include <QDate>
#include <QString>

class Database;

// The eight figures of a day's report as shown: the day's stored totals, or 0 for a day
// without bills.
struct DayReport {
    QString Customers;
    QString PackageNetCharge;
    QString PackageDiscount;
    QString PackageTotal;
    QString OtherPurchases;
    QString NetTotal;
    QString Discount;
    QString SubTotal;
};

DayReport dayReport(Database& db, const QDate& day);
