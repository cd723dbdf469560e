/*
 * Turns a bill's window texts into the stored record: text fields are copied unchanged, and each
 * amount field is read with money::readAmount, so empty or non-numeric text stores 0.
 */
#include "billing/BillTexts.h"

#include "billing/Amounts.h"

#include <cmath>

BillRecord toBillRecord(const BillTexts& t) {
    using money::readAmount;
    BillRecord r;
    const double billNo = readAmount(t.BillNo);
    // A number too large for a double reads as infinity and stores bill number 0; a finite value
    // such as 12.9 is cut toward zero to 12.
    r.BillNo = std::isfinite(billNo) ? static_cast<qint64>(billNo) : 0;
    r.Cashier = t.Cashier;
    r.CustomerName = t.CustomerName;
    r.BillDate = t.BillDate;
    r.BillTime = t.BillTime;
    r.ComputerNo = t.ComputerNo;
    r.Package = t.Package;
    r.ChargeH = readAmount(t.ChargeH);
    r.StartTime = t.StartTime;
    r.EndTime = t.EndTime;
    r.UsageTime = t.UsageTime;
    r.Charge = readAmount(t.Charge);
    r.PackageDiscount = readAmount(t.PackageDiscount);
    r.PackageCharge = readAmount(t.PackageCharge);
    r.OtherPurchases = readAmount(t.OtherPurchases);
    r.Total = readAmount(t.Total);
    r.Discount = readAmount(t.Discount);
    r.SubTotal = readAmount(t.SubTotal);
    r.Cash = readAmount(t.Cash);
    r.Balance = readAmount(t.Balance);
    r.Reference = t.Reference;
    return r;
}
