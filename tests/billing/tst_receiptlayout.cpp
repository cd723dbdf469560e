/*
 * Checks buildReceipt, which turns a bill and its shop settings into a list of drawing operations
 * (texts, dashed rules, progress marks) placed in twips, plus a final endY. Every test passes a
 * fake measure, so a text is letters × points × 10 (12 when bold) wide and a line is points × 20
 * high, and every expected coordinate can be worked out by hand. The page tests compare the whole
 * outline, fonts and alignment under the header and footer switches and the "(None)" marker. The
 * roll tests pass a paper roll's printable width and check wrapping, margins, order and that no
 * character goes missing.
 */
#include "billing/ReceiptLayout.h"

#include <QTest>

namespace {
// A measure simple enough to follow by hand: a line is 20 twips per point, a character 10 twips
// per point (12 when bold).
int fakeWidth(const ReceiptFont& font, const QString& text) {
    // "HELLO" at 10 pt regular is 5 × 10 × 10 = 500 twips. At 14 pt bold each letter takes 168.
    return static_cast<int>(text.size()) * font.pointSize * (font.bold ? 12 : 10);
}
int fakeLineHeight(const ReceiptFont& font) {
    return font.pointSize * 20;
}

// The page width unless a test passes another. Centred texts then sit at (12000 − width) / 2, and
// right-aligned values end at 11800.
constexpr int kWidth = 12000;

// Fills every amount and text so each part of the layout appears. The shop print switches keep
// their defaults, which everythingSwitchedOn shows print the name, address and phone. Reference
// carries a marker that must never be printed.
ReceiptData sampleBill() {
    ReceiptData data;
    data.shop.ShopName = QStringLiteral("Corner Cafe");
    data.shop.Address1 = QStringLiteral("1 Main St");
    data.shop.Address2 = QStringLiteral("Town");
    data.shop.TP = QStringLiteral("011 555");
    data.shop.BillFooter1 = QStringLiteral("Thank you");
    data.shop.BillFooter2 = QStringLiteral("Come again");
    BillTexts& b = data.bill;
    b.BillNo = QStringLiteral("17");
    b.Cashier = QStringLiteral("anne");
    b.CustomerName = QStringLiteral("CASH");
    b.BillDate = QStringLiteral("3/14/26");
    b.BillTime = QStringLiteral("2:05:09 PM");
    b.ComputerNo = QStringLiteral("07");
    b.Package = QStringLiteral("Gaming");
    b.ChargeH = QStringLiteral("60");
    b.StartTime = QStringLiteral("12:35:00 PM");
    b.EndTime = QStringLiteral("2:05:09 PM");
    b.UsageTime = QStringLiteral("01:30");
    b.Charge = QStringLiteral("90");
    b.PackageDiscount = QStringLiteral("9");
    b.PackageCharge = QStringLiteral("81");
    b.OtherPurchases = QStringLiteral("0");
    b.Total = QStringLiteral("81");
    b.Discount = QStringLiteral("4");
    b.SubTotal = QStringLiteral("77");
    b.Cash = QStringLiteral("100");
    b.Balance = QStringLiteral("23");
    b.Reference = QStringLiteral("REF-NOT-PRINTED");
    data.PackageDiscountPercent = QStringLiteral("10");
    return data;
}

// Lays out at page width by default; the roll tests pass the roll's printable width instead.
ReceiptLayout build(const ReceiptData& data, int width = kWidth) {
    return buildReceipt(data, width, fakeWidth, fakeLineHeight);
}

// The width the printer lays a roll's receipt out for.
int rollWidth(ReceiptPaper paper) {
    // Converts at 1440 twips per inch over 25.4 mm per inch, truncated. A 48 mm printable width
    // gives 48 × 1440 / 25.4 = 2721 twips.
    return static_cast<int>(receiptpaper::printableWidthMm(paper) * 1440 / 25.4);
}

// Every printed character in order, spaces left out: what wrapping may not change.
QString printedCharacters(const ReceiptLayout& layout) {
    // Only the non-space characters are collected, so a roll that breaks lines at spaces can still
    // be compared with the page.
    QString all;
    for (const ReceiptOp& op : layout.ops) {
        if (op.kind == ReceiptOp::Kind::Text)
            all += QString(op.text).remove(u' ');
    }
    return all;
}

// Each operation as one line of text: "text @y", "rule @y", "progress N".
QStringList outline(const ReceiptLayout& layout) {
    QStringList lines;
    for (const ReceiptOp& op : layout.ops) {
        switch (op.kind) {
        case ReceiptOp::Kind::Text:
            // Texts carry their y but not their x. The x of texts and the ends of rules are
            // checked in their own tests.
            lines << QStringLiteral("%1 @%2").arg(op.text).arg(op.y);
            break;
        case ReceiptOp::Kind::Line:
            lines << QStringLiteral("rule @%1").arg(op.y);
            break;
        case ReceiptOp::Kind::Progress:
            lines << QStringLiteral("progress %1").arg(op.progress);
            break;
        }
    }
    return lines;
}

// Returns the first matching text, or null. Tests that dereference the result rely on the text
// being present.
const ReceiptOp* findText(const ReceiptLayout& layout, const QString& text) {
    for (const ReceiptOp& op : layout.ops)
        if (op.kind == ReceiptOp::Kind::Text && op.text == text)
            return &op;
    return nullptr;
}

ReceiptFont font(const char* face, int size, bool bold) {
    return {QString::fromLatin1(face), size, bold};
}

// Everything from the bill-number line to the cash block, shifted down by `top`.
QStringList billBody(int top) {
    QStringList lines;
    const auto at = [&](const char* text, int y) {
        lines << QStringLiteral("%1 @%2").arg(QString::fromUtf8(text)).arg(y + top);
    };
    at("Bill No : 17", 0);
    at("CASHIER : anne", 400);
    at("CUSTOMER : CASH", 400);
    at("DATE : 3/14/26", 600);
    at("TIME : 2:05:09 PM", 600);
    // The progress marks fall between the same operations wherever the body lands, so they are
    // part of the compared outline.
    lines << QStringLiteral("progress 80") << QStringLiteral("rule @%1").arg(950 + top);
    at("Usage Details", 1050);
    at("START : 12:35:00 PM", 1350);
    at("END : 2:05:09 PM", 1350);
    at("COM. NO : 07", 1550);
    at("PACKAGE : Gaming", 1550);
    at("Package Charge (60 * 01:30)", 1850);
    at("90", 1850);
    at("Package Discount (10%)", 2050);
    at("9", 2050);
    // The gap before each rule is larger than a text line: 1850 + 200 + 350 gives 2400 here.
    lines << QStringLiteral("rule @%1").arg(2400 + top);
    at("Package Total", 2500);
    at("81", 2500);
    at("Other Purchases", 2700);
    at("0", 2700);
    at("Net Total", 2900);
    at("81", 2900);
    at("Discount", 3100);
    at("4", 3100);
    lines << QStringLiteral("rule @%1").arg(3450 + top) << QStringLiteral("progress 90");
    at("SUB TOTAL", 3550);
    at("77", 3550);
    // The cash block steps 260 twips, the 13 pt line height, where the lines above step 200.
    at("CASH", 3810);
    at("100", 3810);
    at("BALANCE", 4070);
    at("23", 4070);
    lines << QStringLiteral("rule @%1").arg(4480 + top);
    return lines;
}
} // namespace

class ReceiptLayoutTest : public QObject {
    Q_OBJECT
private slots:
    // Nothing switched off: the name, address, phone and both footers frame the bill body.
    void everythingSwitchedOn() {
        const ReceiptLayout layout = build(sampleBill());
        QStringList expected = {QStringLiteral("Corner Cafe @400"),
                                QStringLiteral("1 Main St @680"), QStringLiteral("Town @880"),
                                QStringLiteral("011 555 @1080")};
        // The 14 pt name sits at 400. The address lines start 280 below it at 680, with the second
        // at 880 and the phone at 1080. The body then starts 200 further at 1280.
        expected << billBody(1280);
        expected << QStringLiteral("Thank you @5860") << QStringLiteral("Come again @6060")
                 << QStringLiteral("rule @6410")
                 << QStringLiteral("QUILLMERE BY BRACKWELL LAB @6510")
                 << QStringLiteral("progress 100");
        QCOMPARE(outline(layout), expected);
        // endY lies 560 below the closing line, the same distance as in the switched-off case
        // (4580 to 5140).
        QCOMPARE(layout.endY, 7070);

        QCOMPARE(findText(layout, QStringLiteral("Corner Cafe"))->font,
                 font("Alien Encounters", 14, true));
        QCOMPARE(findText(layout, QStringLiteral("1 Main St"))->font, font("Calibri", 10, false));
        QCOMPARE(findText(layout, QStringLiteral("011 555"))->font, font("Calibri", 10, false));
        QCOMPARE(findText(layout, QStringLiteral("Bill No : 17"))->font, font("Calibri", 10, true));
        QCOMPARE(findText(layout, QStringLiteral("CASHIER : anne"))->font,
                 font("Lucida Sans Typewriter", 10, false));
        QCOMPARE(findText(layout, QStringLiteral("Usage Details"))->font,
                 font("Lucida Sans Typewriter", 10, true));
        QCOMPARE(findText(layout, QStringLiteral("Package Total"))->font,
                 font("Lucida Sans Typewriter", 10, false));
        QCOMPARE(findText(layout, QStringLiteral("BALANCE"))->font,
                 font("Lucida Sans Typewriter", 13, true));
        QCOMPARE(findText(layout, QStringLiteral("Come again"))->font, font("Calibri", 10, false));
        QCOMPARE(findText(layout, QStringLiteral("QUILLMERE BY BRACKWELL LAB"))->font,
                 font("Calibri", 8, true));
        // The bill's Reference is never printed.
        QVERIFY(!findText(layout, QStringLiteral("REF-NOT-PRINTED")));
    }

    void placements() {
        const ReceiptLayout layout = build(sampleBill());
        for (const ReceiptOp& op : layout.ops) {
            if (op.kind == ReceiptOp::Kind::Line) {
                // Every rule is horizontal and dashed, and runs from 300 to 11000.
                QCOMPARE(op.x, 300);
                QCOMPARE(op.x2, 11000);
                QCOMPARE(op.y2, op.y);
                QVERIFY(op.dashed);
            }
        }
        for (const char* centred : {"Corner Cafe", "Town", "011 555", "Bill No : 17", "Thank you",
                                    "QUILLMERE BY BRACKWELL LAB"}) {
            const ReceiptOp* op = findText(layout, QString::fromLatin1(centred));
            // "Corner Cafe" is 11 letters × 14 × 12 = 1848 twips wide, so x = (12000 − 1848) / 2 =
            // 5076.
            QCOMPARE(op->x, (kWidth - fakeWidth(op->font, op->text)) / 2);
        }
        QCOMPARE(findText(layout, QStringLiteral("Usage Details"))->x, 200);
        // Pairs: the label at 200, the value ending 200 twips from the right edge.
        for (const char* value : {"CUSTOMER : CASH", "TIME : 2:05:09 PM", "90", "9", "23"}) {
            const ReceiptOp* op = findText(layout, QString::fromLatin1(value));
            // "23" in 13 pt bold is 2 × 13 × 12 = 312 wide, so it starts at 11800 − 312 = 11488.
            QCOMPARE(op->x + fakeWidth(op->font, op->text), kWidth - 200);
        }
        for (const char* label : {"CASHIER : anne", "Package Charge (60 * 01:30)", "BALANCE"})
            QCOMPARE(findText(layout, QString::fromLatin1(label))->x, 200);
    }

    // With every switch off and no footers the bill number opens the page, and after the cash
    // block come one rule and the closing line.
    void everythingSwitchedOff() {
        ReceiptData data = sampleBill();
        data.shop.PrintShopName = data.shop.PrintAddress = data.shop.PrintTP = false;
        // The exact text "(None)" marks a footer as absent.
        data.shop.BillFooter1 = data.shop.BillFooter2 = QStringLiteral("(None)");
        const ReceiptLayout layout = build(data);
        QStringList expected = billBody(0);
        expected << QStringLiteral("QUILLMERE BY BRACKWELL LAB @4580")
                 << QStringLiteral("progress 100");
        QCOMPARE(outline(layout), expected);
        // With no header, the bill number sits at 0 and everything follows from the body's
        // offsets.
        QCOMPARE(layout.endY, 5140);
        QCOMPARE(findText(layout, QStringLiteral("Bill No : 17"))->font,
                 font(kReceiptStartFace, 10, true));
    }

    // Which lines appear, and the face the phone and bill-number lines inherit.
    void headerSwitches_data() {
        QTest::addColumn<bool>("shopName");
        QTest::addColumn<bool>("address");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("address1");
        QTest::addColumn<QString>("address2");
        QTest::addColumn<QString>("tp");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("billNoFace");

        // Each row gives the leading lines of the outline. With the shop name off the first line
        // sits at 0, and each later 10 pt line is 200 lower. With the name on, the first line sits
        // at 400 and the next one is 280 lower.
        QTest::newRow("address on, first line (None)")
            << false << true << false << "(None)"
            << "Town"
            << "011 555" << QStringList{"Town @0", "Bill No : 17 @200"} << "Calibri";
        // Switching the address on sets the face even when both address lines are "(None)" and
        // nothing prints. The phone and bill number then use that face.
        QTest::newRow("address on, both (None): face still set")
            << true << true << true << "(None)"
            << "(None)"
            << "011 555" << QStringList{"Corner Cafe @400", "011 555 @680", "Bill No : 17 @880"}
            << "Calibri";
        // With the address off, the shop name's face carries on to the phone and bill-number
        // lines.
        QTest::newRow("shop name only: its face carries on")
            << true << false << true << "1 Main St"
            << "Town"
            << "011 555" << QStringList{"Corner Cafe @400", "011 555 @680", "Bill No : 17 @880"}
            << "Alien Encounters";
        // A phone of "(None)" prints nothing and sets no face, so the bill number keeps the
        // starting face.
        QTest::newRow("phone on but (None)")
            << false << false << true << "1 Main St"
            << "Town"
            << "(None)" << QStringList{"Bill No : 17 @0"} << kReceiptStartFace;
        QTest::newRow("phone only")
            << false << false << true << "1 Main St"
            << "Town"
            << "011 555" << QStringList{"011 555 @0", "Bill No : 17 @200"} << kReceiptStartFace;
        QTest::newRow("address only")
            << false << true << false << "1 Main St"
            << "Town"
            << "011 555" << QStringList{"1 Main St @0", "Town @200", "Bill No : 17 @400"}
            << "Calibri";
    }
    void headerSwitches() {
        QFETCH(bool, shopName);
        QFETCH(bool, address);
        QFETCH(bool, phone);
        QFETCH(QString, address1);
        QFETCH(QString, address2);
        QFETCH(QString, tp);
        QFETCH(QStringList, header);
        QFETCH(QString, billNoFace);
        ReceiptData data = sampleBill();
        data.shop.PrintShopName = shopName;
        data.shop.PrintAddress = address;
        data.shop.PrintTP = phone;
        data.shop.Address1 = address1;
        data.shop.Address2 = address2;
        data.shop.TP = tp;
        const ReceiptLayout layout = build(data);
        // Only the leading lines are compared here; the rest of the body is covered by the
        // full-outline tests.
        QCOMPARE(outline(layout).mid(0, header.size()), header);
        const ReceiptOp* billNo = findText(layout, QStringLiteral("Bill No : 17"));
        QCOMPARE(billNo->font, (ReceiptFont{billNoFace, 10, true}));
        QCOMPARE(billNo->x, (kWidth - fakeWidth(billNo->font, billNo->text)) / 2);
        // When printed, the phone line uses the bill number's face at regular weight.
        if (const ReceiptOp* phoneLine = findText(layout, QStringLiteral("011 555")))
            QCOMPARE(phoneLine->font, (ReceiptFont{billNoFace, 10, false}));
    }

    // What follows the rule under the cash block.
    void footerSwitches_data() {
        QTest::addColumn<QString>("footer1");
        QTest::addColumn<QString>("footer2");
        QTest::addColumn<QStringList>("tail");

        QTest::newRow("both set") << "Thank you"
                                  << "Come again"
                                  << QStringList{"Thank you @4580", "Come again @4780",
                                                 "rule @5130", "QUILLMERE BY BRACKWELL LAB @5230"};
        QTest::newRow("first (None)")
            << "(None)"
            << "Come again"
            << QStringList{"Come again @4580", "rule @4930", "QUILLMERE BY BRACKWELL LAB @5030"};
        QTest::newRow("second (None)")
            << "Thank you"
            << "(None)"
            << QStringList{"Thank you @4580", "rule @4930", "QUILLMERE BY BRACKWELL LAB @5030"};
        // With both footers absent there is no footer rule either, and the closing line takes
        // 4580.
        QTest::newRow("both (None)") << "(None)"
                                     << "(None)" << QStringList{"QUILLMERE BY BRACKWELL LAB @4580"};
        // Only the exact spelling "(None)" hides a footer; any other case prints as text.
        QTest::newRow("(none) in other case is a text")
            << "(none)"
            << "(None)"
            << QStringList{"(none) @4580", "rule @4930", "QUILLMERE BY BRACKWELL LAB @5030"};
    }
    void footerSwitches() {
        QFETCH(QString, footer1);
        QFETCH(QString, footer2);
        QFETCH(QStringList, tail);
        ReceiptData data = sampleBill();
        data.shop.PrintShopName = data.shop.PrintAddress = data.shop.PrintTP = false;
        data.shop.BillFooter1 = footer1;
        data.shop.BillFooter2 = footer2;
        QStringList lines = outline(build(data));
        // Removing the final progress mark lets the rest split cleanly into the body and the tail.
        QCOMPARE(lines.takeLast(), QStringLiteral("progress 100"));
        const QStringList body = billBody(0);
        QCOMPARE(lines.mid(0, body.size()), body);
        QCOMPARE(lines.mid(body.size()), tail);
    }

    void valuesAsTheWindowShowsThem() {
        ReceiptData data = sampleBill();
        // Values print as the given strings, including a negative balance with one decimal.
        data.bill.Balance = QStringLiteral("-5.5");
        data.bill.PackageDiscount = QStringLiteral("0");
        data.PackageDiscountPercent = QStringLiteral("0");
        data.bill.CustomerName = QString(110, QChar(u'W'));
        const ReceiptLayout layout = build(data);
        QVERIFY(findText(layout, QStringLiteral("-5.5")));
        // A zero percent still prints its label. Its value "0" is the very next operation, on the
        // same y.
        const ReceiptOp* discountLabel = findText(layout, QStringLiteral("Package Discount (0%)"));
        QVERIFY(discountLabel);
        const int index = static_cast<int>(discountLabel - layout.ops.constData());
        QCOMPARE(layout.ops[index + 1].text, QStringLiteral("0"));
        QCOMPARE(layout.ops[index + 1].y, discountLabel->y);
        // A long customer name runs into the cashier text; nothing is cut.
        const ReceiptOp* customer =
            findText(layout, QStringLiteral("CUSTOMER : ") + QString(110, QChar(u'W')));
        QVERIFY(customer);
        // The page does not wrap. The right-aligned customer text reaches left past the end of the
        // cashier text, which ends at 200 + 14 × 10 × 10 = 1600 in its 10 pt regular face.
        QVERIFY(customer->x < 200 + fakeWidth(customer->font, QStringLiteral("CASHIER : anne")));
    }

    // On a roll nothing leaves the printable width: texts wrap, a pair too wide for one line
    // puts its value below, still right-aligned, lines never overlap, and every character of
    // the page's receipt is printed in the same order.
    void rollKeepsEverythingWithinItsWidth_data() {
        QTest::addColumn<int>("paper");
        QTest::addColumn<QString>("shopName");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("footer");
        const QString name = QStringLiteral("Corner Cafe");
        const QString street = QStringLiteral("1 Main St");
        const QString cash = QStringLiteral("CASH");
        const QString small = QStringLiteral("77");
        const QString thanks = QStringLiteral("Thank you");
        const QString longName =
            QStringLiteral("The Grand Harbour Street Internet and Gaming Lounge of Quaytown");
        const QString oneWord = QStringLiteral("Supercalifragilisticexpialidocious-Netcafe");
        const QString longAddress =
            QStringLiteral("Unit 14B, Second Floor, Harbourview Shopping Arcade, 221 Esplanade");
        const QString longCustomer =
            QStringLiteral("Alexandria Konstantinopoulou-Wetherspoon-Montgomery");
        const QString large = QStringLiteral("1234567.89");
        const QString longFooter = QStringLiteral(
            "Thank you for visiting, printers and scanners available at the counter all day");
        // Each scenario runs on both rolls; receiptpaper::fromStored turns 80 or 58 into the
        // paper.
        for (const int paper : {80, 58}) {
            const auto row = [paper](const char* name) -> QTestData& {
                return QTest::addRow("%d mm, %s", paper, name) << paper;
            };
            row("usual bill") << name << street << cash << small << thanks;
            row("long shop name") << longName << street << cash << small << thanks;
            row("unbroken shop name") << oneWord << street << cash << small << thanks;
            row("long address") << name << longAddress << cash << small << thanks;
            row("long customer") << name << street << longCustomer << small << thanks;
            row("large amounts") << name << street << cash << large << thanks;
            row("long footer") << name << street << cash << small << longFooter;
            row("all long") << longName << longAddress << longCustomer << large << longFooter;
        }
    }

    void rollKeepsEverythingWithinItsWidth() {
        QFETCH(int, paper);
        QFETCH(QString, shopName);
        QFETCH(QString, address);
        QFETCH(QString, customer);
        QFETCH(QString, amount);
        QFETCH(QString, footer);
        ReceiptData data = sampleBill();
        data.shop.ShopName = shopName;
        // Both address lines and both footers get the same text, doubling the long lines.
        data.shop.Address1 = data.shop.Address2 = address;
        data.shop.BillFooter1 = data.shop.BillFooter2 = footer;
        data.bill.CustomerName = customer;
        // All nine amount fields get the same string, so exactly nine texts must equal it below.
        for (QString* value :
             {&data.bill.Charge, &data.bill.PackageDiscount, &data.bill.PackageCharge,
              &data.bill.OtherPurchases, &data.bill.Total, &data.bill.Discount, &data.bill.SubTotal,
              &data.bill.Cash, &data.bill.Balance})
            *value = amount;
        // The page layout is built before the paper is set and serves as the reference for the
        // printed characters.
        const ReceiptLayout page = build(data);
        data.shop.paper = receiptpaper::fromStored(paper);
        const int width = rollWidth(data.shop.paper);
        const ReceiptLayout roll = build(data, width);

        const int left = kRollMarginTwips;
        const int right = width - kRollMarginTwips;
        int amounts = 0;
        QList<const ReceiptOp*> texts;
        for (const ReceiptOp& op : roll.ops) {
            if (op.kind == ReceiptOp::Kind::Line) {
                QCOMPARE(op.x, left);
                QCOMPARE(op.x2, right);
                continue;
            }
            if (op.kind != ReceiptOp::Kind::Text)
                continue;
            const int end = op.x + fakeWidth(op.font, op.text);
            // Every text, wrapped or not, must lie between the roll margins under the fake
            // measure.
            QVERIFY2(op.x >= left && end <= right, qPrintable(op.text));
            if (op.text == amount) {
                ++amounts;
                // An amount is never split and always ends exactly at the right margin.
                QCOMPARE(end, right);
            }
            for (const ReceiptOp* earlier : texts) {
                const bool sameLine = earlier->y == op.y;
                // Two texts on the same y need a strict gap; touching counts as overlap.
                QVERIFY2(!sameLine || earlier->x + fakeWidth(earlier->font, earlier->text) < op.x,
                         qPrintable(op.text));
            }
            if (!texts.isEmpty())
                QVERIFY(op.y >= texts.last()->y);
            texts << &op;
        }
        QCOMPARE(amounts, 9);
        QCOMPARE(printedCharacters(roll), printedCharacters(page));
        // endY must cover the whole height of the last text line.
        QVERIFY(roll.endY >= texts.last()->y + fakeLineHeight(texts.last()->font));
    }

    // Lines break between words; a word wider than the roll at the last letter that fits.
    void rollWrapsAtSpaces_data() {
        QTest::addColumn<QString>("shopName");
        QTest::addColumn<QStringList>("lines");
        // 14 pt bold: 168 twips a letter, 15 letters on a 58 mm roll.
        QTest::newRow("words") << QStringLiteral("The Grand Harbour Internet Cafe")
                               << QStringList{"The Grand", "Harbour", "Internet Cafe"};
        // "Supercalifragilistic" has 20 letters. 15 × 168 = 2520 fits, but a 16th letter would
        // need 2688, so the cut falls after "Supercalifragil" and the remaining five letters join
        // " Cafe".
        QTest::newRow("one word") << QStringLiteral("Supercalifragilistic Cafe")
                                  << QStringList{"Supercalifragil", "istic Cafe"};
        // "Corner Cafe" is 11 × 168 = 1848 twips and stays on one line.
        QTest::newRow("fits") << QStringLiteral("Corner Cafe") << QStringList{"Corner Cafe"};
    }

    void rollWrapsAtSpaces() {
        QFETCH(QString, shopName);
        QFETCH(QStringList, lines);
        ReceiptData data = sampleBill();
        data.shop.ShopName = shopName;
        data.shop.paper = ReceiptPaper::Roll58;
        const int width = rollWidth(data.shop.paper);
        const ReceiptLayout layout = build(data, width);
        QStringList printed;
        // The first shop-name line sits at 400 as on the page, and each wrapped line is 280 (14
        // pt) lower.
        int y = 400;
        for (qsizetype i = 0; i < lines.size(); ++i, y += 280) {
            const ReceiptOp& op = layout.ops.at(i);
            QCOMPARE(op.y, y);
            QCOMPARE(op.x, (width - fakeWidth(op.font, op.text)) / 2);
            printed << op.text;
        }
        QCOMPARE(printed, lines);
        // The wrapped name is followed directly by the first address line, so wrapping adds no
        // stray operations.
        QCOMPARE(layout.ops.at(lines.size()).text, QStringLiteral("1 Main St"));
    }

    // A pair whose label and value do not fit side by side on the roll puts the value on the
    // next line, ending at the right margin.
    void rollPairsTooWideGoOnTwoLines() {
        ReceiptData data = sampleBill();
        data.bill.SubTotal = QStringLiteral("1234567.89");
        for (const ReceiptPaper paper : {ReceiptPaper::Roll80, ReceiptPaper::Roll58}) {
            data.shop.paper = paper;
            const int width = rollWidth(paper);
            const ReceiptLayout layout = build(data, width);
            const ReceiptOp* label = findText(layout, QStringLiteral("SUB TOTAL"));
            const ReceiptOp* value = findText(layout, QStringLiteral("1234567.89"));
            // The label keeps the left roll margin whether or not its value drops below.
            QCOMPARE(label->x, kRollMarginTwips);
            QCOMPARE(value->x + fakeWidth(value->font, value->text), width - kRollMarginTwips);
            // 20 bold 13 pt letters take 3120 twips: side by side on 72 mm, not on 48 mm.
            QCOMPARE(value->y, label->y + (paper == ReceiptPaper::Roll58 ? 260 : 0));
        }
    }

    // The rules keep their fixed ends on narrow paper; pairs still end 200 twips from the edge.
    void narrowPage() {
        // 5000 twips is narrower than the rules' right end of 11000.
        const ReceiptLayout layout = build(sampleBill(), 5000);
        int rules = 0;
        for (const ReceiptOp& op : layout.ops) {
            if (op.kind != ReceiptOp::Kind::Line)
                continue;
            ++rules;
            QCOMPARE(op.x, 300);
            QCOMPARE(op.x2, 11000);
        }
        // The body has four rules and the sample's footers add a fifth.
        QCOMPARE(rules, 5);
        const ReceiptOp* value = findText(layout, QStringLiteral("77"));
        // "77" ends at 5000 − 200 = 4800; values follow the width while the rules do not.
        QCOMPARE(value->x + fakeWidth(value->font, value->text), 5000 - 200);
    }
};

// The fake measure needs no font database, so no application object is created.
QTEST_APPLESS_MAIN(ReceiptLayoutTest)
#include "tst_receiptlayout.moc"
