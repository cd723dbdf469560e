// Reprints a stored bill from the editing window through the real default printer: the cups-pdf
// queue made by tests/setup-printer.sh. The PDF it writes is read back as text.
#include "records/frmEditBill.h"
#include "store/BillBatch.h"
#include "store/Bills.h"
#include "store/Database.h"
#include "store/ShopSettings.h"
#include "tests/support/PrintedReceipts.h"
#include "tests/support/RecordsFixtures.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/WindowTest.h"

#include <QLineEdit>
#include <QPointer>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

class ReprintTest : public WindowTest {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(!QPrinterInfo::defaultPrinter().isNull(),
                 "no default printer: run tests/setup-printer.sh (as root) to set up the "
                 "cups-pdf queue the receipt tests print to");
    }

    // Fields changed but not stored are printed; the percentage comes from the two amounts. The
    // reprint is laid out for the shop's receipt paper.
    void printPrintsTheFieldsAsTheyStand_data() {
        QTest::addColumn<int>("paper");
        QTest::newRow("printer's page") << 0;
        QTest::newRow("58 mm roll") << 58;
    }
    void printPrintsTheFieldsAsTheyStand() {
        QFETCH(int, paper);
        billbatch::insert(db(), 1, [](qint64, BillRecord& r) {
            r = sampleBill(57);
            r.Cash = 80;
            r.Balance = 3.05;
        });
        ShopSettings settings;
        settings.shopName = QStringLiteral("Corner Cafe");
        settings.receiptPaper = receiptpaper::fromStored(paper);
        const QStringList stored = fieldsOf(*bills::find(db(), 57));
        ScriptedMessageBoxes boxes;

        QPointer<frmEditBill> editor = new frmEditBill(db(), cashierSession(db()), settings);
        editor->show();
        editor->setBillNo(QStringLiteral("57"));
        const QString marker = QStringLiteral("Cust%1").arg(QRandomGenerator::global()->generate(),
                                                            8, 16, QChar(u'0'));
        child<QLineEdit>(editor, "txtCustomerName")->setText(marker);
        child<QLineEdit>(editor, "txtPackageDiscount")->setText(QStringLiteral("18"));
        const QSet<QString> before = printedPdfs();
        QTest::mouseClick(child<QPushButton>(editor, "cmdPrint"), Qt::LeftButton);

        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(fieldsOf(*bills::find(db(), 57)), stored);

        const PrintedReceipt receipt = waitForPrintedReceipt(before, marker);
        const QStringList& lines = receipt.lines;
        QVERIFY2(!lines.isEmpty(), "the receipt's PDF did not appear");
        const QStringList expected = {
            "Corner Cafe",
            "Bill No : 57",
            "CASHIER : admin CUSTOMER : " + marker,
            "DATE : 3/1/24 TIME : 10:30:00 AM",
            "Usage Details",
            "START : 9:00:00 AM END : 10:30:00 AM",
            "COM. NO : PC01 PACKAGE : Standard",
            "Package Charge (60 * 01:30) 90",
            "Package Discount (20%) 18",
            "Package Total 81",
            "Other Purchases 0",
            "Net Total 81",
            "Discount 4.05",
            "SUB TOTAL 76.95",
            "CASH 80",
            "BALANCE 3.05",
            "QUILLMERE BY BRACKWELL LAB",
        };
        if (paper == 0) {
            QCOMPARE(lines, expected);
            return;
        }
        // On the roll the long lines wrap: every character is there, in order, on a page as
        // wide as the roll.
        QCOMPARE(lines.join(QString()).remove(u' '), expected.join(QString()).remove(u' '));
        QVERIFY2(qAbs(receipt.pageSize.width() - paper * 72 / 25.4) <= 1,
                 qPrintable(QString::number(receipt.pageSize.width())));
    }
};

QTEST_MAIN(ReprintTest)
#include "tst_reprint.moc"
