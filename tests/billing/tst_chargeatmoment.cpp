/*
 * Checks checkout::chargeAt against checkout itself. For each package and shop setting, a real
 * checkout opening is made for a usage at a fixed moment, and its figures are run through a
 * CheckoutSheet. chargeAt must then report the same usage time, minutes and sub total. A start
 * time that cannot be read gives no charge at all.
 */
#include "billing/ChargeAtMoment.h"
#include "billing/CheckoutCalculation.h"
#include "billing/CheckoutOpening.h"
#include "store/Packages.h"
#include "store/ShopSettings.h"
#include "store/Usages.h"
#include "tests/support/ShopTest.h"

#include <QTest>

namespace {
// A fixed moment, so the usage minutes and the charge do not depend on the clock.
const QDateTime kAfternoon(QDate(2026, 3, 14), QTime(14, 5, 9));
} // namespace

// The charge at a moment is what checkout opens with at that moment, where checkout's entry
// checks step in too.
class ChargeAtMomentTest : public ShopTest {
    Q_OBJECT
private slots:
    void sameAsCheckoutOpening_data() {
        QTest::addColumn<QString>("charge");
        QTest::addColumn<QString>("packageDiscount");
        QTest::addColumn<int>("shopDiscount");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("subTotal");
        // From 1:05:00 PM to 2:05:09 PM is 60 whole minutes, so the sub total equals the hourly
        // charge.
        QTest::newRow("plain") << "60"
                               << "0" << 0 << "1:05:00 PM"
                               << "60";
        // A discount above the charge is refused: the package charge stays whole.
        QTest::newRow("package discount above the charge") << "60"
                                                           << "150" << 0 << "1:05:00 PM"
                                                           << "60";
        // 99999 does not fit in 16 bits and is refused like a discount above the charge, leaving
        // the charge whole.
        QTest::newRow("package discount beyond 16 bits") << "60"
                                                         << "99999" << 0 << "1:05:00 PM"
                                                         << "60";
        // A negative shop discount adds to the bill: 60 less -10 % is 66.
        QTest::newRow("negative shop discount") << "60"
                                                << "0" << -10 << "1:05:00 PM"
                                                << "66";
        // Only the leading number of the charge is read, as checkout reads it.
        QTest::newRow("charge with text after it") << "30 a head"
                                                   << "0" << 0 << "1:05:00 PM"
                                                   << "30";
    }
    void sameAsCheckoutOpening() {
        QFETCH(QString, charge);
        QFETCH(QString, packageDiscount);
        QFETCH(int, shopDiscount);
        QFETCH(QString, from);
        QFETCH(QString, subTotal);
        const PackageRecord package{1, QStringLiteral("Gaming"), charge, packageDiscount, {}};
        packages::insert(db(), package);
        const UsageRecord usage{1, QStringLiteral("Kim"), QStringLiteral("PC-01"),
                                QStringLiteral("Gaming"), from};
        ShopSettings settings;
        settings.discountPercent = qint16(shopDiscount);

        const checkout::Opening opening =
            checkout::open(db(), usage, QStringLiteral("Admin"), kAfternoon);
        QCOMPARE(opening.outcome, checkout::Opening::Outcome::Ready);
        // The callback does nothing with what the sheet reports; only the sheet's texts are read
        // back.
        checkout::CheckoutSheet sheet(settings.roundPlaces,
                                      [](checkout::Amount, const QString&) {});
        sheet.open(opening.bill.ChargeH, opening.usageMinutes, opening.packageDiscountPercent,
                   settings.discountPercent);

        const std::optional<checkout::ChargeSoFar> atMoment =
            checkout::chargeAt(from, checkout::priceOf(package), settings, kAfternoon);
        QVERIFY(atMoment);
        // The time text and the minutes must match the opening's, so both paths count the same
        // minutes.
        QCOMPARE(atMoment->time.text, opening.bill.UsageTime);
        QCOMPARE(atMoment->time.minutes, opening.usageMinutes);
        // Together these two checks tie chargeAt to the sheet and the sheet to the expected
        // figure.
        QCOMPARE(atMoment->subTotal, sheet.text(checkout::Amount::SubTotal));
        QCOMPARE(atMoment->subTotal, subTotal);
    }

    void unreadableStartHasNoCharge() {
        const PackageRecord package{1, QStringLiteral("Gaming"), QStringLiteral("60"), {}, {}};
        // A start like "lunch" cannot be read as a time, so no charge is produced.
        QVERIFY(!checkout::chargeAt(QStringLiteral("lunch"), checkout::priceOf(package),
                                    ShopSettings{}, kAfternoon));
    }
};

QTEST_GUILESS_MAIN(ChargeAtMomentTest)
#include "tst_chargeatmoment.moc"
