/*
 * Drives the settings window of a logged-in desk: it saves new shop details, currency, rounding
 * and discount, then checks that the change shows at once in the desk title, in an already open
 * transaction log, in a checkout opened afterwards and in the receipt built from that checkout. A
 * shared shop fixture supplies the database, the session and one running usage. The clock is
 * pinned so the checkout's times are fixed, and scripted message boxes record any prompt instead
 * of blocking the test.
 */
#include "admin/frmSettings.h"
#include "billing/ReceiptLayout.h"
#include "billing/ReceiptPrinter.h"
#include "billing/frmCheckout.h"
#include "records/frmLog.h"
#include "shell/ChildWindows.h"
#include "shell/frmQuillmere.h"
#include "tests/support/CheckoutFixtures.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// Saved settings reach the desk, a new checkout, its receipt and the open log, without a restart.
class SettingsEffectTest : public WindowTest {
    Q_OBJECT

private slots:
    void checkoutAndReceiptFollowTheSavedSettings() {
        // The clock reads 1:05 PM, half an hour after the usage's 12:35 PM start, so with a charge
        // of 60 and a 10 percent package discount the checkout is expected to show 30 and 3.
        FixedClock clock(QDateTime(QDate(2024, 5, 2), QTime(13, 5, 0)));
        CheckoutShop shop;
        CheckoutUsage usage;
        usage.charge = QStringLiteral("60");
        usage.discountPercent = QStringLiteral("10");
        usage.from = QStringLiteral("12:35:00 PM");
        shop.startUsage(usage);
        ScriptedMessageBoxes boxes;
        auto* desk = new frmQuillmere(shop.db(), shop.settings);
        desk->showLoggedIn(shop.session);
        // The log is opened before any setting changes, so the later comparison shows that a
        // window already open picks up the saved values rather than only windows opened after the
        // save.
        QWidget* log = ChildWindows::transactionLog(shop.db(), *desk);

        QWidget* settings = ChildWindows::settings(shop.db(), *desk);
        QVERIFY(settings);
        settings->show();
        // Clears and then types, so each edit receives key events as a user's typing would, not a
        // direct text assignment.
        const auto set = [settings](const char* name, const QString& text) {
            auto* edit = child<QLineEdit>(settings, name);
            edit->clear();
            QTest::keyClicks(edit, text);
        };
        set("txtShopName", QStringLiteral("Harbour Net"));
        set("txtAddress1", QStringLiteral("1 High St"));
        set("txtAddress2", QStringLiteral("Riverton"));
        set("txtTP", QString());
        set("txtFooter1", QStringLiteral("Thanks, see you"));
        set("txtFooter2", QString());
        set("txtCurrencyUnit", QStringLiteral("EUR"));
        set("txtDiscount", QStringLiteral("12.5"));
        // The shop name is switched off while the address and phone stay on; the receipt checks
        // below depend on exactly this mix, and opt1 is the choice the test expects to mean one
        // decimal place.
        child<QCheckBox>(settings, "chkShopName")->setChecked(false);
        child<QCheckBox>(settings, "chkAddress")->setChecked(true);
        child<QCheckBox>(settings, "chkTP")->setChecked(true);
        child<QRadioButton>(settings, "opt1")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(settings, "cmdSave"), Qt::LeftButton);
        // An empty list means the save raised no message box at all, neither a warning nor a
        // question.
        QVERIFY(boxes.shown.isEmpty());
        const ShopSettings saved = desk->shopSettings();
        QCOMPARE(saved.shopName, QStringLiteral("Harbour Net"));
        QCOMPARE(saved.currencyUnit, QStringLiteral("EUR"));
        QCOMPARE(saved.roundPlaces, 1);
        QCOMPARE(saved.discountPercent, qint16(12));
        QVERIFY(desk->windowTitle().startsWith(QStringLiteral("Harbour Net [ ")));
        // The log window must hold the very settings the desk now holds, field for field.
        QCOMPARE(qobject_cast<frmLog*>(log)->shopSettings(), saved);

        auto* checkout =
            qobject_cast<frmCheckout*>(ChildWindows::checkout(shop.db(), *desk, shop.usage));
        QVERIFY(checkout);
        checkout->show();
        const auto text = [checkout](const char* name) {
            return child<QLineEdit>(checkout, name)->text();
        };
        QCOMPARE(child<QLabel>(checkout, "lblCharge")->text(), QStringLiteral("Charge (EUR)"));
        QCOMPARE(text("txtCharge"), QStringLiteral("30"));
        QCOMPARE(text("txtPackageDiscount"), QStringLiteral("3"));
        // 12 % (12.5 kept as the whole number 12) of 27, to one place: 3.24 -> 3.2.
        QCOMPARE(text("txtDiscount"), QStringLiteral("3.2"));
        // 30 less the package discount 3 and the bill discount 3.2 gives 23.8, still rounded to
        // one place.
        QCOMPARE(text("txtSubTotal"), QStringLiteral("23.8"));
        QVERIFY(child<QLabel>(checkout, "lblSubTotalBig")->text().contains(QStringLiteral("EUR")));

        BillTexts bill;
        bill.SubTotal = text("txtSubTotal");
        const ReceiptShop receiptShop = receiptShopOf(saved);
        // Text is measured as 100 units per character and every font as 240 high, so the layout
        // does not depend on installed fonts; only the text operations are collected for the
        // checks.
        const ReceiptLayout layout = buildReceipt(
            {receiptShop, bill, QStringLiteral("10")}, 5000,
            [](const ReceiptFont&, const QString& t) { return int(t.size()) * 100; },
            [](const ReceiptFont&) { return 240; });
        QStringList printed;
        for (const ReceiptOp& op : layout.ops) {
            if (op.kind == ReceiptOp::Kind::Text)
                printed << op.text;
        }
        QVERIFY2(!printed.contains(QStringLiteral("Harbour Net")), "shop name switched off");
        QVERIFY(printed.contains(QStringLiteral("1 High St")));
        QVERIFY(printed.contains(QStringLiteral("Riverton")));
        QVERIFY(printed.contains(QStringLiteral("Thanks, see you")));
        QVERIFY(printed.contains(QStringLiteral("23.8")));
        // The phone field was cleared while chkTP stays checked, so no placeholder text may stand
        // in for it on the receipt.
        QVERIFY(!printed.contains(QStringLiteral("(None)")));
        QVERIFY2(!receiptShop.PrintTP, "an empty phone switches its line off");
    }
};

// QTEST_MAIN builds a full application object, which the windows shown in this test need.
QTEST_MAIN(SettingsEffectTest)
#include "tst_settingseffect.moc"
