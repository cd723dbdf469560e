/*
 * Converts between a stored bill and the 21 texts of its editing window. textsOf() fills the texts
 * from a record and fillDefaults() gives empty fields their defaults. recordOf() checks the
 * amounts and the bill number before it builds a record, and refusalText() words the first field
 * that fails. packageDiscountPercent() and billTextsOf() derive a percentage and the receipt's
 * texts from the same array.
 */
#include "records/BillEdit.h"

#include "billing/Amounts.h"

#include <QRegularExpression>
#include <cmath>

namespace billedit {

// Indexed by Field, so its entries must stay in the enum's order. The amount flag marks the fields
// recordOf() parses as numbers.
const std::array<FieldInfo, FieldCount> kFields = {{
    {"txtBillNo", "Bill No", nullptr, false},
    {"txtCashier", "Cashier", "(None)", false},
    {"txtCustomerName", "Customer Name", "CASH", false},
    {"txtBillDate", "Bill Date", "(None)", false},
    {"txtBillTime", "Bill Time", "(None)", false},
    {"txtComputerNo", "Computer No", "(None)", false},
    {"txtPackage", "Package", "(None)", false},
    {"txtChargeH", "Charge (Per 1H)", "0", true},
    {"txtStartTime", "Start Time", "(None)", false},
    {"txtEndTime", "End Time", "(None)", false},
    {"txtUsageTime", "Usage Time", "(None)", false},
    {"txtCharge", "Charge", "0", true},
    {"txtPackageDiscount", "Package Discount", "0", true},
    {"txtPackageCharge", "Package Charge", "0", true},
    {"txtOtherPurchases", "Other Purchases", "0", true},
    {"txtTotal", "Total", "0", true},
    {"txtDiscount", "Discount", "0", true},
    {"txtSubTotal", "Sub Total", "0", true},
    {"txtCash", "Cash", "0", true},
    {"txtReference", "Reference", "(None)", false},
    {"txtBalance", "Balance", "0", true},
}};

Texts textsOf(const BillRecord& r) {
    Texts t;
    t[BillNo] = QString::number(r.BillNo);
    t[Cashier] = r.Cashier;
    t[CustomerName] = r.CustomerName;
    t[BillDate] = r.BillDate;
    t[BillTime] = r.BillTime;
    t[ComputerNo] = r.ComputerNo;
    t[Package] = r.Package;
    t[ChargeH] = money::formatAmount(r.ChargeH);
    t[StartTime] = r.StartTime;
    t[EndTime] = r.EndTime;
    t[UsageTime] = r.UsageTime;
    t[Charge] = money::formatAmount(r.Charge);
    t[PackageDiscount] = money::formatAmount(r.PackageDiscount);
    t[PackageCharge] = money::formatAmount(r.PackageCharge);
    t[OtherPurchases] = money::formatAmount(r.OtherPurchases);
    t[Total] = money::formatAmount(r.Total);
    t[Discount] = money::formatAmount(r.Discount);
    t[SubTotal] = money::formatAmount(r.SubTotal);
    t[Cash] = money::formatAmount(r.Cash);
    t[Reference] = r.Reference;
    t[Balance] = money::formatAmount(r.Balance);
    return t;
}

void fillDefaults(Texts& texts) {
    for (int f = 0; f < FieldCount; ++f) {
        // Only exactly empty texts get a default: " " stays " ", while an empty Customer Name
        // becomes CASH and an empty Cash becomes 0.
        if (kFields[f].defaultText && texts[f].isEmpty())
            texts[f] = QString::fromLatin1(kFields[f].defaultText);
    }
}

std::optional<double> amountOf(const QString& text) {
    // Accepts an optional sign, digits with an optional point or a point followed by digits, and
    // an optional exponent, with spaces or tabs around them. " 12.5 ", "-.5" and "1e3" pass; ".",
    // "12abc" and "" do not.
    static const QRegularExpression number(
        QStringLiteral("^[ \\t]*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?[ \\t]*$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    const double value = money::readAmount(text);
    // Whatever money::readAmount makes of the text must also be finite, so a text that reads as
    // infinity or NaN is refused too.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> billNumberOf(const QString& text) {
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

std::variant<BillRecord, Field> recordOf(const Texts& t) {
    std::array<double, FieldCount> amounts{};
    // Amounts are checked in table order before the bill number. When Charge holds "abc" and the
    // bill number is empty, the answer is Charge, the first bad field.
    for (int f = 0; f < FieldCount; ++f) {
        if (!kFields[f].amount)
            continue;
        const auto value = amountOf(t[f]);
        if (!value)
            return static_cast<Field>(f);
        amounts[f] = *value;
    }
    const auto number = billNumberOf(t[BillNo]);
    if (!number)
        return BillNo;

    BillRecord r;
    r.BillNo = *number;
    r.Cashier = t[Cashier];
    r.CustomerName = t[CustomerName];
    r.BillDate = t[BillDate];
    r.BillTime = t[BillTime];
    r.ComputerNo = t[ComputerNo];
    r.Package = t[Package];
    r.ChargeH = amounts[ChargeH];
    r.StartTime = t[StartTime];
    r.EndTime = t[EndTime];
    r.UsageTime = t[UsageTime];
    r.Charge = amounts[Charge];
    r.PackageDiscount = amounts[PackageDiscount];
    r.PackageCharge = amounts[PackageCharge];
    r.OtherPurchases = amounts[OtherPurchases];
    r.Total = amounts[Total];
    r.Discount = amounts[Discount];
    r.SubTotal = amounts[SubTotal];
    r.Cash = amounts[Cash];
    r.Balance = amounts[Balance];
    r.Reference = t[Reference];
    return r;
}

QString refusalText(Field field) {
    if (field == BillNo)
        return QStringLiteral("This bill cannot be stored: it has no valid bill number.");
    return QStringLiteral("Invalid amount in \"%1\"! Please enter a number.")
        .arg(QString::fromLatin1(kFields[field].caption));
}

qint64 packageDiscountPercent(const Texts& texts) {
    const double charge = money::readAmount(texts[Charge]);
    if (charge == 0.0)
        return 0;
    // With a charge of 200, a discount of 25 gives 12.5, which rounds to 12, and a discount of 35
    // gives 17.5, which rounds to 18.
    const double percent =
        money::roundHalfEven(money::readAmount(texts[PackageDiscount]) / charge * 100.0);
    // Results that are out of range fall back to 0, so the conversion to qint64 stays within its
    // range of about 9.2e18.
    if (!std::isfinite(percent) || std::fabs(percent) > 1e15)
        return 0;
    return static_cast<qint64>(percent);
}

BillTexts billTextsOf(const Texts& t) {
    // The receipt takes Balance before Reference, unlike the Field enum, so this brace order must
    // follow BillTexts' own order.
    return {t[BillNo],     t[Cashier],  t[CustomerName],    t[BillDate],      t[BillTime],
            t[ComputerNo], t[Package],  t[ChargeH],         t[StartTime],     t[EndTime],
            t[UsageTime],  t[Charge],   t[PackageDiscount], t[PackageCharge], t[OtherPurchases],
            t[Total],      t[Discount], t[SubTotal],        t[Cash],          t[Balance],
            t[Reference]};
}

} // namespace billedit
