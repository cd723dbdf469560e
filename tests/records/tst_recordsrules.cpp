/*
 * Checks the rules behind bill editing without any window. These cover parsing amount texts,
 * turning a stored bill into field texts and back, filling defaults into empty fields, computing
 * the package discount percent, and building a day's report from the totals table. Fields are
 * addressed through billedit's Field values, and recordOf returns either a BillRecord or the first
 * Field whose text is not a number.
 */
#include "records/BillEdit.h"
#include "records/DayReport.h"
#include "store/Database.h"
#include "store/DayTotals.h"
#include "tests/support/RecordsFixtures.h"
#include "tests/support/ShopTest.h"

#include <QTest>
#include <cmath>

using namespace billedit;

class RecordsRulesTest : public ShopTest {
    Q_OBJECT
private slots:
    // amountOf accepts a text only when the whole of it is one number. A sign, a point at either
    // end, an exponent and surrounding blanks are allowed; group separators, trailing letters,
    // blanks alone, a lone sign and values beyond double range give no value.
    void amountIsTheNumberTheWholeTextDenotes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "150" << true << 150.0;
        QTest::newRow("decimal") << "12.5" << true << 12.5;
        QTest::newRow("negative") << "-3.25" << true << -3.25;
        QTest::newRow("plus") << "+7" << true << 7.0;
        QTest::newRow("point first") << ".5" << true << 0.5;
        QTest::newRow("point last") << "5." << true << 5.0;
        QTest::newRow("exponent") << "1.5E2" << true << 150.0;
        QTest::newRow("surrounding blanks") << "  42 " << true << 42.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("number then letters") << "12abc" << false << 0.0;
        QTest::newRow("blanks only") << "   " << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("group separator") << "1,000" << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
        QTest::newRow("too large") << "1e999" << false << 0.0;
    }
    void amountIsTheNumberTheWholeTextDenotes() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const auto amount = amountOf(text);
        QCOMPARE(amount.has_value(), valid);
        // Bit for bit: QCOMPARE on doubles is fuzzy.
        if (valid)
            QVERIFY2(*amount == value, QByteArray::number(*amount, 'g', 17).constData());
    }

    // textsOf keeps text fields exactly as stored, blanks included. It writes amounts without
    // trailing zeros, for example 60, and times in 12-hour form such as 9:00:00 AM.
    void textsShowTheStoredValues() {
        BillRecord r = sampleBill(57);
        r.Reference = QStringLiteral("  ref  ");
        const Texts t = textsOf(r);
        QCOMPARE(t[BillNo], QStringLiteral("57"));
        QCOMPARE(t[ChargeH], QStringLiteral("60"));
        QCOMPARE(t[Discount], QStringLiteral("4.05"));
        QCOMPARE(t[Balance], QStringLiteral("23.05"));
        QCOMPARE(t[Reference], QStringLiteral("  ref  "));
        QCOMPARE(t[StartTime], QStringLiteral("9:00:00 AM"));
    }

    // fillDefaults changes only empty texts. An empty bill number stays empty, since it has no
    // default, and a single blank is kept. Every other empty field takes CASH, (None) or 0
    // according to its kind.
    void emptyFieldsTakeTheirDefaultsAndBlanksStay() {
        Texts t;
        t[BillNo] = QStringLiteral("");
        t[Cashier] = QStringLiteral(" ");
        fillDefaults(t);
        QCOMPARE(t[BillNo], QString());
        QCOMPARE(t[Cashier], QStringLiteral(" "));
        QCOMPARE(t[CustomerName], QStringLiteral("CASH"));
        for (Field f :
             {BillDate, BillTime, ComputerNo, Package, StartTime, EndTime, UsageTime, Reference})
            QCOMPARE(t[f], QStringLiteral("(None)"));
        for (Field f : {ChargeH, Charge, PackageDiscount, PackageCharge, OtherPurchases, Total,
                        Discount, SubTotal, Cash, Balance})
            QCOMPARE(t[f], QStringLiteral("0"));
    }

    // recordOf parses every field. When several are bad, it returns the one that comes first in
    // field order, so here Total is reported ahead of Cash.
    void recordTakesEveryFieldButRefusesTheFirstNonNumber() {
        Texts t = textsOf(sampleBill(8));
        t[Cash] = QStringLiteral("250");
        t[CustomerName] = QStringLiteral("O'Neil");
        auto stored = recordOf(t);
        QVERIFY(std::holds_alternative<BillRecord>(stored));
        const BillRecord& r = std::get<BillRecord>(stored);
        QCOMPARE(r.BillNo, qint64(8));
        QCOMPARE(r.Cash, 250.0);
        QCOMPARE(r.Balance, 23.05);
        QCOMPARE(r.CustomerName, QStringLiteral("O'Neil"));
        QCOMPARE(r.Reference, QStringLiteral("(None)"));

        t[Total] = QStringLiteral("lots");
        t[Cash] = QStringLiteral("abc");
        stored = recordOf(t);
        QVERIFY(std::holds_alternative<Field>(stored));
        QCOMPARE(std::get<Field>(stored), Total);
        QCOMPARE(refusalText(Cash),
                 QStringLiteral("Invalid amount in \"Cash\"! Please enter a number."));
        QCOMPARE(refusalText(ChargeH),
                 QStringLiteral("Invalid amount in \"Charge (Per 1H)\"! Please enter a number."));
    }

    // The percent is discount over charge times 100, rounded half to even: 1/8 gives 12.5, which
    // rounds to 12, while 3/8 gives 37.5, which rounds to 38, and 10/30 gives 33.3, which becomes
    // 33. A zero or empty charge gives 0.
    void packageDiscountPercentComesFromTheAmounts_data() {
        QTest::addColumn<QString>("charge");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<qint64>("percent");
        QTest::newRow("ten") << "90"
                             << "9" << qint64(10);
        QTest::newRow("none") << "90"
                              << "0" << qint64(0);
        QTest::newRow("no charge") << "0"
                                   << "5" << qint64(0);
        QTest::newRow("empty charge") << ""
                                      << "5" << qint64(0);
        QTest::newRow("half down to even") << "8"
                                           << "1" << qint64(12);
        QTest::newRow("half up to even") << "8"
                                         << "3" << qint64(38);
        QTest::newRow("rounded") << "30"
                                 << "10" << qint64(33);
        QTest::newRow("all") << "45"
                             << "45" << qint64(100);
    }
    void packageDiscountPercentComesFromTheAmounts() {
        QFETCH(QString, charge);
        QFETCH(QString, discount);
        QFETCH(qint64, percent);
        Texts t;
        t[Charge] = charge;
        t[PackageDiscount] = discount;
        QCOMPARE(packageDiscountPercent(t), percent);
    }

    // dayReport sums every totals row for the date's short text. The two rows give 2 customers, a
    // package net charge of 90+30=120, other purchases of 12.5 and a net total of 93.5+30=123.5. A
    // date with no rows gives "0" for every figure.
    void dayReportShowsTheDayOrZeros() {
        daytotals::addBill(db(), {QStringLiteral("3/1/24"), 1, 90, 9, 81, 12.5, 93.5, 4.05, 89.45});
        daytotals::addBill(db(), {QStringLiteral("3/1/24"), 1, 30, 0, 30, 0, 30, 0, 30});

        const DayReport day = dayReport(db(), QDate(2024, 3, 1));
        QCOMPARE(day.Customers, QStringLiteral("2"));
        QCOMPARE(day.PackageNetCharge, QStringLiteral("120"));
        QCOMPARE(day.PackageDiscount, QStringLiteral("9"));
        QCOMPARE(day.PackageTotal, QStringLiteral("111"));
        QCOMPARE(day.OtherPurchases, QStringLiteral("12.5"));
        QCOMPARE(day.NetTotal, QStringLiteral("123.5"));
        QCOMPARE(day.Discount, QStringLiteral("4.05"));
        QCOMPARE(day.SubTotal, QStringLiteral("119.45"));

        const DayReport next = dayReport(db(), QDate(2024, 3, 2));
        for (const QString& figure :
             {next.Customers, next.PackageNetCharge, next.PackageDiscount, next.PackageTotal,
              next.OtherPurchases, next.NetTotal, next.Discount, next.SubTotal})
            QCOMPARE(figure, QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(RecordsRulesTest)
#include "tst_recordsrules.moc"
