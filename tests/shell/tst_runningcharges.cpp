#include "shell/RunningCharges.h"

#include <QTest>

namespace {
const QDate kDay(2026, 3, 14);

const QList<PackageRecord> kPackages = {
    {1, QStringLiteral("Hour"), QStringLiteral("60"), QStringLiteral("0"), QString()},
    {2, QStringLiteral("Cheap"), QStringLiteral("0.10"), QStringLiteral("0"), QString()},
    {3, QStringLiteral("Penny"), QStringLiteral("1"), QStringLiteral("0"), QString()},
};

UsageRecord usage(qint64 id, const QString& packageName, const QString& from) {
    return {id, QStringLiteral("Kim"), QStringLiteral("PC-%1").arg(id), packageName, from};
}
QDateTime at(int hour, int minute, int second = 0) {
    return QDateTime(kDay, QTime(hour, minute, second));
}
} // namespace

// The charges the desk ticks with, kept from one read of the shop.
class RunningChargesTest : public QObject {
    Q_OBJECT
private slots:
    // Every running usage is counted; those that cannot be billed add nothing to the sum, and
    // the sum adds the charges as shown.
    void totals_data() {
        QTest::addColumn<QList<UsageRecord>>("usages");
        QTest::addColumn<QString>("charge");
        QTest::newRow("none") << QList<UsageRecord>{} << "0";
        // 60 minutes at 60, and 30 minutes at 0.10 under a name typed in another case.
        QTest::newRow("two packages")
            << QList<UsageRecord>{usage(1, "Hour", "1:00:00 PM"), usage(2, "cheap", "1:30:00 PM")}
            << "60.05";
        QTest::newRow("package gone, start unreadable")
            << QList<UsageRecord>{usage(1, "Hour", "1:00:00 PM"), usage(2, "Gone", "1:00:00 PM"),
                                  usage(3, "Hour", "lunch")}
            << "60";
        // A minute at 1 an hour shows as 0.02: three of them make 0.06, not 0.05.
        QTest::newRow("sum of the shown charges")
            << QList<UsageRecord>{usage(1, "Penny", "1:59:00 PM"), usage(2, "Penny", "1:59:00 PM"),
                                  usage(3, "Penny", "1:59:00 PM")}
            << "0.06";
    }
    void totals() {
        QFETCH(QList<UsageRecord>, usages);
        QFETCH(QString, charge);
        RunningCharges charges;
        charges.reset(usages, kPackages, ShopSettings{}, at(14, 0, 30));
        QCOMPARE(charges.totals().running, usages.size());
        QCOMPARE(charges.totals().charge, charge);
    }

    // Only a usage whose shown figures move is reported changed: within a minute nothing moves.
    void updateReportsOnlyWhatChanged() {
        RunningCharges charges;
        charges.reset({usage(1, "Hour", "1:00:00 PM"), usage(2, "Gone", "1:00:00 PM"),
                       usage(3, "Hour", "1:30:00 PM")},
                      kPackages, ShopSettings{}, at(14, 0, 1));
        QCOMPARE(charges.update(at(14, 0, 59)), QList<qint64>{});
        QList<qint64> changed = charges.update(at(14, 1, 0));
        std::sort(changed.begin(), changed.end());
        QCOMPARE(changed, (QList<qint64>{1, 3}));
        QCOMPARE(charges.find(1)->charge->time.text, QStringLiteral("01:01"));
        QCOMPARE(charges.find(1)->charge->subTotal, QStringLiteral("61"));
        QCOMPARE(charges.totals().charge, QStringLiteral("92"));
        QVERIFY(!charges.find(2)->charge);
        QVERIFY(!charges.find(4));
    }

    // New rounding or discounts apply at once to what was kept.
    void newSettingsApply() {
        RunningCharges charges;
        charges.reset({usage(1, "Cheap", "1:00:00 PM")}, kPackages, ShopSettings{}, at(14, 10));
        QCOMPARE(charges.find(1)->charge->subTotal, QStringLiteral("0.12"));
        ShopSettings whole;
        whole.roundPlaces = 0;
        QCOMPARE(charges.setSettings(whole, at(14, 10)), QList<qint64>{1});
        QCOMPARE(charges.find(1)->charge->subTotal, QStringLiteral("0"));
        QCOMPARE(charges.totals().charge, QStringLiteral("0"));
    }

    // Marked: running longer than the limit, by checkout's usage time; 0 marks nothing.
    void marking_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("packageName");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("marked");
        QTest::newRow("off") << 0 << "Hour"
                             << "2:00:00 AM" << false;
        QTest::newRow("shorter") << 60 << "Hour"
                                 << "1:01:00 PM" << false;
        QTest::newRow("exactly the limit") << 60 << "Hour"
                                           << "1:00:00 PM" << false;
        QTest::newRow("a minute longer") << 60 << "Hour"
                                         << "12:59:00 PM" << true;
        QTest::newRow("started before midnight") << 600 << "Hour"
                                                 << "11:00:00 PM" << true;
        QTest::newRow("package gone") << 1 << "Gone"
                                      << "1:00:00 PM" << false;
    }
    void marking() {
        QFETCH(int, limit);
        QFETCH(QString, packageName);
        QFETCH(QString, from);
        QFETCH(bool, marked);
        RunningCharges charges;
        charges.reset({usage(7, packageName, from)}, kPackages, ShopSettings{}, at(14, 0, 30));
        QVERIFY(!charges.find(7)->marked);
        const QList<qint64> changed = charges.setMarkAfterMinutes(limit, at(14, 0, 30));
        QCOMPARE(charges.find(7)->marked, marked);
        QCOMPARE(changed, marked ? QList<qint64>{7} : QList<qint64>{});
        QCOMPARE(charges.totals().marked, marked ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(RunningChargesTest)
#include "tst_runningcharges.moc"
