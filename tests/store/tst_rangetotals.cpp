// Figures for a range of days, on the days bills and day totals keep: worked out by hand over a
// month's end, with a bill edited, one deleted and one whose date text is no date.
#include "billing/TimeText.h"
#include "store/Bills.h"
#include "store/DayTotals.h"
#include "store/RangeTotals.h"
#include "tests/support/ShopTest.h"

#include <QTest>

namespace {

struct Sale {
    qint64 billNo;
    QString date;
    QString cashier;
    QString computer;
    QString package;
    double subTotal;
    QString time;
};

QString on(int year, int month, int day) {
    return timetext::shortDateText(QDate(year, month, day));
}

QString at(int hour, int minute, int second) {
    return timetext::timeOfDayText(QTime(hour, minute, second));
}

QStringList shares(const QList<rangetotals::Share>& found) {
    QStringList text;
    for (const rangetotals::Share& share : found)
        text << QStringLiteral("%1:%2:%3").arg(share.value).arg(share.bills).arg(share.subTotal);
    return text;
}

} // namespace

class RangeTotalsTest : public ShopTest {
    Q_OBJECT

    void addSales() {
        const QList<Sale> sales = {
            {1, on(2026, 1, 31), "anne", "PC1", "Gold", 10.5, at(23, 59, 59)},
            {2, on(2026, 1, 31), "bob", "PC2", "Silver", 4.25, at(9, 0, 0)},
            {3, on(2026, 2, 1), "anne", "PC1", "Silver", 6, at(0, 0, 0)},
            {4, on(2026, 2, 1), "anne", "PC2", "Gold", 20, at(9, 59, 0)},
            {5, on(2026, 2, 2), "bob", "PC1", "Gold", 1.5, QStringLiteral("lunch")},
            {6, QStringLiteral("someday"), "bob", "PC1", "Gold", 100, at(9, 30, 0)},
        };
        for (const Sale& sale : sales) {
            BillRecord bill;
            bill.BillNo = sale.billNo;
            bill.BillDate = sale.date;
            bill.BillTime = sale.time;
            bill.Cashier = sale.cashier;
            bill.ComputerNo = sale.computer;
            bill.Package = sale.package;
            bill.SubTotal = bill.Total = sale.subTotal;
            bills::insert(db(), bill);
            DayTotalsRecord day;
            day.StatusDate = sale.date;
            day.SubTotal = day.NetTotal = day.PackageTotal = sale.subTotal;
            day.Discount = 0.25;
            daytotals::addBill(db(), day);
        }
    }

private slots:
    void init() { addSales(); }

    // Day totals keep what each day took, deleted bills included, as the day's report does.
    void rangeTotalsAddUpTheDays_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<qint64>("customers");
        QTest::addColumn<double>("subTotal");
        QTest::newRow("one day") << QDate(2026, 2, 1) << QDate(2026, 2, 1) << qint64(2) << 26.0;
        QTest::newRow("across the month's end")
            << QDate(2026, 1, 31) << QDate(2026, 2, 1) << qint64(4) << 40.75;
        QTest::newRow("a month") << QDate(2026, 2, 1) << QDate(2026, 2, 28) << qint64(3) << 27.5;
        QTest::newRow("a year without sales")
            << QDate(2025, 1, 1) << QDate(2025, 12, 31) << qint64(0) << 0.0;
    }
    void rangeTotalsAddUpTheDays() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(qint64, customers);
        QFETCH(double, subTotal);
        bills::remove(db(), 5);
        const DayTotalsRecord total = rangetotals::sum(db(), from, to);
        QCOMPARE(total.Customers, customers);
        QCOMPARE(total.SubTotal, subTotal);
        QCOMPARE(total.NetTotal, subTotal);
        QCOMPARE(total.Discount, 0.25 * double(customers));
    }

    void eachDayOfTheRangeInOrder() {
        QStringList days;
        for (const DayTotalsRecord& day :
             rangetotals::byDay(db(), QDate(2026, 1, 1), QDate(2026, 12, 31)))
            days << QStringLiteral("%1:%2:%3")
                        .arg(day.StatusDate)
                        .arg(day.Customers)
                        .arg(day.SubTotal);
        QCOMPARE(days, QStringList({"2026-01-31:2:14.75", "2026-02-01:2:26", "2026-02-02:1:1.5"}));
    }

    // Shares are of the bills as they stand: an edit moves a bill, a deleted one is gone.
    void sharesFollowTheBillsAsTheyStand() {
        const QDate from(2026, 1, 31);
        const QDate to(2026, 2, 2);
        QCOMPARE(shares(rangetotals::byField(db(), rangetotals::Field::Cashier, from, to)),
                 QStringList({"anne:3:36.5", "bob:2:5.75"}));
        bills::remove(db(), 5);
        BillRecord edited = *bills::find(db(), 2);
        edited.Cashier = QStringLiteral("ANNE");
        bills::update(db(), edited);
        QCOMPARE(shares(rangetotals::byField(db(), rangetotals::Field::Cashier, from, to)).size(),
                 1);
        QCOMPARE(rangetotals::byField(db(), rangetotals::Field::Cashier, from, to).first().bills,
                 4);
        QCOMPARE(shares(rangetotals::byField(db(), rangetotals::Field::Package, from, to)),
                 QStringList({"Gold:2:30.5", "Silver:2:10.25"}));
        QCOMPARE(shares(rangetotals::byField(db(), rangetotals::Field::ComputerNo, from, to)),
                 QStringList({"PC2:2:24.25", "PC1:2:16.5"}));
    }

    // A value written in other letter case on another day is the same value: the days' groups
    // are joined as the field compares, not as their texts are spelt.
    void valuesAlikeOnOtherDaysAreOneShare() {
        BillRecord edited = *bills::find(db(), 5);
        edited.Cashier = QStringLiteral("BOB");
        bills::update(db(), edited);
        const QList<rangetotals::Share> cashiers = rangetotals::byField(
            db(), rangetotals::Field::Cashier, QDate(2026, 1, 31), QDate(2026, 2, 2));
        QCOMPARE(cashiers.size(), 2);
        QCOMPARE(cashiers[1].value.toLower(), QStringLiteral("bob"));
        QCOMPARE(cashiers[1].bills, 2);
        QCOMPARE(cashiers[1].subTotal, 5.75);
    }

    // How busy each hour was: the hour a bill was saved in, midnight and the last second of the
    // day included; a time that is no time is counted apart.
    void billsByTheHourOfTheDay() {
        const rangetotals::HourShares hours =
            rangetotals::byHour(db(), QDate(2026, 1, 31), QDate(2026, 2, 2));
        QStringList busy;
        for (int hour = 0; hour < 24; ++hour) {
            if (hours.bills[hour] > 0)
                busy << QStringLiteral("%1:%2:%3")
                            .arg(hour)
                            .arg(hours.bills[hour])
                            .arg(hours.subTotal[hour]);
        }
        QCOMPARE(busy, QStringList({"0:1:6", "9:2:24.25", "23:1:10.5"}));
        QCOMPARE(hours.unread, 1);
    }
};

QTEST_GUILESS_MAIN(RangeTotalsTest)
#include "tst_rangetotals.moc"
