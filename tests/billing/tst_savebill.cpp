/*
 * Tests billsave::store, which turns a checkout's bill texts into a stored bill, ends the running
 * usage, frees its computer, advances the bill counter and adds the bill to its day's totals as
 * one unit. Each case builds its own CheckoutShop, starts a usage, calls store and then reads the
 * tables back, often on a second connection so only committed rows count. The cases cover progress
 * reports, totals summed across bills and days, failures that must leave no partial writes, reruns
 * after a server conflict, the stored day key, a missing counter row, waiting on another
 * connection's lock and totals that hold nothing.
 */
#include "billing/SaveBill.h"
#include "store/Computers.h"
#include "store/Database.h"
#include "store/DayTotals.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "tests/support/CheckoutFixtures.h"
#include "tests/support/Refusals.h"
#include "tests/support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <thread>

namespace {
// Month/day/year short form; the saved bill's day key reads it as 2026-03-14.
const QString kToday = QStringLiteral("3/14/26");

// 17 significant digits print any two different doubles differently, so a failure message shows
// the exact sum.
QByteArray describe(double v) {
    return QByteArray::number(v, 'g', 17);
}

// Amounts carry fractions such as 90.1 and 4.05 so the stored numbers and the day totals can be
// checked for exact values rather than whole ones.
BillTexts billFor(const CheckoutUsage& usage, qint64 billNo) {
    BillTexts b;
    b.BillNo = QString::number(billNo);
    b.Cashier = QStringLiteral("anne");
    b.CustomerName = usage.customer;
    b.BillDate = kToday;
    b.BillTime = QStringLiteral("2:05:09 PM");
    b.ComputerNo = usage.computer;
    b.Package = usage.package;
    b.ChargeH = usage.charge;
    b.StartTime = usage.from;
    b.EndTime = QStringLiteral("2:05:09 PM");
    b.UsageTime = QStringLiteral("01:30");
    b.Charge = QStringLiteral("90.1");
    b.PackageDiscount = QStringLiteral("9.2");
    b.PackageCharge = QStringLiteral("80.9");
    b.OtherPurchases = QStringLiteral("0.1");
    b.Total = QStringLiteral("81");
    b.Discount = QStringLiteral("4.05");
    b.SubTotal = QStringLiteral("76.95");
    b.Cash = QStringLiteral("100");
    b.Balance = QStringLiteral("23.05");
    b.Reference = QStringLiteral("(None)");
    return b;
}

// Nothing of the bill is stored: the usage still runs on a busy computer, no bill, no totals,
// the counter untouched. Checked on a second connection, as a restarted till would see it.
void verifyNothingStored(CheckoutShop& shop, const CheckoutUsage& usage, qint64 billsBefore) {
    // A new connection sees only what was committed, so an open or rolled-back transaction on the
    // shop's own connection cannot make this pass.
    auto fresh = shop.shop().open();
    Statement bills(*fresh, "SELECT count(*) FROM tblBills");
    QVERIFY(bills.next());
    QCOMPARE(bills.integer(0), billsBefore);
    Statement status(*fresh, "SELECT count(*) FROM tblStatus");
    QVERIFY(status.next());
    QCOMPARE(status.integer(0), 0);
    Statement now(*fresh, "SELECT count(*) FROM tblNow WHERE ID = ?");
    now.bind(1, usage.id);
    QVERIFY(now.next());
    QCOMPARE(now.integer(0), 1);
    // Status "0" is the one the computer has while the usage runs; a finished save turns it to
    // "1".
    QCOMPARE(computers::find(*fresh, usage.computer)->ComputerStatus, QStringLiteral("0"));
    Statement counter(*fresh, "SELECT BillNo FROM tblClac");
    QVERIFY(counter.next());
    // The counter row stays at 0, so no bill number was used up.
    QCOMPARE(counter.integer(0), 0);
}
} // namespace

class SaveBillTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestProcess(); }

    void storesAllFiveWritesTogether() {
        CheckoutShop shop;
        const CheckoutUsage usage;
        shop.startUsage(usage);
        QList<int> progress;
        const BillTexts texts = billFor(usage, 1);
        QCOMPARE(billsave::store(shop.db(), Session{}, texts, usage.id, kToday,
                                 [&](int value) { progress.append(value); }),
                 billsave::Result::Saved);
        // store itself reports exactly these four steps through the callback, in this order.
        QCOMPARE(progress, (QList<int>{20, 30, 40, 50}));

        auto fresh = shop.shop().open();
        const BillRecord bill = *bills::find(*fresh, 1);
        QCOMPARE(bill.Cashier, QStringLiteral("anne"));
        // The default usage's hourly charge text is stored as the number 60.
        QCOMPARE(bill.ChargeH, 60.0);
        QCOMPARE(bill.Charge, 90.1);
        QCOMPARE(bill.SubTotal, 76.95);
        QCOMPARE(bill.Balance, 23.05);
        QCOMPARE(bill.Reference, QStringLiteral("(None)"));
        QVERIFY(!shop.usageRunning(usage.id));
        QCOMPARE(shop.computerStatus(usage.computer), QStringLiteral("1"));
        QCOMPARE(shop.billCounter(), 1);
        const DayTotalsRecord day = *daytotals::find(*fresh, kToday);
        QCOMPARE(day.Customers, 1);
        // PackageNetCharge sums each bill's Charge (90.1), while PackageTotal sums PackageCharge
        // (80.9).
        QCOMPARE(day.PackageNetCharge, 90.1);
        QCOMPARE(day.PackageDiscount, 9.2);
        QCOMPARE(day.PackageTotal, 80.9);
        QCOMPARE(day.OtherPurchases, 0.1);
        QCOMPARE(day.NetTotal, 81.0);
        QCOMPARE(day.Discount, 4.05);
        QCOMPARE(day.SubTotal, 76.95);
    }

    // The day's first bill makes its row; later ones add to it without rounding the sums.
    void laterBillsOfTheDayAddUp() {
        CheckoutShop shop;
        CheckoutUsage first;
        shop.startUsage(first);
        QCOMPARE(billsave::store(shop.db(), Session{}, billFor(first, 1), first.id, kToday),
                 billsave::Result::Saved);
        CheckoutUsage second;
        // A second id and computer let both usages run at once.
        second.id = 2;
        second.computer = QStringLiteral("PC-08");
        shop.startUsage(second);
        BillTexts texts = billFor(second, 2);
        texts.OtherPurchases = QStringLiteral("0.2");
        texts.PackageDiscount = QString(); // reads 0
        QCOMPARE(billsave::store(shop.db(), Session{}, texts, second.id, kToday),
                 billsave::Result::Saved);

        const DayTotalsRecord day = *shop.day(kToday);
        QCOMPARE(day.Customers, 2);
        // Compared bit for bit: QCOMPARE on doubles would pass a sum rounded to 0.3.
        QVERIFY2(day.OtherPurchases == 0.1 + 0.2,
                 describe(day.OtherPurchases).constData()); // kept as added
        // As doubles, 0.1 + 0.2 is 0.30000000000000004, so a sum that passed through rounding
        // would equal 0.3 and fail here.
        QVERIFY(day.OtherPurchases != 0.3);
        // The second bill added nothing here because its empty discount counted as 0.
        QCOMPARE(day.PackageDiscount, 9.2);
        QVERIFY2(day.SubTotal == 76.95 + 76.95, describe(day.SubTotal).constData());
        QCOMPARE(shop.billCounter(), 2);
        // Both bills of 3/14/26 share one totals row.
        QCOMPARE(shop.count("tblStatus"), 1);

        // Another day gets a row of its own.
        CheckoutUsage third;
        // Reuses the default computer, which the first bill already freed.
        third.id = 3;
        shop.startUsage(third);
        QCOMPARE(billsave::store(shop.db(), Session{}, billFor(third, 3), third.id,
                                 QStringLiteral("3/15/26")),
                 billsave::Result::Saved);
        QCOMPARE(shop.day(QStringLiteral("3/15/26"))->Customers, 1);
        QCOMPARE(shop.day(kToday)->Customers, 2);
    }

    void computerDeletedWhileTheUsageRan() {
        CheckoutShop shop;
        const CheckoutUsage usage;
        shop.startUsage(usage);
        // The computer row is gone before the save, so store must not need it to end the usage.
        computers::remove(shop.db(), usage.computer);
        QCOMPARE(billsave::store(shop.db(), Session{}, billFor(usage, 1), usage.id, kToday),
                 billsave::Result::Saved);
        QVERIFY(shop.bill(1));
        QVERIFY(!shop.usageRunning(usage.id));
        // The save does not bring the deleted computer back.
        QCOMPARE(shop.count("tblComputers"), 0);
    }

    // A failure at any of the writes leaves nothing of the others behind.
    void failingWriteStoresNothing_data() {
        QTest::addColumn<QString>("refusal");
        // An empty refusal means no trigger: a row already holding bill number 1 makes the bill's
        // insert fail instead.
        QTest::newRow("bill number taken") << QString();
        // Each other row installs a refusing trigger at the given timing, so one write fails after
        // the earlier ones have run.
        QTest::newRow("day totals refused") << "BEFORE INSERT ON tblStatus";
        QTest::newRow("counter refused") << "BEFORE UPDATE ON tblClac";
    }
    void failingWriteStoresNothing() {
        QFETCH(QString, refusal);
        CheckoutShop shop;
        const CheckoutUsage usage;
        shop.startUsage(usage);
        if (refusal.isEmpty())
            shop.db().execute(
                "INSERT INTO tblBills (BillNo, CustomerName) VALUES (1, 'older bill')");
        else
            refuseWrites(shop.db(), QStringLiteral("refuse"), refusal);
        // Counted after the setup, so the older bill is expected to remain.
        const qint64 billsBefore = shop.count("tblBills");
        // These failures come out as a thrown StoreError, not as a Result value.
        QVERIFY_THROWS_EXCEPTION(
            StoreError, billsave::store(shop.db(), Session{}, billFor(usage, 1), usage.id, kToday));
        verifyNothingStored(shop, usage, billsBefore);
        // The connection is usable again at once.
        QCOMPARE(shop.count("tblNow"), 1);
    }

    // Another till's transaction crossing this one makes the server undo it; the save runs
    // again, a few times at most, and stores the bill once.
    void aSaveCrossedByAnotherTillRunsAgain_data() {
        QTest::addColumn<int>("crossings");
        QTest::addColumn<bool>("saved");
        QTest::newRow("twice: saved on the third run") << 2 << true;
        QTest::newRow("three times: given up") << 3 << false;
    }
    void aSaveCrossedByAnotherTillRunsAgain() {
        QFETCH(int, crossings);
        QFETCH(bool, saved);
        if (!testsRunOnServer())
            QSKIP("only a server undoes a transaction for another's sake");
        CheckoutShop shop;
        const CheckoutUsage usage;
        shop.startUsage(usage);
        // A sequence counts the runs: it is not undone with them.
        shop.db().execute(
            QStringLiteral("CREATE SEQUENCE runs; CREATE FUNCTION crossed() RETURNS trigger"
                           " LANGUAGE plpgsql AS $$ BEGIN IF nextval('runs') <= %1 THEN"
                           " RAISE EXCEPTION 'crossed' USING ERRCODE = '40P01'; END IF;"
                           " RETURN NEW; END $$; CREATE TRIGGER crossed BEFORE INSERT ON"
                           " tblBills FOR EACH ROW EXECUTE FUNCTION crossed()")
                .arg(crossings)
                .toUtf8()
                .constData());
        if (!saved) {
            try {
                billsave::store(shop.db(), Session{}, billFor(usage, 1), usage.id, kToday);
                // Reached only if store returned instead of throwing after the third failure.
                QFAIL("saved");
            } catch (const StoreError& error) {
                // Giving up is reported as a conflict, kept apart from other store errors.
                QCOMPARE(error.cause(), StoreError::Cause::Conflict);
            }
            verifyNothingStored(shop, usage, 0);
            return;
        }
        qint64 billNo = 0;
        // No progress callback; the last argument receives the bill number actually used.
        QCOMPARE(
            billsave::store(shop.db(), Session{}, billFor(usage, 1), usage.id, kToday, {}, &billNo),
            billsave::Result::Saved);
        // Rolled-back runs leave the counter alone, so the bill still gets number 1.
        QCOMPARE(billNo, 1);
        QCOMPARE(shop.count("tblBills"), 1);
        QCOMPARE(shop.billCounter(), 1);
        QCOMPARE(daytotals::find(shop.db(), kToday)->Customers, 1);
        QVERIFY(!shop.usageRunning(usage.id));
    }

    // The bill and its day's totals keep the day their date text stands for, so that ranges of
    // days are found whatever the system's short-date form.
    void aSavedBillKnowsItsDay() {
        CheckoutShop shop;
        const CheckoutUsage usage;
        shop.startUsage(usage);
        QCOMPARE(billsave::store(shop.db(), Session{}, billFor(usage, 1), usage.id, kToday),
                 billsave::Result::Saved);
        Statement bill(shop.db(), "SELECT BillDay FROM tblBills WHERE BillNo = 1");
        QVERIFY(bill.next());
        // The day key is the year-month-day reading of the stored date text.
        QCOMPARE(bill.text(0), QStringLiteral("2026-03-14"));
        Statement day(shop.db(), "SELECT StatusDay FROM tblStatus WHERE StatusDate = ?");
        day.bind(1, kToday);
        QVERIFY(day.next());
        QCOMPARE(day.text(0), QStringLiteral("2026-03-14"));
    }

    void missingCounterStoresNothing() {
        CheckoutShop shop;
        const CheckoutUsage usage;
        shop.startUsage(usage);
        // Without the counter row store cannot number the bill.
        shop.db().execute("DELETE FROM tblClac");
        QList<int> progress;
        QCOMPARE(billsave::store(shop.db(), Session{}, billFor(usage, 1), usage.id, kToday,
                                 [&](int value) { progress.append(value); }),
                 billsave::Result::CounterMissing);
        // The progress step reported as 50 after a full save is never reached.
        QVERIFY(!progress.contains(50));
        QCOMPARE(shop.count("tblBills"), 0);
        QCOMPARE(shop.count("tblStatus"), 0);
        // The usage still runs and its computer keeps status "0": nothing was stored.
        QVERIFY(shop.usageRunning(usage.id));
        QCOMPARE(shop.computerStatus(usage.computer), QStringLiteral("0"));
    }

    // Another connection writing for a second (a backup, a tool, another till) delays the save,
    // never fails it.
    void saveWaitsOutABriefLockByAnotherConnection() {
        CheckoutShop shop;
        const CheckoutUsage usage;
        shop.startUsage(usage);
        auto other = shop.shop().open();
        // On a server, another till's transaction holding the counter.
        other->execute(other->engine() == Database::Engine::File
                           ? "BEGIN IMMEDIATE"
                           : "BEGIN; UPDATE tblClac SET BillNo = BillNo WHERE ID = '1'");
        QElapsedTimer waited;
        waited.start();
        // The other connection commits after one second, which releases the lock store is waiting
        // on.
        std::thread holder([&other] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            other->execute("COMMIT");
        });
        // Starting from a result other than Saved means that a thrown StoreError, which is
        // swallowed below, still fails the comparison.
        billsave::Result result = billsave::Result::CounterMissing;
        try {
            result = billsave::store(shop.db(), Session{}, billFor(usage, 1), usage.id, kToday);
        } catch (const StoreError&) {
        }
        // Joined before checking, so the thread never outlives `other` and the COMMIT has run.
        holder.join();
        QCOMPARE(result, billsave::Result::Saved);
        // 900 ms rather than 1000 allows for timer slack while still showing that store waited for
        // the lock.
        QVERIFY(waited.elapsed() >= 900);
        QCOMPARE(shop.billCounter(), 1);
        QVERIFY(!shop.usageRunning(usage.id));
    }

    // Stored totals that hold nothing are added to as 0.
    void emptyStoredTotalsCountAsZero() {
        CheckoutShop shop;
        const CheckoutUsage usage;
        shop.startUsage(usage);
        // Only the date and 4 customers are set, so every money total in the row is empty.
        shop.db().execute("INSERT INTO tblStatus (StatusDate, Customers) VALUES ('3/14/26', 4)");
        QCOMPARE(billsave::store(shop.db(), Session{}, billFor(usage, 1), usage.id, kToday),
                 billsave::Result::Saved);
        const DayTotalsRecord day = *shop.day(kToday);
        // 4 + 1 = 5, and the empty SubTotal counts as 0, giving 76.95.
        QCOMPARE(day.Customers, 5);
        QCOMPARE(day.SubTotal, 76.95);
        QCOMPARE(day.PackageNetCharge, 90.1);
    }
};

// The save needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(SaveBillTest)
#include "tst_savebill.moc"
