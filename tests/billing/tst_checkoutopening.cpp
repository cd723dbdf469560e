/*
 * Checks checkout::open against a store seeded with one package and a bill counter of 41. Each
 * data row inserts the package, opens checkout for one usage record at a fixed moment, then
 * compares the outcome, the prefilled bill texts, the usage minutes and the package discount
 * percent. The last test empties the counter table first and expects no bill number at all.
 */
#include "billing/CheckoutOpening.h"
#include "store/Counters.h"
#include "store/Database.h"
#include "store/Packages.h"
#include "store/Statement.h"
#include "store/Usages.h"
#include "tests/support/ShopTest.h"

#include <QTest>

using checkout::Opening;

// Lets the Outcome enum travel through a QTest data column and QFETCH.
Q_DECLARE_METATYPE(Opening::Outcome)

namespace {
// One fixed moment (14:05:09) so the bill date, bill time and usage length come out the same on
// every run.
const QDateTime kAfternoon(QDate(2026, 3, 14), QTime(14, 5, 9));
} // namespace

// What checkout shows before the cashier types anything, straight from the store.
class CheckoutOpeningTest : public ShopTest {
    Q_OBJECT
private slots:
    void openingOfOneUsage_data() {
        QTest::addColumn<QString>("packageCharge");
        QTest::addColumn<QString>("packageDiscount");
        QTest::addColumn<QString>("usagePackage");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<Opening::Outcome>("outcome");
        QTest::addColumn<QStringList>("shown"); // date, bill time, end time, charge, usage time
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("percent");
        const auto ready = Opening::Outcome::Ready;
        // From 12:35:00 PM to 2:05:09 PM is 1 h 30 min 9 s. The seconds are dropped, giving 90
        // minutes shown as "01:30", and the stored discount 10 becomes the percent.
        QTest::newRow("worked case")
            << "60"
            << "10"
            << "Gaming"
            << "12:35:00 PM" << kAfternoon << ready
            << QStringList{"3/14/26", "2:05:09 PM", "2:05:09 PM", "60", "01:30"} << 90 << 10;
        // The charge is shown exactly as stored, "45.50", with no reformatting. The usage names
        // the package in capitals and still finds "Gaming", while the bill keeps the usage's own
        // spelling.
        QTest::newRow("charge as typed, package found in any case")
            << "45.50"
            << "0"
            << "GAMING"
            << "1:35:00 PM" << kAfternoon << ready
            << QStringList{"3/14/26", "2:05:09 PM", "2:05:09 PM", "45.50", "00:30"} << 30 << 0;
        // One moment for the date, the bill time and the end time, also across midnight.
        QTest::newRow("past midnight")
            << "60"
            << "10"
            << "Gaming"
            << "11:50:00 PM" << QDateTime(QDate(2026, 3, 15), QTime(0, 10, 59)) << ready
            << QStringList{"3/15/26", "12:10:59 AM", "12:10:59 AM", "60", "00:20"} << 20 << 10;
        // 40000 does not fit a signed 16-bit value, so the percent is held at 32767. The next row
        // holds -40000 at -32768.
        QTest::newRow("discount beyond 16 bits held at the bound")
            << "60"
            << "40000"
            << "Gaming"
            << "12:35:00 PM" << kAfternoon << ready
            << QStringList{"3/14/26", "2:05:09 PM", "2:05:09 PM", "60", "01:30"} << 90 << 32767;
        QTest::newRow("negative discount beyond 16 bits")
            << "60"
            << "-40000"
            << "Gaming"
            << "12:35:00 PM" << kAfternoon << ready
            << QStringList{"3/14/26", "2:05:09 PM", "2:05:09 PM", "60", "01:30"} << 90 << -32768;
        // "Night" is not in the store. Date and times are still filled, but charge and usage time
        // stay empty and both numbers are zero.
        QTest::newRow("package deleted")
            << "60"
            << "10"
            << "Night"
            << "12:35:00 PM" << kAfternoon << Opening::Outcome::PackageDeleted
            << QStringList{"3/14/26", "2:05:09 PM", "2:05:09 PM", "", ""} << 0 << 0;
        // "noon" cannot be read as a time. The package was found, so its charge and percent are
        // kept, while the usage time stays empty and the minutes are zero.
        QTest::newRow("start time unreadable")
            << "60"
            << "10"
            << "Gaming"
            << "noon" << kAfternoon << Opening::Outcome::StartTimeUnreadable
            << QStringList{"3/14/26", "2:05:09 PM", "2:05:09 PM", "60", ""} << 0 << 10;
    }
    void openingOfOneUsage() {
        QFETCH(QString, packageCharge);
        QFETCH(QString, packageDiscount);
        QFETCH(QString, usagePackage);
        QFETCH(QString, from);
        QFETCH(QDateTime, now);
        QFETCH(Opening::Outcome, outcome);
        QFETCH(QStringList, shown);
        QFETCH(int, minutes);
        QFETCH(int, percent);
        packages::insert(db(), {1, QStringLiteral("Gaming"), packageCharge, packageDiscount,
                                QStringLiteral("(None)")});
        // With the counter at 41, every row expects bill number "42", the next number after it.
        counters::setBillNo(db(), 41);
        const UsageRecord usage{7, QStringLiteral("O'Neil"), QStringLiteral("PC-07"), usagePackage,
                                from};

        const Opening opening = checkout::open(db(), usage, QStringLiteral("anne"), now);
        QCOMPARE(opening.outcome, outcome);
        const BillTexts& bill = opening.bill;
        QCOMPARE(bill.BillNo, QStringLiteral("42"));
        QCOMPARE(bill.Cashier, QStringLiteral("anne"));
        QCOMPARE(bill.CustomerName, QStringLiteral("O'Neil"));
        QCOMPARE(bill.ComputerNo, QStringLiteral("PC-07"));
        QCOMPARE(bill.Package, usagePackage);
        QCOMPARE(bill.StartTime, from);
        QCOMPARE(
            QStringList({bill.BillDate, bill.BillTime, bill.EndTime, bill.ChargeH, bill.UsageTime}),
            shown);
        QCOMPARE(opening.usageMinutes, minutes);
        QCOMPARE(int(opening.packageDiscountPercent), percent);
        // Opening leaves empty the amounts the cashier enters later.
        QVERIFY(bill.Charge.isEmpty() && bill.Cash.isEmpty() && bill.Reference.isEmpty());
    }

    void missingCounterNumbersNoBill() {
        // With the counter rows gone, open reports CounterMissing and leaves the bill number
        // empty.
        db().execute("DELETE FROM tblClac");
        const Opening opening =
            checkout::open(db(),
                           {1, QStringLiteral("CASH"), QStringLiteral("PC1"),
                            QStringLiteral("Gaming"), QStringLiteral("1:00:00 PM")},
                           QStringLiteral("anne"), kAfternoon);
        QCOMPARE(opening.outcome, Opening::Outcome::CounterMissing);
        QVERIFY(opening.bill.BillNo.isEmpty());
    }
};

QTEST_GUILESS_MAIN(CheckoutOpeningTest)
#include "tst_checkoutopening.moc"
