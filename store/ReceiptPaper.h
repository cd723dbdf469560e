#pragma once

#include <QtGlobal>

// The paper receipts are printed on: the page the default printer holds, or a thermal roll.
enum class ReceiptPaper { PrinterPage, Roll80, Roll58 };

namespace receiptpaper {

// As the settings record keeps it: the roll's width in millimetres, 0 for the printer's page.
qint64 stored(ReceiptPaper paper);
// A stored value that names no paper this program knows prints on the printer's page.
ReceiptPaper fromStored(qint64 value);

// A roll's paper width and the width its printer can print on, in millimetres; zero for the
// printer's page, whose size the printer decides.
double paperWidthMm(ReceiptPaper paper);
double printableWidthMm(ReceiptPaper paper);

} // namespace receiptpaper
