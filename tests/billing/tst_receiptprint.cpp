// Prints a checkout's receipt through the real default printer: a cups-pdf queue made by
// tests/setup-printer.sh. The PDF it writes is read back as text.
#include "billing/frmCheckout.h"
#include "store/Database.h"
#include "tests/support/CheckoutFixtures.h"
#include "tests/support/CheckoutWindow.h"
#include "tests/support/PrintedReceipts.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/WindowTest.h"

#include <QLineEdit>
#include <QPointer>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

namespace {
const QDateTime kNow(QDate(2026, 3, 14), QTime(14, 5, 9));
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

        // A customer name no other job carries picks this job's PDF out of the folder.
        const QString marker = QStringLiteral("Cust%1").arg(QRandomGenerator::global()->generate(),
                                                            8, 16, QChar(u'0'));
        CheckoutUsage usage;
        usage.customer = marker;
        shop.startUsage(usage);

        QPointer<frmCheckout> window = newCheckout(shop);
        QVERIFY(window->opened());
        window->show();
        QList<int> progress;
        connect(child<QProgressBar>(window, "ppMain"), &QProgressBar::valueChanged, this,
                [&](int value) { progress << value; });
        QLineEdit* cash = child<QLineEdit>(window, "txtCash");
        cash->setFocus();
        QTest::keyClicks(cash, QStringLiteral("100"));
        const QSet<QString> before = printedPdfs();
        QTest::mouseClick(child<QPushButton>(window, "cmdSavePrint"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
        QCOMPARE(progress, (QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
        QCOMPARE(shop.bill(1)->CustomerName, marker);

        const QStringList lines = waitForPrintedLines(before, marker);
        QVERIFY2(!lines.isEmpty(), "the receipt's PDF did not appear");

        // Each line as printed, top to bottom; a pair's label and value share their line.
        const QStringList expected = {
            "Corner Cafe",
            "1 Harbour Street",
            "Quaytown",
            "011 555 0199",
            "Bill No : 1",
            "CASHIER : anne CUSTOMER : " + marker,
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
            "CASH 100",
            "BALANCE 23",
            "Thank you, see you soon",
            "Please come again",
            "QUILLMERE BY BRACKWELL LAB",
        };
        QCOMPARE(lines, expected);
    }
};

QTEST_MAIN(ReceiptPrintTest)
#include "tst_receiptprint.moc"
