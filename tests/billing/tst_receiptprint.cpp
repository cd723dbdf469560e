// Prints a checkout's receipt through the real default printer: a cups-pdf queue made by
// tests/setup-printer.sh. The PDF it writes is read back as text.
#include "billing/ReceiptLayout.h"
#include "billing/frmCheckout.h"
#include "store/Database.h"
#include "tests/support/CheckoutFixtures.h"
#include "tests/support/CheckoutWindow.h"
#include "tests/support/PrintedReceipts.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/WindowTest.h"

#include <QLineEdit>
#include <QPageSize>
#include <QPointer>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

namespace {
const QDateTime kNow(QDate(2026, 3, 14), QTime(14, 5, 9));
constexpr double kPointsPerMm = 72 / 25.4;

// A customer name no other job carries picks this job's PDF out of the folder.
QString uniqueMarker() {
    return QStringLiteral("Cust%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
}

// The receipt's lines from the bill number on, as printed on a page; a pair's label and value
// share their line.
QStringList billLines(const QString& customer, const QString& cash, const QString& balance) {
    return {
        "Bill No : 1",
        "CASHIER : anne CUSTOMER : " + customer,
        "DATE : 3/14/26 TIME : 2:05:09 PM",
        "Usage Details",
        "START : 12:35:00 PM END : 2:05:09 PM",
        "COM. NO : PC-07 PACKAGE : Gaming",
        "Package Charge (60 * 01:30) 90",
        "Package Discount (10%) 9",
        "Package Total 81",
        "Other Purchases 0",
        "Net Total 81",
        "Discount 4",
        "SUB TOTAL 77",
        "CASH " + cash,
        "BALANCE " + balance,
    };
}
} // namespace

class ReceiptPrintTest : public WindowTest {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(!QPrinterInfo::defaultPrinter().isNull(),
                 "no default printer: run tests/setup-printer.sh (as root) to set up the "
                 "cups-pdf queue the receipt tests print to");
    }

    void saveAndPrintPrintsTheReceipt() {
        FixedClock clock(kNow);
        ScriptedMessageBoxes boxes;
        CheckoutShop shop;
        // The receipt's lines come with the shop's settings the checkout was opened with.
        shop.settings.tp = QStringLiteral("011 555 0199");
        shop.settings.address1 = QStringLiteral("1 Harbour Street");
        shop.settings.address2 = QStringLiteral("Quaytown");
        // Words without ligatures ("fi", "ti", ...): the PDF's text keeps no letters for those.
        shop.settings.billFooter1 = QStringLiteral("Thank you, see you soon");
        shop.settings.billFooter2 = QStringLiteral("Please come again");
        shop.settings.printShopName = shop.settings.printAddress = shop.settings.printTP = true;

        const QString marker = uniqueMarker();
        QList<int> progress;
        const QSet<QString> before = printedPdfs();
        checkOutAndPrint(shop, boxes, marker, QStringLiteral("100"), &progress);
        QCOMPARE(progress, (QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));

        const QStringList lines = waitForPrintedLines(before, marker);
        QVERIFY2(!lines.isEmpty(), "the receipt's PDF did not appear");

        // Each line as printed, top to bottom.
        QStringList expected = {"Corner Cafe", "1 Harbour Street", "Quaytown", "011 555 0199"};
        expected << billLines(marker, QStringLiteral("100"), QStringLiteral("23"))
                 << "Thank you, see you soon"
                 << "Please come again"
                 << "QUILLMERE BY BRACKWELL LAB";
        QCOMPARE(lines, expected);
    }

    // Long texts and large amounts on each paper: one page as wide as the paper, every word
    // inside its printable width and the amounts at its right margin; a roll's page ends where
    // the receipt does, so no blank paper is fed.
    void printsOnEachPaper_data() {
        QTest::addColumn<int>("paper");
        QTest::newRow("printer's page") << 0;
        QTest::newRow("80 mm roll") << 80;
        QTest::newRow("58 mm roll") << 58;
    }
    void printsOnEachPaper() {
        QFETCH(int, paper);
        FixedClock clock(kNow);
        ScriptedMessageBoxes boxes;
        CheckoutShop shop;
        // Words without ligatures ("fi", "ti", "fl", ...): the PDF's text keeps no letters for
        // those.
        const QStringList header = {
            "Harbour Street Internet and Gaming Lounge of Quaytown",
            "Unit 14B, Second Level, Harbourview Arcade, 221 Esplanade",
            "Quaytown",
            "011 555 0199",
        };
        const QStringList footer = {
            "Thank you, see you soon at the Harbour Street lounge",
            "Please come again",
            "QUILLMERE BY BRACKWELL LAB",
        };
        shop.settings.shopName = header[0];
        shop.settings.address1 = header[1];
        shop.settings.address2 = header[2];
        shop.settings.tp = header[3];
        shop.settings.billFooter1 = footer[0];
        shop.settings.billFooter2 = footer[1];
        shop.settings.printShopName = shop.settings.printAddress = shop.settings.printTP = true;
        shop.settings.receiptPaper = receiptpaper::fromStored(paper);

        const QString marker = uniqueMarker();
        const QString customer =
            marker + QStringLiteral(" Alexandria Konstantinopoulou-Wetherspoon");
        const QSet<QString> before = printedPdfs();
        // The largest cash the till takes.
        checkOutAndPrint(shop, boxes, customer, QStringLiteral("32767"));
        const PrintedReceipt receipt = waitForPrintedReceipt(before, marker);
        QVERIFY2(!receipt.lines.isEmpty(), "the receipt's PDF did not appear");
        QCOMPARE(receipt.pages, 1);

        const QStringList expected =
            header + billLines(customer, QStringLiteral("32767"), QStringLiteral("32690")) + footer;
        QCOMPARE(withoutSpaces(receipt.lines), withoutSpaces(expected));

        const ReceiptPaper roll = shop.settings.receiptPaper;
        const QSizeF page =
            paper == 0 ? QPrinterInfo::defaultPrinter().defaultPageSize().size(QPageSize::Point)
                       : QSizeF(receiptpaper::paperWidthMm(roll) * kPointsPerMm,
                                receipt.pageSize.height());
        QVERIFY2(qAbs(receipt.pageSize.width() - page.width()) <= 1,
                 qPrintable(QString::number(receipt.pageSize.width())));
        QVERIFY2(qAbs(receipt.pageSize.height() - page.height()) <= 1,
                 qPrintable(QString::number(receipt.pageSize.height())));
        const double side =
            (receiptpaper::paperWidthMm(roll) - receiptpaper::printableWidthMm(roll)) / 2 *
            kPointsPerMm;
        double bottom = 0;
        int balances = 0;
        for (const PrintedWord& word : receipt.words) {
            QVERIFY2(word.box.left() >= side - 0.5 &&
                         word.box.right() <= receipt.pageSize.width() - side + 0.5,
                     qPrintable(word.text));
            bottom = qMax(bottom, word.box.bottom());
            if (paper != 0 && word.text == QStringLiteral("32690")) {
                ++balances;
                const double margin = receipt.pageSize.width() - side - kRollMarginTwips / 20.0;
                QVERIFY2(qAbs(word.box.right() - margin) <= 1.5,
                         qPrintable(QString::number(word.box.right())));
            }
        }
        QCOMPARE(balances, paper == 0 ? 0 : 1);
        // A roll's page ends with the closing line and the feed after it, 400 twips (20 pt).
        if (paper != 0)
            QVERIFY2(
                receipt.pageSize.height() - bottom >= 18 &&
                    receipt.pageSize.height() - bottom <= 26,
                qPrintable(QStringLiteral("%1 of %2").arg(bottom).arg(receipt.pageSize.height())));
    }

private:
    // Opens checkout for a fresh usage of `customer`, types the cash and presses Save & Print;
    // the window closes with nothing to tell the cashier.
    void checkOutAndPrint(CheckoutShop& shop, const ScriptedMessageBoxes& boxes,
                          const QString& customer, const QString& cash,
                          QList<int>* progress = nullptr) {
        CheckoutUsage usage;
        usage.customer = customer;
        shop.startUsage(usage);
        QPointer<frmCheckout> window = newCheckout(shop);
        QVERIFY(window->opened());
        window->show();
        if (progress)
            connect(child<QProgressBar>(window, "ppMain"), &QProgressBar::valueChanged, this,
                    [progress](int value) { *progress << value; });
        QLineEdit* cashField = child<QLineEdit>(window, "txtCash");
        cashField->setFocus();
        QTest::keyClicks(cashField, cash);
        QTest::mouseClick(child<QPushButton>(window, "cmdSavePrint"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
        QCOMPARE(shop.bill(1)->CustomerName, customer);
    }
};

QTEST_MAIN(ReceiptPrintTest)
#include "tst_receiptprint.moc"
