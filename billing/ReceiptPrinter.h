#pragma once

#include "billing/BillTexts.h"
#include "billing/ReceiptLayout.h"

#include <QString>
#include <optional>

class Database;
class QProgressBar;
class QWidget;

// Prints the receipt on the system's default printer as one document, moving the progress bar
// (when given) through the layout's marks. False, with a message for the cashier in *error,
// when there is no default printer or the document could not be printed.
bool printReceipt(const ReceiptData& data, QProgressBar* progressOrNull, QString* error);

// The shop's part of the receipt: CachedShopName and the receipt fields read afresh from
// tblSettings. nullopt when the settings record is missing.
std::optional<ReceiptShop> loadReceiptShop(Database& db);

// The texts of the 21 bill fields (txtBillNo ... txtReference) of a bill window.
BillTexts billTextsFromWindow(const QWidget& window);

// Why a receipt is printed; it decides what the cashier is told when it cannot be. Only right
// after a checkout save is the bill known to be stored as printed.
enum class ReceiptOccasion { AfterSave, Reprint };

// The whole print step of a bill window: progress 60, the settings (a missing record shows the
// ZRQKelno1#0003 critical message and ends the program), progress 70, the receipt; a receipt that
// cannot be printed is reported to the cashier, after a save with the note that the bill is
// stored. Returns true when it was printed.
bool printBillReceipt(Database& db, QWidget* window, const BillTexts& bill,
                      const QString& packageDiscountPercent, QProgressBar* progressOrNull,
                      ReceiptOccasion occasion);
