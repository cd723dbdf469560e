#pragma once

#include <QString>
#include <optional>

class Database;

// The one tblSettings record (ID "1").
struct SettingsRecord {
    QString Shopname;
    QString TP;
    QString Address1;
    QString Address2;
    QString CurrencyUnit;
    double RoundPrice = 2;
    QString Discount;
    QString Firsttime;
    QString BillFooter1;
    QString BillFooter2;
    int PrintShopName = 1;
    int PrintAddress = 1;
    int PrintTP = 1;
    // The desk marks usages running longer than this many minutes; 0 marks none.
    qint64 MarkAfterMinutes = 0;
    // The receipt's paper as receiptpaper::stored writes it; 0, the printer's page, by default.
    qint64 ReceiptPaper = 0;
    // The largest bill discount a cashier may give, in whole per cent of the bill's total; 100
    // limits nothing.
    qint64 DiscountLimit = 100;
    // The shop's notes and coins as amounts separated by spaces; empty: none.
    QString Denominations;
};

namespace settings {
std::optional<SettingsRecord> load(Database& db);
// Writes every field of record ID "1"; false when that record is missing.
bool save(Database& db, const SettingsRecord& record);
} // namespace settings
