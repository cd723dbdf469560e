#include "billing/ReceiptLayout.h"

#include "store/ShopSettings.h"

namespace {

const QString kShopFace = QStringLiteral("Alien Encounters");
const QString kTextFace = QStringLiteral("Calibri");
const QString kTypewriterFace = QStringLiteral("Lucida Sans Typewriter");

bool isSet(const QString& text) {
    return text != QLatin1String(kReceiptNone);
}

// `text` in lines no wider than `width`: broken at spaces, a word wider than the width at the
// last character that fits. Nothing is dropped but the spaces a break falls on.
QStringList wrapped(const QString& text, int width, const ReceiptFont& font,
                    const ReceiptTextWidth& textWidth) {
    QStringList lines;
    QString line;
    const auto fits = [&](const QString& candidate) { return textWidth(font, candidate) <= width; };
    for (QString word : text.split(u' ')) {
        const QString joined = line.isEmpty() ? word : line + u' ' + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        while (!fits(word)) {
            qsizetype cut = 1;
            while (cut < word.size() && fits(word.left(cut + 1)))
                ++cut;
            if (word.at(cut - 1).isHighSurrogate())
                cut += cut > 1 ? -1 : 1; // never half a character
            lines << word.left(cut);
            word = word.mid(cut);
        }
        line = word;
    }
    lines << line;
    return lines;
}

// The print state: a position, a current font and the page width.
class Page {
public:
    Page(int width, bool roll, const ReceiptTextWidth& textWidth,
         const ReceiptLineHeight& lineHeight)
        : width_(width), roll_(roll), textWidth_(textWidth), lineHeight_(lineHeight) {
        font_.face = QString::fromLatin1(kReceiptStartFace);
    }

    void setFont(const QString& face, int size, bool bold) { font_ = {face, size, bold}; }
    void setSize(int size, bool bold) {
        font_.pointSize = size;
        font_.bold = bold;
    }
    void down(int twips) { y_ += twips; }

    void centred(const QString& text) {
        for (const QString& line : lines(text)) {
            x_ = (width_ - textWidth_(font_, line)) / 2;
            print(line);
        }
    }
    void left(const QString& text) {
        for (const QString& line : lines(text)) {
            x_ = margin();
            print(line);
        }
    }
    // The value ends at the right margin, on the label's line; on a roll, when both do not fit
    // there, on the lines below it.
    void pair(const QString& label, const QString& value) {
        if (roll_ && textWidth_(font_, label + u' ' + value) > textWidth()) {
            left(label);
            for (const QString& line : lines(value))
                right(line);
            return;
        }
        const int lineY = y_;
        x_ = margin();
        print(label);
        y_ = lineY;
        right(value);
    }
    // On the page the ends are fixed whatever its width; printing goes on below the rule.
    void separator() {
        y_ += 50;
        const int lineY = y_ + 100;
        ReceiptOp op;
        op.kind = ReceiptOp::Kind::Line;
        op.x = roll_ ? margin() : 300;
        op.y = lineY;
        op.x2 = roll_ ? width_ - margin() : 11000;
        op.y2 = lineY;
        op.dashed = true;
        layout_.ops.append(op);
        y_ = lineY + 100;
    }
    void progress(int percent) {
        ReceiptOp op;
        op.kind = ReceiptOp::Kind::Progress;
        op.progress = percent;
        layout_.ops.append(op);
    }

    ReceiptLayout finish() {
        layout_.endY = y_;
        return std::move(layout_);
    }

private:
    int margin() const { return roll_ ? kRollMarginTwips : 200; }
    int textWidth() const { return width_ - 2 * margin(); }
    QStringList lines(const QString& text) const {
        return roll_ ? wrapped(text, textWidth(), font_, textWidth_) : QStringList{text};
    }
    void right(const QString& text) {
        x_ = width_ - margin() - textWidth_(font_, text);
        print(text);
    }
    void print(const QString& text) {
        ReceiptOp op;
        op.x = x_;
        op.y = y_;
        op.text = text;
        op.font = font_;
        layout_.ops.append(op);
        x_ = 0;
        y_ += lineHeight_(font_);
    }

    int width_;
    bool roll_;
    const ReceiptTextWidth& textWidth_;
    const ReceiptLineHeight& lineHeight_;
    int x_ = 0;
    int y_ = 0;
    ReceiptFont font_;
    ReceiptLayout layout_;
};

} // namespace

ReceiptLayout buildReceipt(const ReceiptData& data, int pageWidthTwips,
                           const ReceiptTextWidth& textWidth, const ReceiptLineHeight& lineHeight) {
    const ReceiptShop& shop = data.shop;
    const BillTexts& bill = data.bill;
    Page page(pageWidthTwips, shop.paper != ReceiptPaper::PrinterPage, textWidth, lineHeight);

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
    page.pair(QStringLiteral("Package Charge (") + bill.ChargeH + QStringLiteral(" * ") +
                  bill.UsageTime + u')',
              bill.Charge);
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
    if (isSet(shop.BillFooter1) || isSet(shop.BillFooter2))
        page.separator();
    page.setFont(kTextFace, 8, true);
    page.centred(QStringLiteral("QUILLMERE BY BRACKWELL LAB"));
    page.down(400);
    page.progress(100);
    return page.finish();
}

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
