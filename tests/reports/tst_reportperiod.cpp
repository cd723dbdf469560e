// The ranges an owner picks: weeks from Monday, months to their last day, a leap February, a
// range picked backwards.
#include "reports/ReportPeriod.h"

#include <QTest>

using reportperiod::Kind;
using reportperiod::Range;

// Registers Kind so it can be a QTest data column and come back through QFETCH.
Q_DECLARE_METATYPE(reportperiod::Kind)

class ReportPeriodTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the kind, today's date and the picked dates, then the expected from and to. A
    // picked date is an invalid QDate where that kind takes none.
    void rangesFromToday_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("picked");
        QTest::addColumn<QDate>("pickedTo");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // An invalid date, used for every picked date that a kind ignores.
        const QDate none;
        // 2026-12-13 is a Sunday; 2026-12-07 a Monday.
        QTest::newRow("a day") << Kind::Day << QDate(2026, 12, 13) << QDate(2026, 2, 1) << none
                               << QDate(2026, 2, 1) << QDate(2026, 2, 1);
        QTest::newRow("this week on a Sunday") << Kind::ThisWeek << QDate(2026, 12, 13) << none
                                               << none << QDate(2026, 12, 7) << QDate(2026, 12, 13);
        QTest::newRow("this week on a Monday") << Kind::ThisWeek << QDate(2026, 12, 7) << none
                                               << none << QDate(2026, 12, 7) << QDate(2026, 12, 13);
        // 1 January 2027 is a Friday, so its week runs from Monday 28 December 2026 to Sunday 3
        // January 2027.
        QTest::newRow("a week across the year's end")
            << Kind::ThisWeek << QDate(2027, 1, 1) << none << none << QDate(2026, 12, 28)
            << QDate(2027, 1, 3);
        QTest::newRow("this month") << Kind::ThisMonth << QDate(2026, 12, 13) << none << none
                                    << QDate(2026, 12, 1) << QDate(2026, 12, 31);
        // On 31 January, last month goes back into the previous year.
        QTest::newRow("last month in January") << Kind::LastMonth << QDate(2027, 1, 31) << none
                                               << none << QDate(2026, 12, 1) << QDate(2026, 12, 31);
        // 2028 is a leap year, so February ends on the 29th.
        QTest::newRow("a leap February") << Kind::LastMonth << QDate(2028, 3, 31) << none << none
                                         << QDate(2028, 2, 1) << QDate(2028, 2, 29);
        // A year range comes from the picked date's year, 2025, not from today's year, 2026.
        QTest::newRow("a year") << Kind::Year << QDate(2026, 12, 13) << QDate(2025, 6, 15) << none
                                << QDate(2025, 1, 1) << QDate(2025, 12, 31);
        // A custom range picked with its later date first must come back in order, 27 February to
        // 2 March.
        QTest::newRow("a range picked backwards")
            << Kind::Custom << QDate(2026, 12, 13) << QDate(2026, 3, 2) << QDate(2026, 2, 27)
            << QDate(2026, 2, 27) << QDate(2026, 3, 2);
    }
    void rangesFromToday() {
        QFETCH(Kind, kind);
        QFETCH(QDate, today);
        QFETCH(QDate, picked);
        QFETCH(QDate, pickedTo);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // from and to are compared together as one Range.
        QCOMPARE(reportperiod::rangeOf(kind, today, picked, pickedTo), (Range{from, to}));
    }

    void describedForTheOwner_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("text");
        // One day is written once in full. Within a month, the month and year are written once.
        // Across months, only the year is shared. Across years, both ends are written in full,
        // joined by an en dash.
        QTest::newRow("a day") << QDate(2026, 2, 1) << QDate(2026, 2, 1) << "1 February 2026";
        QTest::newRow("in a month")
            << QDate(2026, 2, 1) << QDate(2026, 2, 28) << "1–28 February 2026";
        QTest::newRow("across months")
            << QDate(2026, 1, 30) << QDate(2026, 2, 2) << "30 January – 2 February 2026";
        QTest::newRow("across years")
            << QDate(2025, 12, 28) << QDate(2026, 1, 3) << "28 December 2025 – 3 January 2026";
    }
    void describedForTheOwner() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, text);
        QCOMPARE(reportperiod::describe({from, to}), text);
    }
};

QTEST_GUILESS_MAIN(ReportPeriodTest)
#include "tst_reportperiod.moc"
