/*
 * Reads and writes the shop's one settings row, ID '1', field by field by column position. load
 * and save name the same seventeen columns in the same order, so a new setting must be added to
 * both SQL texts, to the read indexes and to the bind indexes alike.
 */
#include "store/Settings.h"

#include "store/Statement.h"

namespace settings {

std::optional<SettingsRecord> load(Database& db) {
    Statement query(
        db, "SELECT Shopname, TP, Address1, Address2, CurrencyUnit, RoundPrice,"
            " Discount, Firsttime, BillFooter1, BillFooter2, PrintShopName,"
            " PrintAddress, PrintTP, MarkAfterMinutes, ReceiptPaper, DiscountLimit, Denominations"
            " FROM tblSettings WHERE ID = '1'");
    // No row with ID '1' gives nullopt, not a record filled with the struct's defaults.
    if (!query.next())
        return std::nullopt;
    SettingsRecord record;
    // Read indexes count from 0 in the SELECT's column order, while save's bind indexes count from
    // 1 in the SET order.
    record.Shopname = query.text(0);
    record.TP = query.text(1);
    record.Address1 = query.text(2);
    record.Address2 = query.text(3);
    record.CurrencyUnit = query.text(4);
    record.RoundPrice = query.real(5);
    record.Discount = query.text(6);
    record.Firsttime = query.text(7);
    record.BillFooter1 = query.text(8);
    record.BillFooter2 = query.text(9);
    // The three print flags come back as 64-bit integers and are narrowed to the struct's int; the
    // minute, paper and discount fields stay qint64.
    record.PrintShopName = static_cast<int>(query.integer(10));
    record.PrintAddress = static_cast<int>(query.integer(11));
    record.PrintTP = static_cast<int>(query.integer(12));
    record.MarkAfterMinutes = query.integer(13);
    record.ReceiptPaper = query.integer(14);
    record.DiscountLimit = query.integer(15);
    record.Denominations = query.text(16);
    return record;
}

bool save(Database& db, const SettingsRecord& record) {
    Statement update(db, "UPDATE tblSettings SET Shopname = ?, TP = ?, Address1 = ?, Address2 = ?,"
                         " CurrencyUnit = ?, RoundPrice = ?, Discount = ?, Firsttime = ?,"
                         " BillFooter1 = ?, BillFooter2 = ?, PrintShopName = ?, PrintAddress = ?,"
                         " PrintTP = ?, MarkAfterMinutes = ?, ReceiptPaper = ?, DiscountLimit = ?,"
                         " Denominations = ? WHERE ID = '1'");
    // Placeholders are numbered from 1 in the order of the SET list; the ID in the WHERE clause is
    // fixed text, not bound.
    update.bind(1, record.Shopname)
        .bind(2, record.TP)
        .bind(3, record.Address1)
        .bind(4, record.Address2)
        .bind(5, record.CurrencyUnit)
        .bind(6, record.RoundPrice)
        .bind(7, record.Discount)
        .bind(8, record.Firsttime)
        .bind(9, record.BillFooter1)
        .bind(10, record.BillFooter2)
        .bind(11, qint64(record.PrintShopName))
        .bind(12, qint64(record.PrintAddress))
        .bind(13, qint64(record.PrintTP))
        .bind(14, record.MarkAfterMinutes)
        .bind(15, record.ReceiptPaper)
        .bind(16, record.DiscountLimit)
        .bind(17, record.Denominations);
    update.run();
    // A count of zero means the WHERE clause matched no row, so record ID '1' is missing.
    return update.changes() > 0;
}

} // namespace settings
