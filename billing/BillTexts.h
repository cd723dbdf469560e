#pragma once

#include "store/Bills.h"

#include <QString>

// A bill as its window shows it: the texts of the 21 fields, in the order of tblBills.
struct BillTexts {
    QString BillNo;
    QString Cashier;
    QString CustomerName;
    QString BillDate;
    QString BillTime;
    QString ComputerNo;
    QString Package;
    QString ChargeH;
    QString StartTime;
    QString EndTime;
    QString UsageTime;
    QString Charge;
    QString PackageDiscount;
    QString PackageCharge;
    QString OtherPurchases;
    QString Total;
    QString Discount;
    QString SubTotal;
    QString Cash;
    QString Balance;
    QString Reference;
};

// The record to store: texts as they are, amounts read as amounts (empty reads 0).
BillRecord toBillRecord(const BillTexts& texts);
