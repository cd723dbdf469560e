#pragma once

#include "billing/BillTexts.h"
#include "store/Bills.h"

#include <QString>
#include <array>
#include <optional>
#include <variant>

// The bill editing window's 21 fields as texts, and how they become a stored bill again.
namespace billedit {

// In the window's order: "Bill Details", "Package Details", "Transaction".
enum Field {
    BillNo,
    Cashier,
    CustomerName,
    BillDate,
    BillTime,
    ComputerNo,
    Package,
    ChargeH,
    StartTime,
    EndTime,
    UsageTime,
    Charge,
    PackageDiscount,
    PackageCharge,
    OtherPurchases,
    Total,
    Discount,
    SubTotal,
    Cash,
    Reference,
    Balance,
    FieldCount
};

struct FieldInfo {
    const char* objectName;
    const char* caption;
    // What an empty field becomes when the bill is stored; nullptr for the bill number.
    const char* defaultText;
    bool amount;
};

extern const std::array<FieldInfo, FieldCount> kFields;

using Texts = std::array<QString, FieldCount>;

// The stored bill as the window shows it: texts unchanged, numbers in their shortest form.
Texts textsOf(const BillRecord& record);

// Fills every field whose text is exactly empty with its default; blanks are not empty.
void fillDefaults(Texts& texts);

// The number an amount field's whole text denotes (surrounding blanks allowed); nullopt for
// anything else, such as letters, blanks only or a number followed by text.
std::optional<double> amountOf(const QString& text);

// The bill number the text names, if it names one.
std::optional<qint64> billNumberOf(const QString& text);

// The record to store, or the first field whose text cannot be stored (an amount that is no
// number, or a bill number that is none).
std::variant<BillRecord, Field> recordOf(const Texts& texts);

// The refusal shown for a field that cannot be stored.
QString refusalText(Field field);

// The fields as the receipt takes them.
BillTexts billTextsOf(const Texts& texts);

// The package discount as a whole per cent of the charge, halves to even; 0 when there is no
// charge. The stored bill keeps only the two amounts.
qint64 packageDiscountPercent(const Texts& texts);

} // namespace billedit
