#pragma once

#include "billing/BillTexts.h"
#include "billing/ReceiptLayout.h"

#include <QString>
#include <functional>

class QProgressBar;
class QWidget;

// Prints the receipt on the system's default printer as one document, moving the progress bar
// (when given) through the layout's marks. False, with a message for the cashier in *error,
// when there is no default printer or the document could not be printed.
bool printReceipt(const ReceiptData& data, QProgressBar* progressOrNull, QString* error);

// Lays a document out for the printable width, measuring with the printer's fonts.
using ReceiptLayoutBuilder = std::function<ReceiptLayout(
    int pageWidthTwips, const ReceiptTextWidth& textWidth, const ReceiptLineHeight& lineHeight)>;
// Prints any layout as the receipt is printed, on the same paper; `what` ("receipt", "report")
// names it in the messages.
bool printReceiptLayout(const QString& docName, const QString& what, ReceiptPaper paper,
                        const ReceiptLayoutBuilder& build, QProgressBar* progressOrNull,
                        QString* error);

// Why a receipt is printed; it decides what the cashier is told when it cannot be. Only right
// after a checkout save is the bill known to be stored as printed.
enum class ReceiptOccasion { AfterSave, Reprint };

// Where a bill window's progress bar stands as printing starts and once the shop's part of the
// receipt is ready; the layout moves it on to 100.
inline constexpr int kPrintStartProgress = 60;
inline constexpr int kPrintShopReadyProgress = 70;

// The whole print step of a bill window, moving its progress bar; a receipt that cannot be
// printed is reported to the cashier, after a save with the note that the bill is stored.
// Returns true when it was printed.
bool printBillReceipt(QWidget* window, const ReceiptData& data, QProgressBar* progressOrNull,
                      ReceiptOccasion occasion);
