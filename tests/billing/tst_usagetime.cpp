/*
 * Checks CalcUsageTime, which reads a start and an end time of day and gives the span both as
 * "hh:mm" text and as whole minutes, or no value when either time cannot be read. The rows show
 * that seconds are cut off before the subtraction, that an end before the start runs past
 * midnight, and that 12-hour and 24-hour texts can be mixed in one call. initTestCase makes C the
 * default locale before any row runs.
 */
#include "billing/UsageTime.h"

#include <QTest>

class TestUsageTime : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void calcUsageTime_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes");
        // 23:50 to 00:10 runs past midnight: 10 minutes before it and 10 after, 20 in all.
        QTest::newRow("past midnight") << "23:50"
                                       << "00:10"
                                       << "00:20" << 20;
        QTest::newRow("same minute") << "10:15:00"
                                     << "10:15:59"
                                     << "00:00" << 0;
        // Equal times give 0, not a whole day.
        QTest::newRow("identical") << "08:00"
                                   << "08:00"
                                   << "00:00" << 0;
        // One second apart, yet one minute: each time is cut to its minute first, 10:00 and 10:01,
        // so nothing is rounded.
        QTest::newRow("seconds dropped, not rounded") << "10:00:59"
                                                      << "10:01:00"
                                                      << "00:01" << 1;
        QTest::newRow("over an hour") << "10:00"
                                      << "11:05"
                                      << "01:05" << 65;
        // An end one minute before the start wraps round: 09:59 - 10:00 + 1440 = 1439 minutes.
        QTest::newRow("one minute back is a day less one") << "10:00"
                                                           << "09:59"
                                                           << "23:59" << 1439;
        // The longest span without wrapping; the 59 seconds are dropped, so 1439, not 1440.
        QTest::newRow("whole day span") << "00:00:00"
                                        << "23:59:59"
                                        << "23:59" << 1439;
        // 9:30 PM reads as 21:30, and 21:30 to 22:45 is 75 minutes.
        QTest::newRow("mixed forms") << "9:30 PM"
                                     << "22:45:10"
                                     << "01:15" << 75;
        QTest::newRow("am/pm across midnight") << "11:50:00 pm"
                                               << "12:10:00 AM"
                                               << "00:20" << 20;
        QTest::newRow("noon") << "11:45 AM"
                              << "12:15 PM"
                              << "00:30" << 30;
    }
    void calcUsageTime() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, text);
        QFETCH(int, minutes);
        const auto usage = CalcUsageTime(start, end);
        QVERIFY(usage.has_value());
        QCOMPARE(usage->text, text);
        QCOMPARE(usage->minutes, minutes);
    }

    void unreadable_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("bad start") << "abc"
                                   << "10:00";
        // Hour 25 makes the end unreadable, so there is no value at all.
        QTest::newRow("bad end") << "10:00"
                                 << "25:00";
        QTest::newRow("empty start") << ""
                                     << "10:00";
        QTest::newRow("empty end") << "10:00"
                                   << "";
    }
    void unreadable() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QVERIFY(!CalcUsageTime(start, end).has_value());
    }

    // Read in en_US with a narrow no-break space before PM: 23:58 to 01:03 crosses midnight, 2
    // minutes plus 63, 65 in all.
    void localeForms() {
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const auto usage =
            CalcUsageTime(QString::fromUtf8("11:58:30\u202fPM"), QStringLiteral("1:03:00 AM"), us);
        QVERIFY(usage.has_value());
        QCOMPARE(usage->text, QStringLiteral("01:05"));
        QCOMPARE(usage->minutes, 65);
    }
};

QTEST_APPLESS_MAIN(TestUsageTime)
#include "tst_usagetime.moc"
