/*
 * Exercises the checkout sheet. open fills charge, package discount, package charge, total,
 * discount, sub total and balance from an hourly charge, minutes and two percentages, rounded to a
 * given number of places. change re-derives the later amounts when one entry is edited. Every
 * amount is read back as text, so half-to-even rounding and dropped trailing zeros are checked on
 * the strings. entryPasses is tested on its own for what an entry must be: a number (or one still
 * being typed), inside the signed 16-bit range once rounded, and no larger than the amount it
 * discounts.
 */
#include "billing/CheckoutCalculation.h"

#include <QTest>

using checkout::Amount;
using checkout::CheckoutSheet;

// Registers Amount with Qt's meta-type system so it can be a QTest column, a QFETCH target and the
// element of the QList<Amount> column.
Q_DECLARE_METATYPE(Amount)

namespace {
// One refusal, in the form the sheet's callback delivers it.
struct Refusal {
    Amount field;
    // The rejected text as handed to the callback; refusedEntryIsEmptiedAndCountsZero expects the
    // refused input here, not the emptied field.
    QString text;
};

// A sheet that records every refusal, with the texts of the sheet at that moment.
class RecordingSheet {
public:
    // places sets the number of decimal places the sheet rounds its texts to; with 1 place, 0.25
    // becomes 0.2. The callback reaches refusals through the captured this, so a copy of this
    // object would still log into the original.
    explicit RecordingSheet(int places)
        : sheet(places, [this](Amount field, const QString& text) {
              refusals.append({field, text});
          }) {}
    // Declared before sheet, so it is constructed first and destroyed last, and a callback fired
    // while sheet is built always finds a live list.
    QList<Refusal> refusals;
    CheckoutSheet sheet;
};
} // namespace

// Each _data slot fills rows for the same-named slot, which runs once per row; the remaining slots
// are single scenarios, most starting from the worked case.
class CheckoutCalculationTest : public QObject {
    Q_OBJECT
private slots:
    // Pins the default locale so parsing and the expected texts don't vary with the machine's
    // locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Columns: the four open arguments, the places count, the seven expected texts in the order
    // listed below, and the fields expected to be refused, in order.
    void opening_data() {
        QTest::addColumn<QString>("chargePerHour");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("packagePercent");
        QTest::addColumn<int>("billPercent");
        QTest::addColumn<int>("places");
        // charge, package discount, package charge, total, discount, sub total, balance
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<Amount>>("refused");

        // At 0 places, 60 per hour for 90 minutes is 90. 10 % of that is 9, leaving 81, which is
        // also the total because there are no other purchases. 5 % of 81 is 4.05, shown as 4. 81 -
        // 4 = 77, and with no cash the balance is 0 - 77.
        QTest::newRow("worked case")
            << "60" << 90 << 10 << 5 << 0 << QStringList{"90", "9", "81", "81", "4", "77", "-77"}
            << QList<Amount>{};
        // With no minutes every amount is 0, and at 2 places it is shown as "0", not "0.00".
        QTest::newRow("same minute, nothing to pay")
            << "60" << 0 << 10 << 5 << 2 << QStringList{"0", "0", "0", "0", "0", "0", "0"}
            << QList<Amount>{};
        QTest::newRow("1 place, 0.25 to the even 0.2")
            << "15" << 1 << 0 << 0 << 1 << QStringList{"0.2", "0", "0.2", "0.2", "0", "0.2", "-0.2"}
            << QList<Amount>{};
        QTest::newRow("1 place, 0.75 to the even 0.8")
            << "45" << 1 << 0 << 0 << 1 << QStringList{"0.8", "0", "0.8", "0.8", "0", "0.8", "-0.8"}
            << QList<Amount>{};
        // One minute at 60.3 per hour is 1.005. The row name places that just below the half, so
        // it rounds down and shows as "1" with no trailing zeros.
        QTest::newRow("2 places, 1.005 is just below the half")
            << "60.3" << 1 << 0 << 0 << 2 << QStringList{"1", "0", "1", "1", "0", "1", "-1"}
            << QList<Amount>{};
        // 7 minutes at 7.5 per hour is 0.875. 87.5 hundredths rounds to the even 88.
        QTest::newRow("2 places, exact half 87.5 to 88")
            << "7.5" << 7 << 0 << 0 << 2
            << QStringList{"0.88", "0", "0.88", "0.88", "0", "0.88", "-0.88"} << QList<Amount>{};
        // 7 minutes at 10 per hour is 1.1666…, which becomes 1.167. Half of it is 0.5835, which
        // rounds to the even 0.584. 1.167 - 0.584 = 0.583. 10 % of that is 0.0583, which becomes
        // 0.058, and 0.583 - 0.058 = 0.525.
        QTest::newRow("3 places") << "10" << 7 << 50 << 10 << 3
                                  << QStringList{"1.167", "0.584", "0.583", "0.583",
                                                 "0.058", "0.525", "-0.525"}
                                  << QList<Amount>{};
        // 150 minutes at 1 per hour is 2.5, which rounds to 2. 60 % of the rounded 2 is 1.2, which
        // becomes 1; 60 % of 2.5 would have been 1.5, rounding to 2. Then 50 % of 1 is 0.5, which
        // rounds to 0.
        QTest::newRow("each step reads the rounded text before it")
            << "1" << 150 << 60 << 50 << 0 << QStringList{"2", "1", "1", "1", "0", "1", "-1"}
            << QList<Amount>{};
        // 150 % of 60 is 90, which is above the charge. The package discount is therefore refused,
        // left empty and counted as 0 by every amount after it.
        QTest::newRow("package discount above 100 % is refused and emptied")
            << "60" << 60 << 150 << 0 << 2 << QStringList{"60", "", "60", "60", "0", "60", "-60"}
            << QList<Amount>{Amount::PackageDiscount};
        // 32767 per hour for 1439 minutes is 785861.883…, shown as 785861.88. 10 % of it is about
        // 78586, which is within the total but above 32767, so only the discount is refused.
        QTest::newRow("bill discount beyond 16 bits is refused and emptied")
            << "32767" << 1439 << 0 << 10 << 2
            << QStringList{"785861.88", "0",         "785861.88", "785861.88",
                           "",          "785861.88", "-785861.88"}
            << QList<Amount>{Amount::Discount};
    }
    void opening() {
        QFETCH(QString, chargePerHour);
        QFETCH(int, minutes);
        QFETCH(int, packagePercent);
        QFETCH(int, billPercent);
        QFETCH(int, places);
        QFETCH(QStringList, expected);
        QFETCH(QList<Amount>, refused);

        RecordingSheet s(places);
        // Refusals raised inside open already reach the recorder, which the last two rows rely on.
        s.sheet.open(chargePerHour, minutes, packagePercent, billPercent);
        // Same order as the expected column.
        const Amount order[] = {Amount::Charge, Amount::PackageDiscount, Amount::PackageCharge,
                                Amount::Total,  Amount::Discount,        Amount::SubTotal,
                                Amount::Balance};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(s.sheet.text(order[i]), expected[i]);
        // open leaves the two hand-entered fields empty.
        QCOMPARE(s.sheet.text(Amount::OtherPurchases), QString());
        QCOMPARE(s.sheet.text(Amount::Cash), QString());
        QCOMPARE(s.refusals.size(), refused.size());
        for (int i = 0; i < refused.size(); ++i)
            QCOMPARE(s.refusals[i].field, refused[i]);
    }

    // charge and total are the texts an entry is compared against. Package discount is compared
    // with charge, discount with total, and the other fields with neither.
    void entryCheck_data() {
        QTest::addColumn<Amount>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("charge");
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("passes");

        // An empty entry passes, since empty fields count as 0.
        QTest::newRow("empty cash") << Amount::Cash << ""
                                    << "0"
                                    << "0" << true;
        // The bound is -32768..32767, applied after rounding to a whole number, half to even.
        // 32767.5 rounds to 32768 and fails; 32766.5 rounds to 32766 and passes.
        QTest::newRow("cash 32767") << Amount::Cash << "32767"
                                    << "0"
                                    << "0" << true;
        QTest::newRow("cash 40000") << Amount::Cash << "40000"
                                    << "0"
                                    << "0" << false;
        QTest::newRow("cash 32767.5 rounds to 32768") << Amount::Cash << "32767.5"
                                                      << "0"
                                                      << "0" << false;
        QTest::newRow("cash 32766.5 rounds to 32766") << Amount::Cash << "32766.5"
                                                      << "0"
                                                      << "0" << true;
        QTest::newRow("cash -32768") << Amount::Cash << "-32768"
                                     << "0"
                                     << "0" << true;
        QTest::newRow("cash -32769") << Amount::Cash << "-32769"
                                     << "0"
                                     << "0" << false;
        QTest::newRow("cash 12abc") << Amount::Cash << "12abc"
                                    << "0"
                                    << "0" << false;
        QTest::newRow("cash 12.5") << Amount::Cash << "12.5"
                                   << "0"
                                   << "0" << true;
        // Blanks around a number are ignored, but blanks alone are not accepted, unlike the empty
        // text.
        QTest::newRow("cash with blanks around") << Amount::Cash << " 7 "
                                                 << "0"
                                                 << "0" << true;
        QTest::newRow("cash only blanks") << Amount::Cash << "  "
                                          << "0"
                                          << "0" << false;
        QTest::newRow("cash exponent") << Amount::Cash << "1e3"
                                       << "0"
                                       << "0" << true;
        QTest::newRow("cash with thousands separator") << Amount::Cash << "1,000"
                                                       << "0"
                                                       << "0" << false;
        // Inputs that can still grow into a number pass, so typing is not blocked mid-number; "--"
        // and "-a" cannot grow into one, so they fail.
        QTest::newRow("a lone minus is a number being typed") << Amount::Cash << "-"
                                                              << "0"
                                                              << "0" << true;
        QTest::newRow("a lone point is a number being typed") << Amount::OtherPurchases << "."
                                                              << "0"
                                                              << "0" << true;
        QTest::newRow("minus point") << Amount::Cash << "-."
                                     << "0"
                                     << "0" << true;
        QTest::newRow("a trailing point is a number being typed") << Amount::Cash << "12."
                                                                  << "0"
                                                                  << "0" << true;
        QTest::newRow("an open exponent is a number being typed") << Amount::Cash << "1e"
                                                                  << "0"
                                                                  << "0" << true;
        // "91." still reads as 91, which is above the charge of 90.
        QTest::newRow("a number being typed is still compared") << Amount::PackageDiscount << "91."
                                                                << "90"
                                                                << "0" << false;
        QTest::newRow("two minus signs") << Amount::Cash << "--"
                                         << "0"
                                         << "0" << false;
        QTest::newRow("minus letter") << Amount::Cash << "-a"
                                      << "0"
                                      << "0" << false;
        QTest::newRow("other purchases 40000") << Amount::OtherPurchases << "40000"
                                               << "0"
                                               << "0" << false;
        QTest::newRow("other purchases negative") << Amount::OtherPurchases << "-5"
                                                  << "0"
                                                  << "0" << true;
        // The entry is rounded before the comparison. 10.4 becomes 10, and 10.5 becomes the even
        // 10, both within 10.2; 11 is not.
        QTest::newRow("package discount 10.4 against charge 10.2")
            << Amount::PackageDiscount << "10.4"
            << "10.2"
            << "0" << true;
        QTest::newRow("package discount 11 against charge 10.2") << Amount::PackageDiscount << "11"
                                                                 << "10.2"
                                                                 << "0" << false;
        QTest::newRow("package discount 10.5 rounds to the even 10")
            << Amount::PackageDiscount << "10.5"
            << "10.2"
            << "0" << true;
        // A total of -100 has no effect here. A negative package discount passes because only the
        // 16-bit range limits it from below.
        QTest::newRow("package discount ignores the total") << Amount::PackageDiscount << "5"
                                                            << "10"
                                                            << "-100" << true;
        QTest::newRow("package discount negative") << Amount::PackageDiscount << "-3"
                                                   << "0"
                                                   << "0" << true;
        // A discount may equal the total but not exceed it.
        QTest::newRow("discount equal to total") << Amount::Discount << "81"
                                                 << "90"
                                                 << "81" << true;
        QTest::newRow("discount above total") << Amount::Discount << "82"
                                              << "90"
                                              << "81" << false;
        QTest::newRow("discount ignores the charge") << Amount::Discount << "50"
                                                     << "0"
                                                     << "81" << true;
        QTest::newRow("discount 12abc") << Amount::Discount << "12abc"
                                        << "90"
                                        << "81" << false;
    }
    void entryCheck() {
        QFETCH(Amount, field);
        QFETCH(QString, text);
        QFETCH(QString, charge);
        QFETCH(QString, total);
        QFETCH(bool, passes);
        // entryPasses is a free function, so it is checked with no sheet or callback.
        QCOMPARE(checkout::entryPasses(field, text, charge, total), passes);
    }

    // Typing the cash moves the balance each keystroke; nothing else moves.
    void cashKeystrokesMoveTheBalance() {
        RecordingSheet s(0);
        s.sheet.open(QStringLiteral("60"), 90, 10, 5);
        const QStringList typed = {"1", "10", "100"};
        // The balance is cash minus the sub total of 77: 1 - 77 = -76, 10 - 77 = -67, and 100 - 77
        // = 23.
        const QStringList balance = {"-76", "-67", "23"};
        for (int i = 0; i < typed.size(); ++i) {
            QVERIFY(s.sheet.change(Amount::Cash, typed[i]));
            QCOMPARE(s.sheet.text(Amount::Balance), balance[i]);
            QCOMPARE(s.sheet.text(Amount::SubTotal), QStringLiteral("77"));
        }
    }

    // A discount typed by hand is kept as typed: the percentages are not applied again.
    void typedDiscountsAreKept() {
        RecordingSheet s(0);
        s.sheet.open(QStringLiteral("60"), 90, 10, 5);
        // 90 - 20 = 70 for both package charge and total. The discount stays at 4, so the sub
        // total is 66.
        QVERIFY(s.sheet.change(Amount::PackageDiscount, QStringLiteral("20")));
        QCOMPARE(s.sheet.text(Amount::PackageDiscount), QStringLiteral("20"));
        QCOMPARE(s.sheet.text(Amount::PackageCharge), QStringLiteral("70"));
        QCOMPARE(s.sheet.text(Amount::Total), QStringLiteral("70"));
        QCOMPARE(s.sheet.text(Amount::Discount), QStringLiteral("4"));
        QCOMPARE(s.sheet.text(Amount::SubTotal), QStringLiteral("66"));
        // 70 + 12.5 = 82.5, shown as the even 82. The sub total, 82 - 4 = 78, is taken from that
        // rounded total.
        QVERIFY(s.sheet.change(Amount::OtherPurchases, QStringLiteral("12.5")));
        QCOMPARE(s.sheet.text(Amount::Total), QStringLiteral("82"));
        QCOMPARE(s.sheet.text(Amount::SubTotal), QStringLiteral("78"));
        QCOMPARE(s.sheet.text(Amount::Balance), QStringLiteral("-78"));
        QVERIFY(s.refusals.isEmpty());
    }

    // A refused entry is reported while it still stands, then emptied and counted as 0.
    void refusedEntryIsEmptiedAndCountsZero() {
        RecordingSheet s(0);
        s.sheet.open(QStringLiteral("60"), 90, 10, 5);
        QVERIFY(s.sheet.change(Amount::OtherPurchases, QStringLiteral("10")));
        QCOMPARE(s.sheet.text(Amount::Total), QStringLiteral("91"));
        // change returns false on refusal. The callback receives "10abc" before the field is
        // emptied, and the total then falls back to 81.
        QVERIFY(!s.sheet.change(Amount::OtherPurchases, QStringLiteral("10abc")));
        QCOMPARE(s.refusals.size(), 1);
        QCOMPARE(s.refusals[0].field, Amount::OtherPurchases);
        QCOMPARE(s.refusals[0].text, QStringLiteral("10abc"));
        QCOMPARE(s.sheet.text(Amount::OtherPurchases), QString());
        QCOMPARE(s.sheet.text(Amount::Total), QStringLiteral("81"));
        QCOMPARE(s.sheet.text(Amount::SubTotal), QStringLiteral("77"));

        // 91 is above the charge of 90, so the package discount is emptied and the package charge
        // and total return to 90. The discount of 91 is then above that total, so it is emptied
        // too and the sub total becomes 90.
        QVERIFY(!s.sheet.change(Amount::PackageDiscount, QStringLiteral("91")));
        QCOMPARE(s.sheet.text(Amount::PackageDiscount), QString());
        QCOMPARE(s.sheet.text(Amount::PackageCharge), QStringLiteral("90"));
        QVERIFY(!s.sheet.change(Amount::Discount, QStringLiteral("91")));
        QCOMPARE(s.sheet.text(Amount::Discount), QString());
        QCOMPARE(s.sheet.text(Amount::SubTotal), QStringLiteral("90"));
        QCOMPARE(s.refusals.size(), 3);
    }

    // Negative entries pass the check and are summed as typed. The total is 81 - 11 = 70, the sub
    // total is 70 - (-2) = 72, and the balance is -5 - 72 = -77.
    void negativeEntriesAreUsedUnchanged() {
        RecordingSheet s(0);
        s.sheet.open(QStringLiteral("60"), 90, 10, 5);
        QVERIFY(s.sheet.change(Amount::OtherPurchases, QStringLiteral("-11")));
        QVERIFY(s.sheet.change(Amount::Discount, QStringLiteral("-2")));
        QVERIFY(s.sheet.change(Amount::Cash, QStringLiteral("-5")));
        QCOMPARE(s.sheet.text(Amount::Total), QStringLiteral("70"));
        QCOMPARE(s.sheet.text(Amount::SubTotal), QStringLiteral("72"));
        QCOMPARE(s.sheet.text(Amount::Balance), QStringLiteral("-77"));
    }

    // Each label joins its caption, " : ", the currency text, a space and the amount text.
    void bigLabels() {
        QCOMPARE(checkout::subTotalBigText(QStringLiteral("Rs"), QStringLiteral("77")),
                 QStringLiteral("Sub Total : Rs 77"));
        QCOMPARE(checkout::balanceBigText(QStringLiteral("$"), QStringLiteral("-77")),
                 QStringLiteral("Balance : $ -77"));
    }
};

// Builds main without creating a QApplication, so these slots run with no application object.
QTEST_APPLESS_MAIN(CheckoutCalculationTest)
#include "tst_checkoutcalculation.moc"
