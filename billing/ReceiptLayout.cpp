/*
 * Lays out the customer's receipt top to bottom on a ReceiptPage: the optional shop header, the
 * bill number, the cashier and time pairs, the usage details and the amounts. Footers and a fixed
 * credit line follow, with progress marks at 80, 90 and 100 per cent. Font state lives on the
 * page, so each line uses the face and size set last. receiptShopOf copies the shop's settings
 * into the form this layout reads.
 */
#include "billing/ReceiptLayout.h"

#include "billing/ReceiptPage.h"
#include "store/ShopSettings.h"

namespace {

const QString kShopFace = QStringLiteral("Alien Encounters");
const QString kTextFace = QStringLiteral("Calibri");
const QString kTypewriterFace = QStringLiteral("Lucida Sans Typewriter");

// A line prints only when its text differs from kReceiptNone; an empty text is not kReceiptNone
// and is still printed.
bool isSet(const QString& text) {
    return text != QLatin1String(kReceiptNone);
}

} // namespace

ReceiptLayout buildReceipt(const ReceiptData& data, int pageWidthTwips,
                           const ReceiptTextWidth& textWidth, const ReceiptLineHeight& lineHeight) {
    const ReceiptShop& shop = data.shop;
    const BillTexts& bill = data.bill;
    ReceiptPage page(pageWidthTwips, shop.paper != ReceiptPaper::PrinterPage, textWidth,
                     lineHeight);

    if (shop.PrintShopName) {
        page.down(400);
        page.setFont(kShopFace, 14, true);
        page.centred(shop.ShopName);
    }
    // The address switch sets the face even when both lines are "(None)"; the phone and
    // bill-number lines keep whatever face was set last.
    if (shop.PrintAddress) {
        page.setFont(kTextFace, 10, false);
        if (isSet(shop.Address1))
            page.centred(shop.Address1);
        if (isSet(shop.Address2))
            page.centred(shop.Address2);
    }
    if (shop.PrintTP) {
        page.setSize(10, false);
        if (isSet(shop.TP))
            page.centred(shop.TP);
    }
    page.setSize(10, true);
    page.centred(QStringLiteral("Bill No : ") + bill.BillNo);
    page.down(200);

    // From here on, every setSize keeps the typewriter face until the footer's setFont.
    page.setFont(kTypewriterFace, 10, false);
    page.pair(QStringLiteral("CASHIER : ") + bill.Cashier,
              QStringLiteral("CUSTOMER : ") + bill.CustomerName);
    page.pair(QStringLiteral("DATE : ") + bill.BillDate, QStringLiteral("TIME : ") + bill.BillTime);
    page.progress(80);
    page.separator();

    page.setSize(10, true);
    page.left(QStringLiteral("Usage Details"));
    page.down(100);
    page.setSize(10, false);
    page.pair(QStringLiteral("START : ") + bill.StartTime, QStringLiteral("END : ") + bill.EndTime);
    page.pair(QStringLiteral("COM. NO : ") + bill.ComputerNo,
              QStringLiteral("PACKAGE : ") + bill.Package);
    page.down(100);
    // The label spells out the hourly charge times the usage time, both as bill texts, and the
    // pair's value is the charge amount.
    page.pair(QStringLiteral("Package Charge (") + bill.ChargeH + QStringLiteral(" * ") +
                  bill.UsageTime + u')',
              bill.Charge);
    // The percent comes as text from ReceiptData, because the bill's PackageDiscount holds the
    // amount, not the percent.
    page.pair(QStringLiteral("Package Discount (") + data.PackageDiscountPercent +
                  QStringLiteral("%)"),
              bill.PackageDiscount);
    page.separator();
    page.pair(QStringLiteral("Package Total"), bill.PackageCharge);
    page.pair(QStringLiteral("Other Purchases"), bill.OtherPurchases);
    page.pair(QStringLiteral("Net Total"), bill.Total);
    page.pair(QStringLiteral("Discount"), bill.Discount);
    page.separator();

    page.progress(90);
    page.setSize(13, true);
    page.pair(QStringLiteral("SUB TOTAL"), bill.SubTotal);
    page.pair(QStringLiteral("CASH"), bill.Cash);
    page.pair(QStringLiteral("BALANCE"), bill.Balance);
    page.separator();

    page.setFont(kTextFace, 10, false);
    if (isSet(shop.BillFooter1))
        page.centred(shop.BillFooter1);
    if (isSet(shop.BillFooter2))
        page.centred(shop.BillFooter2);
    // One rule closes the footer block, and only when at least one footer line was printed.
    if (isSet(shop.BillFooter1) || isSet(shop.BillFooter2))
        page.separator();
    page.setFont(kTextFace, 8, true);
    page.centred(QStringLiteral("QUILLMERE BY BRACKWELL LAB"));
    // This last move leaves blank space below the credit line, and the endY from finish counts it
    // in the receipt's height.
    page.down(400);
    page.progress(100);
    return page.finish();
}

// Copies only the settings the receipt uses; the name, switches, lines and paper map one to one.
ReceiptShop receiptShopOf(const ShopSettings& settings) {
    ReceiptShop shop;
    shop.ShopName = settings.shopName;
    shop.PrintShopName = settings.printShopName;
    shop.PrintAddress = settings.printAddress;
    shop.PrintTP = settings.printTP;
    shop.Address1 = settings.address1;
    shop.Address2 = settings.address2;
    shop.TP = settings.tp;
    shop.BillFooter1 = settings.billFooter1;
    shop.BillFooter2 = settings.billFooter2;
    shop.paper = settings.receiptPaper;
    return shop;
}
