/*
 * Drives the checkout window as a cashier would, under a fixed clock and scripted message boxes
 * that record each box instead of showing it. Each test builds a CheckoutShop, starts a usage on
 * it and opens frmCheckout through open(). It then types key by key, so each keystroke runs the
 * window's checks, and reads back the fields, the focus, the recorded boxes and what the shop
 * stored. The default usage is 60 per hour for 90 minutes, with 10 % package and 5 % shop discount
 * at 0 places, and most expected figures follow from it.
 */
#include "billing/frmCheckout.h"
#include "shell/ChildWindows.h"
#include "shell/frmQuillmere.h"
#include "store/Database.h"
#include "store/Packages.h"
#include "store/Statement.h"
#include "tests/support/CheckoutFixtures.h"
#include "tests/support/CheckoutWindow.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"
#include "tests/support/WindowTesting.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using MessageBoxes::Icon;

namespace {
// The clock every test starts from; the default usage began at 12:35:00 PM, so 90 minutes have
// passed.
const QDateTime kNow(QDate(2026, 3, 14), QTime(14, 5, 9));
// The warning that each refused entry shows.
const QString kInvalid = QStringLiteral("Invalid amount! Please enter valid data.");

// The order of the expected lists that snapshot() results are compared with.
const char* const kAllFields[] = {
    "txtBillNo",     "txtCashier",  "txtCustomerName",    "txtBillDate",      "txtBillTime",
    "txtComputerNo", "txtPackage",  "txtChargeH",         "txtStartTime",     "txtEndTime",
    "txtUsageTime",  "txtCharge",   "txtPackageDiscount", "txtPackageCharge", "txtOtherPurchases",
    "txtTotal",      "txtDiscount", "txtSubTotal",        "txtCash",          "txtBalance",
    "txtReference"};

QLineEdit* field(QWidget* window, const char* name) {
    return WindowTest::child<QLineEdit>(window, name);
}
QString text(QWidget* window, const char* name) {
    return field(window, name)->text();
}
QString label(QWidget* window, const char* name) {
    return WindowTest::child<QLabel>(window, name)->text();
}
void click(QWidget* window, const char* button) {
    QTest::mouseClick(WindowTest::child<QPushButton>(window, button), Qt::LeftButton);
}
// Empty when nothing has focus, so a focus check fails instead of dereferencing null.
QString focused() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}
int progress(QWidget* window) {
    return WindowTest::child<QProgressBar>(window, "ppMain")->value();
}

// Types into a field as the cashier does: into the focused field, key by key.
void type(QWidget* window, const char* name, const QString& keys, bool clearFirst = false) {
    QLineEdit* edit = field(window, name);
    edit->setFocus();
    if (clearFirst) {
        edit->selectAll();
        // One Backspace over the selection empties the field in a single keystroke, so the window
        // checks the empty field before the new keys arrive.
        QTest::keyClick(edit, Qt::Key_Backspace);
    }
    QTest::keyClicks(edit, keys);
}

// Captures every field's text in kAllFields order, so a whole window can be compared in one
// QCOMPARE.
QStringList snapshot(QWidget* window) {
    QStringList texts;
    for (const char* name : kAllFields)
        texts << text(window, name);
    return texts;
}

frmCheckout* open(CheckoutShop& shop) {
    frmCheckout* window = newCheckout(shop);
    // A window that did not open is deleted here, and the caller gets null to test against.
    if (!window->opened()) {
        delete window;
        return nullptr;
    }
    window->show();
    window->activateWindow();
    // Key clicks and focus checks need the window active; failing to activate only warns, so later
    // checks show what went wrong.
    if (!QTest::qWaitForWindowActive(window))
        qWarning("checkout window did not become active");
    return window;
}

// Each box must carry the application's title, the given icon and text, and only an OK button.
void verifyMessage(const ScriptedMessageBoxes& boxes, int index, Icon icon, const QString& text) {
    QVERIFY(boxes.shown.size() > index);
    QCOMPARE(boxes.shown[index].title, QStringLiteral("Quillmere 1.0"));
    QCOMPARE(boxes.shown[index].icon, icon);
    QCOMPARE(boxes.shown[index].text, text);
    QCOMPARE(boxes.shown[index].buttons, MessageBoxes::Buttons::Ok);
}
} // namespace

class CheckoutWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    // 60 per hour for 90 minutes, 0 places, 10 % and 5 %: the whole checkout, stored.
    void workedCaseFromOpeningToStoredBill() {
        FixedClock clock(kNow);
        ScriptedMessageBoxes boxes;
        CheckoutShop shop;
        shop.startUsage({});
        QPointer<frmCheckout> window = open(shop);
        QVERIFY(window);
        QSignalSpy saved(window.data(), &frmCheckout::billSaved);

        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Bill For Computer No PC-07 ( Cashier : anne )"));
        const QList<QPair<const char*, const char*>> captions = {
            {"lblChargeH", "Charge (Rs) [Per Hour]"},
            {"lblCharge", "Charge (Rs)"},
            {"lblPackageDiscount", "Package Discount (Rs)"},
            {"lblPackageCharge", "Package Charge (Rs)"},
            {"lblOtherPurchases", "Other Purchases (Rs)"},
            {"lblTotal", "Total (Rs)"},
            {"lblDiscount", "Discount (Rs)"},
            {"lblSubTotal", "Sub Total (Rs)"},
            {"lblCash", "Cash (Rs)"},
            {"lblBalance", "Balance (Rs)"}};
        for (const auto& [name, caption] : captions)
            QCOMPARE(label(window, name), QString::fromLatin1(caption));

        // 90 minutes at 60 per hour is 90, and the 10 % package discount of 9 leaves 81. With no
        // other purchases the total is 81, and 5 % of it is 4.05, which rounds to 4 at 0 places.
        // That leaves a sub total of 77, and with no cash the balance is -77.
        const QStringList opened = {
            "1",  "anne",        "CASH",       "3/14/26", "2:05:09 PM", "PC-07", "Gaming",
            "60", "12:35:00 PM", "2:05:09 PM", "01:30",   "90",         "9",     "81",
            "",   "81",          "4",          "77",      "",           "-77",   ""};
        QCOMPARE(snapshot(window), opened);
        QCOMPARE(label(window, "lblSubTotalBig"), QStringLiteral("Sub Total : Rs 77"));
        QCOMPARE(label(window, "lblBalanceBig"), QStringLiteral("Balance : Rs -77"));
        QCOMPARE(window->PackageDiscountPercent, qint16(10));
        QCOMPARE(window->UsageMinutes, 90);
        QCOMPARE(focused(), QStringLiteral("txtCash"));
        QCOMPARE(progress(window), 0);
        // Only the six fields a cashier fills are editable; every other field is read-only.
        for (const char* name : kAllFields) {
            const bool editable = QByteArrayList{"txtCustomerName",   "txtPackageDiscount",
                                                 "txtOtherPurchases", "txtDiscount",
                                                 "txtCash",           "txtReference"}
                                      .contains(name);
            QCOMPARE(field(window, name)->isReadOnly(), !editable);
        }

        // Every keystroke moves the balance and its big label.
        const QStringList balances = {"-76", "-67", "23"};
        // Typing 1, 0, 0 makes the cash 1, 10 and then 100, so the balance moves through -76, -67
        // and 23.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(field(window, "txtCash"), i == 0 ? Qt::Key_1 : Qt::Key_0);
            QCOMPARE(text(window, "txtBalance"), balances[i]);
        }
        QCOMPARE(label(window, "lblBalanceBig"), QStringLiteral("Balance : Rs 23"));
        // The apostrophe checks that a quote in a name is stored as typed.
        type(window, "txtCustomerName", QStringLiteral("O'Neil"), true);
        type(window, "txtReference", QStringLiteral("Table 4"));
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Bill For Computer No PC-07 ( Cashier : anne )"));

        click(window, "cmdSave");
        QCOMPARE(saved.count(), 1);
        // The window deletes itself after saving, and the QPointer turns null once that happens.
        QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
        QVERIFY(boxes.shown.isEmpty());

        const BillRecord bill = *shop.bill(1);
        QCOMPARE(bill.BillNo, 1);
        QCOMPARE(bill.Cashier, QStringLiteral("anne"));
        QCOMPARE(bill.CustomerName, QStringLiteral("O'Neil"));
        QCOMPARE(bill.BillDate, QStringLiteral("3/14/26"));
        QCOMPARE(bill.BillTime, QStringLiteral("2:05:09 PM"));
        QCOMPARE(bill.ComputerNo, QStringLiteral("PC-07"));
        QCOMPARE(bill.Package, QStringLiteral("Gaming"));
        QCOMPARE(bill.ChargeH, 60.0);
        QCOMPARE(bill.StartTime, QStringLiteral("12:35:00 PM"));
        QCOMPARE(bill.EndTime, QStringLiteral("2:05:09 PM"));
        QCOMPARE(bill.UsageTime, QStringLiteral("01:30"));
        QCOMPARE(bill.Charge, 90.0);
        QCOMPARE(bill.PackageDiscount, 9.0);
        QCOMPARE(bill.PackageCharge, 81.0);
        QCOMPARE(bill.OtherPurchases, 0.0);
        QCOMPARE(bill.Total, 81.0);
        QCOMPARE(bill.Discount, 4.0);
        QCOMPARE(bill.SubTotal, 77.0);
        QCOMPARE(bill.Cash, 100.0);
        QCOMPARE(bill.Balance, 23.0);
        QCOMPARE(bill.Reference, QStringLiteral("Table 4"));

        // The day's row is found by the bill's date; PackageNetCharge takes the charge before the
        // package discount.
        const DayTotalsRecord day = *shop.day(QStringLiteral("3/14/26"));
        QCOMPARE(day.Customers, 1);
        QCOMPARE(day.PackageNetCharge, 90.0);
        QCOMPARE(day.PackageDiscount, 9.0);
        QCOMPARE(day.PackageTotal, 81.0);
        QCOMPARE(day.OtherPurchases, 0.0);
        QCOMPARE(day.NetTotal, 81.0);
        QCOMPARE(day.Discount, 4.0);
        QCOMPARE(day.SubTotal, 77.0);
        // Saving sets the computer's status to 1, ends the usage and moves the bill counter to 1.
        QCOMPARE(shop.computerStatus(QStringLiteral("PC-07")), QStringLiteral("1"));
        QVERIFY(!shop.usageRunning(1));
        QCOMPARE(shop.billCounter(), 1);

        // The next checkout offers the next number; its bill adds to the day.
        CheckoutUsage next;
        // This usage started an hour before the clock, so 60 minutes cost 60, less 6 is 54, and 5
        // % of 54 is 2.7, which rounds to 3, leaving 51.
        next.id = 2;
        next.from = QStringLiteral("1:05:09 PM");
        shop.startUsage(next);
        QPointer<frmCheckout> second = open(shop);
        QCOMPARE(text(second, "txtBillNo"), QStringLiteral("2"));
        type(second, "txtCash", QStringLiteral("60"));
        click(second, "cmdSave");
        QTRY_VERIFY_WITH_TIMEOUT(!second, 5000);
        QCOMPARE(shop.day(QStringLiteral("3/14/26"))->Customers, 2);
        QCOMPARE(shop.day(QStringLiteral("3/14/26"))->SubTotal, 77.0 + 51.0);
        QCOMPARE(shop.billCounter(), 2);
    }

    void tabOrder() {
        FixedClock clock(kNow);
        ScriptedMessageBoxes boxes;
        CheckoutShop shop;
        shop.startUsage({});
        QPointer<frmCheckout> window = open(shop);
        field(window, "txtCustomerName")->setFocus();
        QStringList order{focused()};
        // After nine Tabs the focus has visited the five other editable fields and the three
        // buttons, and has wrapped back to the customer name.
        for (int i = 0; i < 9; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << focused();
        }
        QCOMPARE(order, (QStringList{"txtCustomerName", "txtPackageDiscount", "txtOtherPurchases",
                                     "txtDiscount", "txtCash", "txtReference", "cmdSave",
                                     "cmdSavePrint", "cmdCancel", "txtCustomerName"}));
        QVERIFY(boxes.shown.isEmpty());
    }

    // Each refusal: the warning, the field emptied and focused, the amounts as if it were 0.
    void refusedEntries_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("warnings");
        // Each row gives the five computed fields after the refusal, in the order the test reads
        // them.
        QTest::addColumn<QStringList>(
            "after"); // package charge, total, discount, sub total, balance

        // Cash above 32767 is refused; 32767 itself is accepted in
        // acceptedEntriesAreStoredAsTyped.
        QTest::newRow("cash 40000") << "txtCash"
                                    << "40000" << 1 << QStringList{"81", "81", "4", "77", "-77"};
        // After "12a" is refused the field is empty, and "b" and "c" are refused in turn.
        QTest::newRow("cash 12abc") << "txtCash"
                                    << "12abc" << 3 << QStringList{"81", "81", "4", "77", "-77"};
        QTest::newRow("other purchases 40000")
            << "txtOtherPurchases"
            << "40000" << 1 << QStringList{"81", "81", "4", "77", "-77"};
        // 91 is above the 90 charge. With the discount emptied, the package charge is 90, and the
        // 5 % shop discount of 4.5 rounds to the even 4, leaving 86.
        QTest::newRow("package discount above the charge")
            << "txtPackageDiscount"
            << "91" << 1 << QStringList{"90", "90", "4", "86", "-86"};
        // 82 is above the 81 total, so the discount field stays empty and the sub total is the
        // whole 81.
        QTest::newRow("discount above the total")
            << "txtDiscount"
            << "82" << 1 << QStringList{"81", "81", "", "81", "-81"};
    }
    void refusedEntries() {
        QFETCH(QString, name);
        QFETCH(QString, keys);
        QFETCH(int, warnings);
        QFETCH(QStringList, after);
        FixedClock clock(kNow);
        ScriptedMessageBoxes boxes;
        CheckoutShop shop;
        shop.startUsage({});
        QPointer<frmCheckout> window = open(shop);
        const QByteArray fieldName = name.toLatin1();
        // type() clears the field first, so the refused entry replaces the figure the window
        // opened with.
        type(window, fieldName.constData(), keys, true);

        QCOMPARE(boxes.shown.size(), warnings);
        for (int i = 0; i < warnings; ++i) {
            verifyMessage(boxes, i, Icon::Exclamation, kInvalid);
            // Each warning must appear while the refused field still has the focus.
            QCOMPARE(boxes.shown[i].focusedAtShow, name);
        }
        QCOMPARE(text(window, fieldName.constData()), QString());
        QCOMPARE(focused(), name);
        QCOMPARE((QStringList{text(window, "txtPackageCharge"), text(window, "txtTotal"),
                              text(window, "txtDiscount"), text(window, "txtSubTotal"),
                              text(window, "txtBalance")}),
                 after);
        QCOMPARE(label(window, "lblBalanceBig"), QStringLiteral("Balance : Rs ") + after[4]);
        // A refusal never stores a bill.
        QCOMPARE(shop.count("tblBills"), 0);
    }

    // The largest cash, negative entries and a typed package discount are stored as typed.
    void acceptedEntriesAreStoredAsTyped() {
        FixedClock clock(kNow);
        ScriptedMessageBoxes boxes;
        CheckoutShop shop;
        shop.startUsage({});
        QPointer<frmCheckout> window = open(shop);
        type(window, "txtPackageDiscount", QStringLiteral("20.5"), true);
        type(window, "txtOtherPurchases", QStringLiteral("-3"));
        type(window, "txtDiscount", QStringLiteral("-2"), true);
        type(window, "txtCash", QStringLiteral("32767"));
        QVERIFY(boxes.shown.isEmpty());
        // 90 - 20.5 = 69.5 rounds to the even 70 with 0 places.
        QCOMPARE(text(window, "txtPackageCharge"), QStringLiteral("70"));
        // 70 less -3 of other purchases is 67; less a -2 discount is 69; 32767 - 69 = 32698.
        QCOMPARE(text(window, "txtTotal"), QStringLiteral("67"));
        QCOMPARE(text(window, "txtSubTotal"), QStringLiteral("69"));
        QCOMPARE(text(window, "txtBalance"), QStringLiteral("32698"));
        click(window, "cmdSave");
        QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
        const BillRecord bill = *shop.bill(1);
        // The discount is stored as typed, 20.5, not as the rounded 70 charge shown.
        QCOMPARE(bill.PackageDiscount, 20.5);
        QCOMPARE(bill.OtherPurchases, -3.0);
        QCOMPARE(bill.Discount, -2.0);
        QCOMPARE(bill.Cash, 32767.0);
        QCOMPARE(bill.Balance, 32698.0);
        QCOMPARE(shop.day(QStringLiteral("3/14/26"))->Discount, -2.0);
    }

    // The package's charge is stored as typed; checkout shows it so and reads it as an amount.
    void typedPackageChargeIsReadAsAnAmount() {
        FixedClock clock(kNow);
        ScriptedMessageBoxes boxes;
        CheckoutShop shop;
        shop.setCashier(QStringLiteral("anne"), QStringLiteral("Rs"), 2, 0);
        CheckoutUsage usage;
        usage.charge = QStringLiteral("45.50");
        usage.discountPercent = QStringLiteral("12.5");
        shop.startUsage(usage);
        QPointer<frmCheckout> window = open(shop);
        QVERIFY(window);
        // The package's charge text is shown as stored, trailing zero included.
        QCOMPARE(text(window, "txtChargeH"), QStringLiteral("45.50"));
        // 45.5 / 60 * 90 = 68.25; 12.5 % read as 12 (half to even): 8.19.
        QCOMPARE(window->PackageDiscountPercent, qint16(12));
        QCOMPARE(text(window, "txtCharge"), QStringLiteral("68.25"));
        QCOMPARE(text(window, "txtPackageDiscount"), QStringLiteral("8.19"));
        // 68.25 - 8.19 = 60.06.
        QCOMPARE(text(window, "txtPackageCharge"), QStringLiteral("60.06"));
        type(window, "txtCash", QStringLiteral("100"));
        click(window, "cmdSave");
        QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(shop.bill(1)->ChargeH, 45.5);
        QCOMPARE(shop.bill(1)->Charge, 68.25);
    }

    void usageTime_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("usage");
        QTest::addColumn<QString>("charge");

        // 11:50 PM to 12:10 AM counts across midnight as 20 minutes.
        QTest::newRow("past midnight")
            << "11:50:00 PM" << QDateTime(QDate(2026, 3, 15), QTime(0, 10, 0)) << "00:20"
            << "20";
        // Under a minute shows 00:00 and charges nothing, and a 0 balance is shown without a
        // minus.
        QTest::newRow("same minute")
            << "12:00:00 AM" << QDateTime(QDate(2026, 3, 15), QTime(0, 0, 45)) << "00:00"
            << "0";
        // Seconds are dropped before subtracting, so 10:00:59 to 10:01:00 counts as one minute.
        QTest::newRow("seconds do not count")
            << "10:00:59 AM" << QDateTime(QDate(2026, 3, 15), QTime(10, 1, 0)) << "00:01"
            << "1";
        // Only the time of day counts, so 25 hours later reads as one hour.
        QTest::newRow("more than a day")
            << "9:00:00 AM" << QDateTime(QDate(2026, 3, 16), QTime(10, 0, 0)) << "01:00"
            << "60";
    }
    void usageTime() {
        QFETCH(QString, from);
        QFETCH(QDateTime, now);
        QFETCH(QString, usage);
        QFETCH(QString, charge);
        FixedClock clock(now);
        ScriptedMessageBoxes boxes;
        CheckoutShop shop;
        CheckoutUsage running;
        running.from = from;
        running.discountPercent = QStringLiteral("0");
        shop.setCashier(QStringLiteral("anne"), QStringLiteral("Rs"), 0, 0);
        shop.startUsage(running);
        QPointer<frmCheckout> window = open(shop);
        QCOMPARE(text(window, "txtUsageTime"), usage);
        // At 60 per hour with no discounts, the charge equals the minutes and the sub total equals
        // the charge.
        QCOMPARE(text(window, "txtCharge"), charge);
        QCOMPARE(text(window, "txtSubTotal"), charge);
        // No cash is given, so the balance is the sub total with a minus, except for 0.
        QCOMPARE(text(window, "txtBalance"), charge == QLatin1String("0") ? charge : u'-' + charge);
        QVERIFY(boxes.shown.isEmpty());
    }

    // Opened before midnight, saved after: the bill keeps its date, the totals go to the new day.
    void savedJustAfterMidnight() {
        FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(23, 59, 30)));
        ScriptedMessageBoxes boxes;
        CheckoutShop shop;
        shop.startUsage({});
        QPointer<frmCheckout> window = open(shop);
        type(window, "txtCash", QStringLiteral("700"));
        // The clock moves past midnight between opening and saving.
        clock.set(QDateTime(QDate(2026, 3, 15), QTime(0, 0, 30)));
        click(window, "cmdSave");
        QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
        // The bill keeps the date and end time from its opening, while the day totals go to the
        // day of saving.
        QCOMPARE(shop.bill(1)->BillDate, QStringLiteral("3/14/26"));
        QCOMPARE(shop.bill(1)->EndTime, QStringLiteral("11:59:30 PM"));
        QVERIFY(!shop.day(QStringLiteral("3/14/26")));
        QCOMPARE(shop.day(QStringLiteral("3/15/26"))->Customers, 1);
    }

    // Save with no cash: the defaults are filled and stay; nothing is stored until cash is given.
    void emptyCash() {
        FixedClock clock(kNow);
        ScriptedMessageBoxes boxes;
        CheckoutShop shop;
        shop.startUsage({});
        QPointer<frmCheckout> window = open(shop);
        // Emptying both discounts leaves the sub total at the full 90.
        type(window, "txtPackageDiscount", QString(), true);
        type(window, "txtDiscount", QString(), true);
        QCOMPARE(text(window, "txtSubTotal"), QStringLiteral("90"));
        field(window, "txtReference")->setFocus();
        click(window, "cmdSave");

        QCOMPARE(boxes.shown.size(), 1);
        verifyMessage(boxes, 0, Icon::Exclamation,
                      QStringLiteral("Cash Amount cannot be blank! Please enter valid amount"));
        QVERIFY(window && window->isVisible());
        QCOMPARE(focused(), QStringLiteral("txtCash"));
        QCOMPARE(progress(window), 0);
        // Save fills each empty entry with its default before checking the cash, and the defaults
        // stay after the refusal.
        QCOMPARE(text(window, "txtPackageDiscount"), QStringLiteral("0"));
        QCOMPARE(text(window, "txtOtherPurchases"), QStringLiteral("0"));
        QCOMPARE(text(window, "txtDiscount"), QStringLiteral("0"));
        QCOMPARE(text(window, "txtReference"), QStringLiteral("(None)"));
        QCOMPARE(shop.count("tblBills"), 0);
        QCOMPARE(shop.count("tblStatus"), 0);
        QVERIFY(shop.usageRunning(1));

        // With the filled 0 discounts the sub total is 90, so cash of 50 leaves -40.
        type(window, "txtCash", QStringLiteral("50"));
        QCOMPARE(text(window, "txtBalance"), QStringLiteral("-40"));
        click(window, "cmdSave");
        QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
        const BillRecord bill = *shop.bill(1);
        QCOMPARE(bill.PackageDiscount, 0.0);
        QCOMPARE(bill.OtherPurchases, 0.0);
        QCOMPARE(bill.Discount, 0.0);
        QCOMPARE(bill.Reference, QStringLiteral("(None)"));
        QCOMPARE(bill.Balance, -40.0); // less cash than due is stored as it is
        // The second save adds no box.
        QCOMPARE(boxes.shown.size(), 1);
    }

    // A default the window fills itself is checked like a typed entry: with a negative total
    // the discount's 0 exceeds it, so it is refused and the discount field takes the focus.
    void defaultRefusedAtSaving() {
        FixedClock clock(kNow);
        ScriptedMessageBoxes boxes;
        CheckoutShop shop;
        shop.startUsage({});
        QPointer<frmCheckout> window = open(shop);
        type(window, "txtDiscount", QString(), true);
        type(window, "txtOtherPurchases", QStringLiteral("-100"));
        // 81 - 100 = -19.
        QCOMPARE(text(window, "txtTotal"), QStringLiteral("-19"));
        field(window, "txtReference")->setFocus();
        click(window, "cmdSave");

        // The discount's default is refused first, then the missing cash is reported.
        QCOMPARE(boxes.shown.size(), 2);
        verifyMessage(boxes, 0, Icon::Exclamation, kInvalid);
        verifyMessage(boxes, 1, Icon::Exclamation,
                      QStringLiteral("Cash Amount cannot be blank! Please enter valid amount"));
        // The cash warning appears while the discount still has the focus, so the discount check
        // ran first.
        QCOMPARE(boxes.shown[1].focusedAtShow, QStringLiteral("txtDiscount"));
        // The refused default is emptied, so the sub total stays at the -19 total.
        QCOMPARE(text(window, "txtDiscount"), QString());
        QCOMPARE(text(window, "txtSubTotal"), QStringLiteral("-19"));
        QCOMPARE(focused(), QStringLiteral("txtCash"));
        QCOMPARE(shop.count("tblBills"), 0);
    }

    // A write that fails stores nothing at all; the window stays as it was and can try again.
    void failingWriteKeepsTheWindow() {
        FixedClock clock(kNow);
        ScriptedMessageBoxes boxes;
        CheckoutShop shop;
        shop.startUsage({});
        shop.db().execute("INSERT INTO tblBills (BillNo, CustomerName) VALUES (1, 'older bill')");
        QPointer<frmCheckout> window = open(shop);
        QSignalSpy saved(window.data(), &frmCheckout::billSaved);
        type(window, "txtOtherPurchases", QStringLiteral("5"));
        type(window, "txtCash", QStringLiteral("100"));
        type(window, "txtReference", QStringLiteral("R-1"));
        const QStringList before = snapshot(window);

        // Save and Print fails the same way Save does.
        click(window, "cmdSavePrint");
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
        QCOMPARE(boxes.last().icon, Icon::Critical);
        // The message starts with this fixed sentence, then the error's own text.
        QVERIFY2(boxes.last().text.startsWith(
                     QStringLiteral("The bill could not be saved, so nothing was stored. "
                                    "The usage keeps running; please try again.\n")),
                 qPrintable(boxes.last().text));
        QVERIFY(window && window->isVisible());
        QCOMPARE(snapshot(window), before);
        QCOMPARE(progress(window), 0);
        QCOMPARE(saved.count(), 0);

        // A separate connection confirms that nothing was committed, beyond what the shop's own
        // connection sees.
        auto fresh = shop.shop().open();
        Statement bills(*fresh, "SELECT CustomerName FROM tblBills");
        QVERIFY(bills.next());
        QCOMPARE(bills.text(0), QStringLiteral("older bill"));
        QVERIFY(!bills.next());
        Statement status(*fresh, "SELECT count(*) FROM tblStatus");
        QVERIFY(status.next());
        QCOMPARE(status.integer(0), 0);
        QVERIFY(shop.usageRunning(1));
        // The computer keeps status 0 and the counter stays at 0, since the failed write changed
        // nothing.
        QCOMPARE(shop.computerStatus(QStringLiteral("PC-07")), QStringLiteral("0"));
        QCOMPARE(shop.billCounter(), 0);

        // Once the obstacle is gone the same window saves.
        shop.db().execute("DELETE FROM tblBills");
        click(window, "cmdSave");
        QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
        QCOMPARE(saved.count(), 1);
        // 81 plus 5 of other purchases gives a total of 86.
        QCOMPARE(shop.bill(1)->Total, 86.0);
        QCOMPARE(shop.billCounter(), 1);
    }

    void packageDeletedWhileTheUsageRan() {
        FixedClock clock(kNow);
        ScriptedMessageBoxes boxes;
        CheckoutShop shop;
        shop.startUsage({});
        packages::remove(shop.db(), QStringLiteral("Gaming"));
        frmQuillmere desk(shop.db(), shop.settings);
        // Asked for through ChildWindows from the desk, the checkout refuses to open once the
        // usage's package has been removed.
        QWidget* window = ChildWindows::checkout(shop.db(), desk, shop.usage);
        QVERIFY(!window);
        QCOMPARE(boxes.shown.size(), 1);
        verifyMessage(
            boxes, 0, Icon::Exclamation,
            QStringLiteral("Package : Gaming was deleted! Please readd the package and try."));
        QCOMPARE(shop.count("tblBills"), 0);
        // The refusal leaves the usage running and the computer's status unchanged.
        QVERIFY(shop.usageRunning(1));
        QCOMPARE(shop.computerStatus(QStringLiteral("PC-07")), QStringLiteral("0"));
    }

    void missingCounterAtOpening() {
        FixedClock clock(kNow);
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        CheckoutShop shop;
        shop.startUsage({});
        // Deleting every row of tblClac leaves no counter to read.
        shop.db().execute("DELETE FROM tblClac");
        // newCheckout is called directly, not open(), since the failure is read from opened().
        frmCheckout* window = newCheckout(shop);
        QVERIFY(!window->opened());
        delete window;
        QCOMPARE(boxes.shown.size(), 1);
        verifyMessage(boxes, 0, Icon::Critical,
                      QStringLiteral("System Error! Error Code = ZRQKelno1#0001. Visit "
                                     "'https://support.brackwell-lab.example' for more "
                                     "information."));
        // The system error is followed by exactly one end, as counted by EndRecorder.
        QCOMPARE(ends.count, 1);
    }

    void missingCounterAtSaving() {
        FixedClock clock(kNow);
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        CheckoutShop shop;
        shop.startUsage({});
        QPointer<frmCheckout> window = open(shop);
        type(window, "txtCash", QStringLiteral("100"));
        // The counter goes after opening, so the failure comes at saving and must leave every
        // table untouched.
        shop.db().execute("DELETE FROM tblClac");
        click(window, "cmdSave");
        QCOMPARE(boxes.shown.size(), 1);
        verifyMessage(boxes, 0, Icon::Critical,
                      QStringLiteral("System Error! Error Code = ZRQKelno1#0001. Visit "
                                     "'https://support.brackwell-lab.example' for more "
                                     "information."));
        QCOMPARE(ends.count, 1);
        QCOMPARE(shop.count("tblBills"), 0);
        QCOMPARE(shop.count("tblStatus"), 0);
        QVERIFY(shop.usageRunning(1));
        QCOMPARE(shop.computerStatus(QStringLiteral("PC-07")), QStringLiteral("0"));
    }

    void computerDeletedWhileTheUsageRan() {
        FixedClock clock(kNow);
        ScriptedMessageBoxes boxes;
        CheckoutShop shop;
        shop.startUsage({});
        // With no computer rows, saving still succeeds; the bill keeps the usage's computer number
        // and no computer row is added back.
        shop.db().execute("DELETE FROM tblComputers");
        QPointer<frmCheckout> window = open(shop);
        type(window, "txtCash", QStringLiteral("77"));
        click(window, "cmdSave");
        QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(shop.bill(1)->ComputerNo, QStringLiteral("PC-07"));
        QVERIFY(!shop.usageRunning(1));
        QCOMPARE(shop.count("tblComputers"), 0);
    }

    // Escape is Cancel; Enter in a field stores nothing, since only Save itself stores a bill.
    void cancelEscapeOrEnterStoresNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        // Key 0 stands for clicking Cancel instead of pressing a key.
        QTest::newRow("Cancel") << "" << 0 << true;
        QTest::newRow("Escape in the cash") << "txtCash" << int(Qt::Key_Escape) << true;
        QTest::newRow("Enter in the cash") << "txtCash" << int(Qt::Key_Return) << false;
        QTest::newRow("Enter in the reference") << "txtReference" << int(Qt::Key_Enter) << false;
    }
    void cancelEscapeOrEnterStoresNothing() {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(bool, closes);
        FixedClock clock(kNow);
        ScriptedMessageBoxes boxes;
        CheckoutShop shop;
        shop.startUsage({});
        QPointer<frmCheckout> window = open(shop);
        type(window, "txtCash", QStringLiteral("100"));
        if (key == 0) {
            click(window, "cmdCancel");
        } else {
            // Typing nothing only moves the focus to the field where the key is then pressed.
            type(window, qPrintable(field), QString());
            pressKey(window, Qt::Key(key));
        }
        if (closes)
            QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
        // Lets any pending deletion run, so a window that should stay open is seen still to exist.
        QCoreApplication::processEvents();
        QCOMPARE(!window, closes);
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(shop.count("tblBills"), 0);
        QVERIFY(shop.usageRunning(1));
        QCOMPARE(shop.billCounter(), 0);
    }

    // The whole hand-off: the desk hands the chosen usage, the cashier and the settings to
    // checkout; the stored bill reloads the desk's list and totals before the window has closed.
    void checkoutFromTheDesk() {
        FixedClock clock(kNow);
        ScriptedMessageBoxes boxes;
        CheckoutShop shop;
        shop.startUsage({});
        auto* desk = new frmQuillmere(shop.db(), shop.settings);
        desk->showLoggedIn(shop.session);
        QCOMPARE(label(desk, "lblCustomersIn"), QStringLiteral("1"));
        auto* list = child<QListView>(desk, "lisNetUsers");
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect);
        click(desk, "cmdCheckout");

        const QList<frmCheckout*> shown = visibleWindows<frmCheckout>();
        frmCheckout* window = shown.isEmpty() ? nullptr : shown.last();
        QVERIFY(window);
        // The desk stays disabled while its checkout window is open.
        QVERIFY(!desk->isEnabled());
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Bill For Computer No PC-07 ( Cashier : anne )"));
        QCOMPARE(text(window, "txtSubTotal"), QStringLiteral("77"));
        QPointer<frmCheckout> guard = window;
        type(window, "txtCash", QStringLiteral("80"));
        click(window, "cmdSave");
        // The desk's labels are read straight after the click, before the window has closed, so
        // the reload must happen within the save itself.
        QCOMPARE(label(desk, "lblCustomersIn"), QStringLiteral("0"));
        QCOMPARE(label(desk, "lblAllSales"), QStringLiteral("1"));
        QCOMPARE(label(desk, "lblTotalIncome"), QStringLiteral("Rs 77"));
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 5000);
        // The desk is enabled again once the window is gone.
        QVERIFY(desk->isEnabled());
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(shop.bill(1)->Cash, 80.0);
    }
};

QTEST_MAIN(CheckoutWindowTest)
#include "tst_checkout.moc"
