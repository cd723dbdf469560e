/*
 * Pins down the money helpers. formatAmount writes at most 15 significant digits, with no
 * exponent, grouping or locale, and readAmount takes the longest leading number from text in C
 * notation. roundHalfEven and roundAmount send ties to the even neighbour, while readWholeNumber,
 * toInt16 and leadingInt16 turn text into checked values or no value. Each data function feeds
 * rows through QFETCH to the test of the same name, and doubles are compared exactly, because a
 * rounding fault is only one unit in the last place wide.
 */
#include "billing/Amounts.h"

#include <QTest>
#include <cmath>
#include <limits>

// Lets QTest data columns and QFETCH carry std::optional<qint16>, so "no value" can be a row's
// expected result.
Q_DECLARE_METATYPE(std::optional<qint16>)

namespace {

// Bit-exact comparison: QCOMPARE on doubles is fuzzy, and rounding faults are one ulp wide.
bool sameDouble(double a, double b) {
    // a == b alone treats 0.0 and -0.0 as equal, so the sign bit is compared too; NaN never
    // matches, since NaN != NaN.
    return a == b && std::signbit(a) == std::signbit(b);
}

QByteArray describe(double v) {
    // 17 significant digits tell any two doubles apart, so a failure message shows the exact value
    // that came back.
    return QByteArray::number(v, 'g', 17);
}

QString shown(std::optional<qint16> v) {
    // Turns an optional into text, so QCOMPARE prints both sides readably and an empty result
    // reads as "none".
    return v ? QString::number(*v) : QStringLiteral("none");
}

} // namespace

class TestAmounts : public QObject {
    Q_OBJECT

private slots:
    // Every row assumes the C locale; the locale tests switch away from it and switch back.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void formatAmount_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 150.0 << "150";
        QTest::newRow("trailing zero") << 12.50 << "12.5";
        QTest::newRow("cents") << 1234.56 << "1234.56";
        // 0.1 + 0.2 is 0.30000000000000004 as a double; cutting to 15 digits drops the stray last
        // digit.
        QTest::newRow("sum error hidden") << 0.1 + 0.2 << "0.3";
        QTest::newRow("third cut at 15 digits") << 1.0 / 3.0 << "0.333333333333333";
        QTest::newRow("two thirds rounds last digit") << 2.0 / 3.0 << "0.666666666666667";
        // Only 15 significant digits survive, so 123456789012345678 becomes 1.23456789012346e17,
        // written out with zeros instead of an exponent.
        QTest::newRow("large cut at 15 digits") << 123456789012345678.0 << "123456789012346000";
        QTest::newRow("carry into new digit") << 9.9999999999999999 << "10";
        QTest::newRow("negative") << -3.25 << "-3.25";
        QTest::newRow("negative whole") << -40.0 << "-40";
        QTest::newRow("huge, no exponent") << 1e20 << "100000000000000000000";
        QTest::newRow("tiny, no exponent") << 1.5e-7 << "0.00000015";
        QTest::newRow("negative tiny") << -1.5e-7 << "-0.00000015";
        QTest::newRow("below one") << 0.05 << "0.05";
        QTest::newRow("zero") << 0.0 << "0";
        // Negative zero is written without a sign.
        QTest::newRow("negative zero") << -0.0 << "0";
        // NaN and the infinities have no amount to show and are written as 0.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "0";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "0";
        // Rounding the largest double at the 15th digit would give 1.79769313486232e308, which is
        // above the largest double and would read back as infinity, so the digits are cut instead.
        QTest::newRow("largest double cut, not rounded up")
            << std::numeric_limits<double>::max() << "179769313486231" + QString(294, u'0');
        QTest::newRow("lowest double cut")
            << std::numeric_limits<double>::lowest() << "-179769313486231" + QString(294, u'0');
        // Here the 16th digit is 4, so ordinary rounding stays below the top and gives the same
        // text as cutting.
        QTest::newRow("below the cut rounds as usual")
            << 1.797693134862314e308 << "179769313486231" + QString(294, u'0');
        // denorm_min is about 4.9406564584124654e-324; rounded to 15 digits it ends in 247 and is
        // written after 323 zeros.
        QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min()
                                            << "0." + QString(323, u'0') + "494065645841247";
    }
    void formatAmount() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(money::formatAmount(value), expected);
    }

    void formatAmountIgnoresLocale() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = money::formatAmount(1234567.5);
        // The C default is restored before comparing, because a failed QCOMPARE returns at once
        // and would leave the German locale set for later tests.
        QLocale::setDefault(QLocale::c());
        // No group separators and a decimal point, even though the German default would write
        // 1.234.567,5.
        QCOMPARE(text, QStringLiteral("1234567.5"));
    }

    void roundTrip_data() {
        QTest::addColumn<double>("value");
        // Each of these has at most 15 significant digits, so writing and reading it must give
        // back the very same double.
        for (double v : {0.01, 0.1, 0.99, 1.0, 2.5, 12.5, 19.99, 99.95, 150.0, 1234.56, 100000.01,
                         9999999.99, 123456789.12, -0.01, -12.75, -1234.5})
            QTest::newRow(describe(v).constData()) << v;
    }
    void roundTrip() {
        QFETCH(double, value);
        const double back = money::readAmount(money::formatAmount(value));
        QVERIFY2(sameDouble(back, value), describe(back).constData());
    }

    // Values that 15 digits cannot carry exactly: the text still reads back as a finite number
    // within one unit of the 15th digit, and writing that again gives the same text.
    void nearRoundTrip_data() {
        QTest::addColumn<double>("value");
        QTest::newRow("largest") << std::numeric_limits<double>::max();
        QTest::newRow("lowest") << std::numeric_limits<double>::lowest();
        QTest::newRow("one below largest")
            << std::nextafter(std::numeric_limits<double>::max(), 0.0);
        QTest::newRow("17 digits") << 0.1234567890123456;
        QTest::newRow("smallest normal") << std::numeric_limits<double>::min();
    }
    void nearRoundTrip() {
        QFETCH(double, value);
        const QString text = money::formatAmount(value);
        const double back = money::readAmount(text);
        QVERIFY2(std::isfinite(back), qPrintable(text));
        // Keeping 15 digits puts the value read back within a relative 1e-14 of the original;
        // writing it again must then give the same text, so the text is stable after one trip.
        QVERIFY2(std::fabs(back - value) <= 1e-14 * std::fabs(value), describe(back).constData());
        QCOMPARE(money::formatAmount(back), text);
    }

    void readAmount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        // Reading stops at the first character that cannot continue a number and keeps what came
        // before it.
        QTest::newRow("junk after digits") << "12abc" << 12.0;
        QTest::newRow("blanks and sign") << "  -3.5x" << -3.5;
        QTest::newRow("tab before") << "\t7" << 7.0;
        QTest::newRow("plus sign") << "+4.25" << 4.25;
        QTest::newRow("second point ends") << "1.2.3" << 1.2;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("upper exponent") << "2.5E2" << 250.0;
        QTest::newRow("negative exponent") << "15e-1" << 1.5;
        QTest::newRow("signed exponent") << "-1.5e+2x" << -150.0;
        // An e with no digits after it is not part of the number, so 1e, 1e- and 7Ex read as their
        // leading digits.
        QTest::newRow("e without digits") << "1e" << 1.0;
        QTest::newRow("e sign without digits") << "1e-" << 1.0;
        QTest::newRow("E then letters") << "7Ex" << 7.0;
        QTest::newRow("point then exponent") << "1.e2" << 100.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("signed leading point") << "-.25" << -0.25;
        QTest::newRow("trailing point") << "5." << 5.0;
        // A comma is never a decimal separator here, so 1,5 reads as 1.
        QTest::newRow("comma ends") << "1,5" << 1.0;
        QTest::newRow("blank inside ends") << "1 000" << 1.0;
        // More digits than a double holds are read to the nearest double.
        QTest::newRow("many digits") << "123456789012345678901234567890" << 1.2345678901234568e29;
        // Text with no leading number reads as 0, not as an error.
        QTest::newRow("sign only") << "-" << 0.0;
        QTest::newRow("point only") << "." << 0.0;
        QTest::newRow("exponent only") << "e5" << 0.0;
        QTest::newRow("double sign") << "--5" << 0.0;
        QTest::newRow("sign then blank") << "- 5" << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("blanks only") << "   " << 0.0;
        // A value too small for a double reads as 0; one too large reads as infinity with its
        // sign.
        QTest::newRow("underflow") << "1e-400" << 0.0;
        QTest::newRow("overflow") << "1e400" << std::numeric_limits<double>::infinity();
        QTest::newRow("negative overflow") << "-1e400" << -std::numeric_limits<double>::infinity();
    }
    void readAmount() {
        QFETCH(QString, text);
        QFETCH(double, expected);
        const double got = money::readAmount(text);
        QVERIFY2(got == expected, describe(got).constData());
    }

    void readAmountIgnoresLocale() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Under a German default the comma still ends the number, so 2,5 reads as 2.
        const double comma = money::readAmount(QStringLiteral("2,5"));
        const double point = money::readAmount(QStringLiteral("2.5"));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(comma, 2.0);
        QCOMPARE(point, 2.5);
    }

    void roundHalfEven_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("2.5 down to even") << 2.5 << 2.0;
        QTest::newRow("3.5 up to even") << 3.5 << 4.0;
        QTest::newRow("0.5 to zero") << 0.5 << 0.0;
        QTest::newRow("-2.5") << -2.5 << -2.0;
        QTest::newRow("-3.5") << -3.5 << -4.0;
        // 2.4999999999999996 is the largest double below 2.5, so it is not a tie and goes down.
        QTest::newRow("below half") << 2.4999999999999996 << 2.0;
        QTest::newRow("above half") << 2.5000000000000004 << 3.0;
        QTest::newRow("-2.6") << -2.6 << -3.0;
        QTest::newRow("whole") << 7.0 << 7.0;
        // 2^52 is 4503599627370496; from there up every double is whole, so the value comes back
        // unchanged.
        QTest::newRow("past 2^52 unchanged") << 4503599627370497.0 << 4503599627370497.0;
        // Just below 2^52 doubles can still hold a half, and this tie goes to the even
        // 4503599627370496.
        QTest::newRow("half just below 2^52") << 4503599627370495.5 << 4503599627370496.0;
    }
    void roundHalfEven() {
        QFETCH(double, value);
        QFETCH(double, expected);
        const double got = money::roundHalfEven(value);
        QVERIFY2(got == expected, describe(got).constData());
    }

    void roundHalfEvenNonFinite() {
        // NaN stays NaN and infinity keeps its sign, instead of being turned into a number.
        QVERIFY(std::isnan(money::roundHalfEven(std::numeric_limits<double>::quiet_NaN())));
        QCOMPARE(money::roundHalfEven(-std::numeric_limits<double>::infinity()),
                 -std::numeric_limits<double>::infinity());
    }

    void roundAmount_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("expected");
        QTest::newRow("0: 2.5") << 2.5 << 0 << 2.0;
        QTest::newRow("0: 3.5") << 3.5 << 0 << 4.0;
        QTest::newRow("0: -2.5") << -2.5 << 0 << -2.0;
        QTest::newRow("0: -3.5") << -3.5 << 0 << -4.0;
        // 0.25 and 0.125 are exact in binary, so they are true ties and go to the even digit: 0.2
        // and 0.12.
        QTest::newRow("1: 0.25") << 0.25 << 1 << 0.2;
        QTest::newRow("1: 0.75") << 0.75 << 1 << 0.8;
        QTest::newRow("1: -0.75") << -0.75 << 1 << -0.8;
        QTest::newRow("2: 0.125") << 0.125 << 2 << 0.12;
        QTest::newRow("2: 0.375") << 0.375 << 2 << 0.38;
        // The literal 1.005 is stored a little below 1.005, so it is not a tie and rounds down to
        // 1.
        QTest::newRow("2: 1.005 below half in double") << 1.005 << 2 << 1.0;
        QTest::newRow("2: 12.345678") << 12.345678 << 2 << 12.35;
        QTest::newRow("2: already 2 places") << 19.99 << 2 << 19.99;
        // A negative number of places acts as 0.
        QTest::newRow("negative places as 0") << 2.5 << -2 << 2.0;
        QTest::newRow("negative places as 0, up") << 7.6 << -1 << 8.0;
        // Scaling 0.1 by 10^400 would overflow, so the value must come back unchanged.
        QTest::newRow("many places keep value") << 0.1 << 400 << 0.1;
        // 123456.789 times 10^15 is past 2^52, where no fraction is left to round, so the value is
        // kept.
        QTest::newRow("scaled past 2^52 unchanged") << 123456.789 << 15 << 123456.789;
    }
    void roundAmount() {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(double, expected);
        const double got = money::roundAmount(value, places);
        QVERIFY2(got == expected, describe(got).constData());
    }

    void readWholeNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        const QLocale c = QLocale::c();
        const QLocale de(QLocale::German, QLocale::Germany);
        QTest::newRow("plain") << "12.5" << c << "12.5";
        QTest::newRow("blanks and sign") << " -3 " << c << "-3";
        QTest::newRow("exponent") << "2.5e3" << c << "2500";
        QTest::newRow("de comma") << "0,25" << de << "0.25";
        QTest::newRow("largest double") << "1.7976931348623157e308" << c << "17976931348623157e292";
        // Any non-finite result, spelled out or from overflow, gives no value.
        QTest::newRow("nan") << "nan" << c << "none";
        QTest::newRow("NaN") << "NaN" << c << "none";
        QTest::newRow("inf") << "inf" << c << "none";
        QTest::newRow("-inf") << "-inf" << c << "none";
        QTest::newRow("+inf") << "+inf" << c << "none";
        QTest::newRow("de inf") << "inf" << de << "none";
        QTest::newRow("overflow") << "1e400" << c << "none";
        QTest::newRow("negative overflow") << "-1e400" << c << "none";
        // Unlike readAmount, the whole text must be a number, so trailing junk gives no value.
        QTest::newRow("trailing junk") << "12abc" << c << "none";
        QTest::newRow("empty") << "" << c << "none";
    }
    void readWholeNumber() {
        QFETCH(QString, text);
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        const std::optional<double> value = money::readWholeNumber(text, locale);
        if (expected == u"none")
            QVERIFY2(!value, value ? describe(*value).constData() : "");
        else
            QVERIFY2(value && *value == expected.toDouble(),
                     value ? describe(*value).constData() : "none");
    }

    void toInt16_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<std::optional<qint16>>("expected");
        const QLocale c = QLocale::c();
        const QLocale de(QLocale::German, QLocale::Germany);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const std::optional<qint16> none;
        // The text is read in the given locale, rounded half to even and only then checked against
        // the qint16 range.
        QTest::newRow("half to even down") << "12.5" << c << std::optional<qint16>(12);
        QTest::newRow("half to even up") << "13.5" << c << std::optional<qint16>(14);
        QTest::newRow("negative") << "-5" << c << std::optional<qint16>(-5);
        QTest::newRow("plus sign") << "+5" << c << std::optional<qint16>(5);
        QTest::newRow("surrounding blanks") << " 7 " << c << std::optional<qint16>(7);
        QTest::newRow("tab blanks") << "\t7\t" << c << std::optional<qint16>(7);
        QTest::newRow("exponent") << "1e3" << c << std::optional<qint16>(1000);
        QTest::newRow("top edge") << "32767" << c << std::optional<qint16>(32767);
        QTest::newRow("rounds to top") << "32767.4" << c << std::optional<qint16>(32767);
        // 32767.5 rounds to the even 32768, one past the top, so there is no value.
        QTest::newRow("rounds past top") << "32767.5" << c << none;
        QTest::newRow("bottom edge") << "-32768" << c << std::optional<qint16>(-32768);
        // -32768.5 rounds to the even -32768, which still fits.
        QTest::newRow("half to even at bottom") << "-32768.5" << c << std::optional<qint16>(-32768);
        QTest::newRow("rounds past bottom") << "-32769.5" << c << none;
        QTest::newRow("too large") << "40000" << c << none;
        QTest::newRow("trailing junk") << "12abc" << c << none;
        QTest::newRow("inner blank") << "1 2" << c << none;
        QTest::newRow("letters") << "abc" << c << none;
        QTest::newRow("empty") << "" << c << none;
        QTest::newRow("blanks only") << "   " << c << none;
        QTest::newRow("nan") << "nan" << c << none;
        QTest::newRow("infinity") << "inf" << c << none;
        QTest::newRow("comma in C") << "1,5" << c << none;
        QTest::newRow("de comma decimal") << "12,5" << de << std::optional<qint16>(12);
        QTest::newRow("de comma decimal up") << "2,7" << de << std::optional<qint16>(3);
        QTest::newRow("de point still decimal") << "13.5" << de << std::optional<qint16>(14);
        // Under the German locale a point still reads as a decimal point, so 1.000 is 1, not a
        // thousand.
        QTest::newRow("de group separator is a point") << "1.000" << de << std::optional<qint16>(1);
        QTest::newRow("de exponent") << "-1,5E2" << de << std::optional<qint16>(-150);
        // Under the US locale a comma is not taken as grouping, so 1,000 gives no value.
        QTest::newRow("us group separator") << "1,000" << us << none;
        QTest::newRow("us decimal") << "0.5" << us << std::optional<qint16>(0);
    }
    void toInt16() {
        QFETCH(QString, text);
        QFETCH(QLocale, locale);
        QFETCH(std::optional<qint16>, expected);
        QCOMPARE(shown(money::toInt16(text, locale)), shown(expected));
    }

    void toInt16UsesDefaultLocale() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Without a locale argument the default is used: the German default reads 3,5 as 3.5,
        // which rounds to the even 4.
        const auto value = money::toInt16(QStringLiteral("3,5"));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(shown(value), QStringLiteral("4"));
    }

    void leadingInt16_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint16>>("expected");
        // Takes the leading number as readAmount does, then rounds half to even: 12.5 gives 12,
        // 13.5 gives 14 and -7.5 gives -8.
        QTest::newRow("junk after") << "12.5%" << std::optional<qint16>(12);
        QTest::newRow("half up to even") << "13.5 min" << std::optional<qint16>(14);
        QTest::newRow("negative") << " -7.5x" << std::optional<qint16>(-8);
        // No leading number gives 0, as in readAmount; only a value outside qint16 gives no value.
        QTest::newRow("letters") << "abc" << std::optional<qint16>(0);
        QTest::newRow("empty") << "" << std::optional<qint16>(0);
        QTest::newRow("top edge") << "32767.49" << std::optional<qint16>(32767);
        QTest::newRow("too large") << "99999" << std::optional<qint16>();
        QTest::newRow("too small") << "-32769" << std::optional<qint16>();
        // 1e999 reads as infinity, which is outside the range.
        QTest::newRow("overflowing exponent") << "1e999" << std::optional<qint16>();
    }
    void leadingInt16() {
        QFETCH(QString, text);
        QFETCH(std::optional<qint16>, expected);
        QCOMPARE(shown(money::leadingInt16(text)), shown(expected));
    }
};

QTEST_APPLESS_MAIN(TestAmounts)
#include "tst_amounts.moc"
