/*
 * Checks the timetext helpers against fixed cases and against every locale Qt knows. The helpers
 * covered are the time-of-day format a locale yields, the text written with it, the parser that
 * reads such text back (and looser forms too), TimeOfDayReader, which must agree with the parser,
 * and the short-date writer and reader. initTestCase makes C the default locale, and each test
 * that changes the default puts C back before it compares, so a failing compare cannot leave
 * another default behind. Optional results go through orInvalid, so "no value" and an invalid
 * QTime compare as one.
 */
#include "billing/TimeText.h"

#include <QTest>

namespace {

const QLocale kC = QLocale::c();
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kDe(QLocale::German, QLocale::Germany);

// Gives a default-constructed QTime, which is invalid, for an empty optional, so data rows can
// write "not a time" as QTime() and one QCOMPARE covers both outcomes.
QTime orInvalid(const std::optional<QTime>& time) {
    return time.value_or(QTime());
}

// True when the format still has a time-zone letter, or the brackets that held one, outside
// quoted text.
bool hasZoneLeft(const QString& format) {
    // Each single quote flips the state, so a literal quote written as two quotes flips twice and
    // leaves it unchanged; letters and brackets inside quotes are plain text, not format.
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && QStringLiteral("t()[]").contains(c))
            return true;
    }
    return false;
}

} // namespace

class TestTimeText : public QObject {
    Q_OBJECT

private slots:
    // Tests that pass no locale depend on C being the default; the two tests that change the
    // default restore it themselves.
    void initTestCase() { QLocale::setDefault(kC); }

    void timeOfDayFormat_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        // C and de_DE use a 24-hour clock with seconds; en_US gives a 12-hour hour with no leading
        // zero and the AM/PM marker.
        QTest::newRow("C") << kC << "HH:mm:ss";
        QTest::newRow("en_US") << kUs << "h:mm:ss AP";
        QTest::newRow("de_DE") << kDe << "HH:mm:ss";
    }
    void timeOfDayFormat() {
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        QCOMPARE(timetext::timeOfDayFormat(locale), expected);
    }

    void timeOfDayFormatUsesDefaultLocale() {
        QLocale::setDefault(kUs);
        const QString format = timetext::timeOfDayFormat();
        // Restored before QCOMPARE, because a failing compare returns from the function at once
        // and would leave en_US as the default for every later test.
        QLocale::setDefault(kC);
        QCOMPARE(format, QStringLiteral("h:mm:ss AP"));
    }

    // Every locale: the zone part goes without leaving brackets, commas or odd blanks, seconds
    // stay, and every text it makes reads back, except where the digits lie outside the BMP
    // (Qt reads none of those).
    void everyLocaleRoundTrips() {
        // Midnight, just before and at noon, early afternoon and the day's last second are where
        // 12-hour texts change their hour or marker.
        const QList<QTime> times = {QTime(0, 0, 0),  QTime(0, 30, 5), QTime(11, 59, 59),
                                    QTime(12, 0, 0), QTime(13, 7, 8), QTime(23, 59, 59)};
        QStringList faults;
        int checked = 0;
        const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                      QLocale::AnyTerritory);
        for (const QLocale& locale : locales) {
            const QString format = timetext::timeOfDayFormat(locale);
            // A format fails if it keeps a zone letter or bracket, begins or ends with a blank,
            // holds two blanks in a row, ends on a comma left behind by the zone, or has no
            // seconds field.
            if (hasZoneLeft(format) || format != format.trimmed() || format.contains(u"  ") ||
                format.endsWith(u',') || !format.contains(u's'))
                faults << locale.name() + QStringLiteral(": format ") + format;
            // A zero digit longer than one UTF-16 unit means digits outside the BMP; the format of
            // such a locale is still checked above, but its texts are not read back.
            if (locale.zeroDigit().size() > 1)
                continue;
            for (const QTime& time : times) {
                const QString text = timetext::timeOfDayText(time, locale);
                ++checked;
                const QTime back = orInvalid(timetext::parseTimeOfDay(text, locale));
                if (back != time)
                    faults << locale.name() + QStringLiteral(": ") + text + QStringLiteral(" -> ") +
                                  back.toString();
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        // Keeps the skips from emptying the test: more than nine tenths of all locale and time
        // pairs must have been read back, e.g. with 6 times and 500 locales, 6 * 500 * 9 / 10 =
        // 2700, so checked must exceed 2700.
        QVERIFY(checked > times.size() * locales.size() * 9 / 10);
    }

    void timeOfDayText_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("C afternoon") << kC << QTime(14, 5, 9) << "14:05:09";
        QTest::newRow("C midnight") << kC << QTime(0, 0, 0) << "00:00:00";
        QTest::newRow("en_US afternoon") << kUs << QTime(14, 5, 9) << "2:05:09 PM";
        QTest::newRow("en_US morning") << kUs << QTime(9, 0, 30) << "9:00:30 AM";
        // On the 12-hour clock hour 0 is written 12 AM and hour 12 is 12 PM.
        QTest::newRow("en_US midnight") << kUs << QTime(0, 0, 0) << "12:00:00 AM";
        QTest::newRow("en_US noon") << kUs << QTime(12, 0, 0) << "12:00:00 PM";
        QTest::newRow("de_DE morning") << kDe << QTime(9, 5, 0) << "09:05:00";
        QTest::newRow("de_DE evening") << kDe << QTime(23, 59, 59) << "23:59:59";
    }
    void timeOfDayText() {
        QFETCH(QLocale, locale);
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        QCOMPARE(timetext::timeOfDayText(time, locale), expected);
    }

    void roundTrip_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QTime>("time");
        // Seconds 1, 7 and 59 show that seconds survive the round trip; 12:30 and 13:00 sit on
        // both sides of the noon switch.
        const QList<QTime> times = {QTime(0, 0, 0),    QTime(0, 0, 1),   QTime(9, 5, 7),
                                    QTime(11, 59, 59), QTime(12, 0, 0),  QTime(12, 30, 0),
                                    QTime(13, 0, 0),   QTime(23, 59, 59)};
        // ee_GH writes its shorter am text first, as_IN its shorter pm text.
        for (const QLocale& locale :
             {kC, kUs, kDe, QLocale(QStringLiteral("ee_GH")), QLocale(QStringLiteral("as_IN"))})
            for (const QTime& time : times)
                QTest::addRow("%s %s", qPrintable(locale.name()), qPrintable(time.toString()))
                    << locale << time;
    }
    void roundTrip() {
        QFETCH(QLocale, locale);
        QFETCH(QTime, time);
        // Text written in a locale must read back in that same locale as exactly the time it was
        // written from.
        QCOMPARE(orInvalid(timetext::parseTimeOfDay(timetext::timeOfDayText(time, locale), locale)),
                 time);
    }

    void parseTimeOfDay_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("expected"); // invalid: not a time of day
        const QTime none;
        QTest::newRow("us PM") << kUs << "2:05:09 PM" << QTime(14, 5, 9);
        QTest::newRow("us pm") << kUs << "2:05:09 pm" << QTime(14, 5, 9);
        QTest::newRow("us mixed case") << kUs << "2:05:09 pM" << QTime(14, 5, 9);
        QTest::newRow("us no blank") << kUs << "2:05:09PM" << QTime(14, 5, 9);
        // Seconds may be left out and then read as zero.
        QTest::newRow("us no seconds") << kUs << "2:05 pm" << QTime(14, 5);
        QTest::newRow("us no seconds, no blank") << kUs << "2:05am" << QTime(2, 5);
        QTest::newRow("us midnight") << kUs << "12:00:00 AM" << QTime(0, 0);
        QTest::newRow("us noon") << kUs << "12:00:00 pm" << QTime(12, 0);
        // 12 with am is hour 0, so 12:30 am is 00:30.
        QTest::newRow("us half past midnight") << kUs << "12:30 am" << QTime(0, 30);
        // A narrow no-break or no-break space between time and marker reads like a plain space.
        QTest::newRow("us narrow no-break space")
            << kUs << QString::fromUtf8("2:05:09\u202fPM") << QTime(14, 5, 9);
        QTest::newRow("us no-break space")
            << kUs << QString::fromUtf8("2:05:09\u00a0pm") << QTime(14, 5, 9);
        // The blank inside the marker itself may also be a no-break space, or a plain one in
        // capitals as in the next row.
        QTest::newRow("es_US no-break space inside p. m.")
            << QLocale(QLocale::Spanish, QLocale::UnitedStates)
            << QString::fromUtf8("1:07:08 p.\u00a0m.") << QTime(13, 7, 8);
        QTest::newRow("es_US plain space inside p. m.")
            << QLocale(QLocale::Spanish, QLocale::UnitedStates) << "1:07 P. M." << QTime(13, 7);
        QTest::newRow("ee_GH am first, typed in lower case")
            << QLocale(QStringLiteral("ee_GH")) << QString::fromUtf8("ŋdi ga 9:05:07")
            << QTime(9, 5, 7);
        QTest::newRow("ee_GH pm first, no seconds")
            << QLocale(QStringLiteral("ee_GH")) << QString::fromUtf8("ɣetrɔ ga 9:05")
            << QTime(21, 5);
        // A locale whose own form is 12-hour still reads 24-hour text with no marker.
        QTest::newRow("us 24-hour") << kUs << "14:05:09" << QTime(14, 5, 9);
        QTest::newRow("us 24-hour short") << kUs << "9:05" << QTime(9, 5);
        QTest::newRow("C long") << kC << "14:05:09" << QTime(14, 5, 9);
        QTest::newRow("C one-digit hour") << kC << "9:05:00" << QTime(9, 5);
        QTest::newRow("C short") << kC << "09:05" << QTime(9, 5);
        // Dots are accepted as separators in C.
        QTest::newRow("C dotted") << kC << "14.05.09" << QTime(14, 5, 9);
        // C has a 24-hour form of its own, yet reads am/pm in either case.
        QTest::newRow("C pm") << kC << "2:05:09 pm" << QTime(14, 5, 9);
        QTest::newRow("C PM") << kC << "2:05:09 PM" << QTime(14, 5, 9);
        QTest::newRow("C blanks around") << kC << " \t10:00:59  " << QTime(10, 0, 59);
        QTest::newRow("de long") << kDe << "23:59:59" << QTime(23, 59, 59);
        QTest::newRow("de short") << kDe << "07:30" << QTime(7, 30);
        // de_DE likewise reads a 12-hour text with PM.
        QTest::newRow("de AM/PM") << kDe << "2:05 PM" << QTime(14, 5);
        QTest::newRow("empty") << kC << "" << none;
        QTest::newRow("blanks") << kUs << "   " << none;
        QTest::newRow("hour 25") << kC << "25:00" << none;
        // 24:00:00 is refused; hours run from 0 to 23.
        QTest::newRow("hour 24") << kDe << "24:00:00" << none;
        QTest::newRow("minute 61") << kC << "10:61" << none;
        QTest::newRow("second 61") << kUs << "10:00:61" << none;
        QTest::newRow("letters") << kUs << "abc" << none;
        // With a marker the hour must be 1 to 12, so 13 PM is refused.
        QTest::newRow("13 PM") << kUs << "13:00 PM" << none;
        // The whole text must be read; anything left after the time makes it unreadable.
        QTest::newRow("trailing junk") << kC << "10:00:00 x" << none;
        // An hour alone, with no minutes, is not a time.
        QTest::newRow("bare number") << kC << "10" << none;
    }
    void parseTimeOfDay() {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(QTime, expected);
        QCOMPARE(orInvalid(timetext::parseTimeOfDay(text, locale)), expected);
    }

    // The quick reader gives what parsing gives, for every kind of text parsing meets.
    void readerReadsAsParseDoes_data() { parseTimeOfDay_data(); }
    // Takes its rows from parseTimeOfDay_data, called through readerReadsAsParseDoes_data, so each
    // parse case is also a reader case with the same expected time.
    void readerReadsAsParseDoes() {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(QTime, expected);
        QCOMPARE(orInvalid(timetext::TimeOfDayReader(locale).read(text)), expected);
    }

    // Every locale's own texts, at every hour of the day, read by the reader as by parsing:
    // recognising a text by writing its time must never give another time than parsing it.
    void readerAgreesWithParseInEveryLocale() {
        QStringList faults;
        for (const QLocale& locale : QLocale::matchingLocales(
                 QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            // One reader per locale, reused for all 24 texts of that locale.
            const timetext::TimeOfDayReader reader(locale);
            for (int hour = 0; hour < 24; ++hour) {
                const QString text =
                    timetext::timeOfDayText(QTime(hour, hour * 7 % 60, hour * 13 % 60), locale);
                const QTime parsed = orInvalid(timetext::parseTimeOfDay(text, locale));
                const QTime read = orInvalid(reader.read(text));
                // Compares the reader with the parser, not with the written time, so a text the
                // parser cannot read must also be unreadable to the reader; both come out as
                // invalid QTime and compare equal.
                if (read != parsed)
                    faults << locale.name() + QStringLiteral(": ") + text + QStringLiteral(" -> ") +
                                  read.toString() + QStringLiteral(", parsed ") + parsed.toString();
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    void parseUsesDefaultLocale() {
        QLocale::setDefault(kUs);
        const auto time = timetext::parseTimeOfDay(QStringLiteral("9:15:00 PM"));
        // Restored before the compare for the same reason as in timeOfDayFormatUsesDefaultLocale.
        QLocale::setDefault(kC);
        QCOMPARE(orInvalid(time), QTime(21, 15));
    }

    void shortDateText_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        // The same day, 5 March 2024, in each locale's short form: words in C, month first in
        // en_US, and two-digit day, month and year in de_DE.
        QTest::newRow("C") << kC << "5 Mar 2024";
        QTest::newRow("en_US") << kUs << "3/5/24";
        QTest::newRow("de_DE") << kDe << "05.03.24";
    }
    void shortDateText() {
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        QCOMPARE(timetext::shortDateText(QDate(2024, 3, 5), locale), expected);
    }

    void parseShortDate_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("C") << kC << "5 Mar 2024" << QDate(2024, 3, 5);
        QTest::newRow("en_US, two-digit year") << kUs << "3/5/24" << QDate(2024, 3, 5);
        // Two-digit years read into 2000 to 2099 in these rows: 00 gives 2000 and 99 gives 2099.
        QTest::newRow("en_US, year 2000") << kUs << "1/1/00" << QDate(2000, 1, 1);
        QTest::newRow("de_DE") << kDe << "31.12.99" << QDate(2099, 12, 31);
        QTest::newRow("blanks around") << kUs << " 3/5/24 " << QDate(2024, 3, 5);
        // Only the given locale's own form is read; a German-style date is refused in en_US.
        QTest::newRow("another locale's form") << kUs << "05.03.24" << QDate();
        // A date that does not exist is refused rather than moved into March.
        QTest::newRow("no such day") << kUs << "2/30/24" << QDate();
        QTest::newRow("empty") << kUs << "" << QDate();
        QTest::newRow("words") << kC << "yesterday" << QDate();
    }
    void parseShortDate() {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        QCOMPARE(timetext::parseShortDate(text, locale).value_or(QDate()), expected);
    }

    // Whatever the system's form, the day the till wrote reads back as that day.
    void everyLocalesShortDateReadsBack() {
        // The first and last days of the two-digit year range, and a leap day.
        const QList<QDate> days = {QDate(2000, 1, 1), QDate(2024, 2, 29), QDate(2026, 12, 13),
                                   QDate(2099, 12, 31)};
        QStringList faults;
        int checked = 0;
        for (const QLocale& locale : QLocale::matchingLocales(
                 QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            if (locale.zeroDigit().size() > 1)
                continue;
            for (const QDate& day : days) {
                const QString text = timetext::shortDateText(day, locale);
                ++checked;
                const QDate back = timetext::parseShortDate(text, locale).value_or(QDate());
                if (back != day)
                    faults << locale.name() + QStringLiteral(": ") + text + QStringLiteral(" -> ") +
                                  back.toString(Qt::ISODate);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        // Keeps the skip of non-BMP locales from leaving almost nothing checked.
        QVERIFY(checked > 1000);
    }
};

QTEST_APPLESS_MAIN(TestTimeText)
#include "tst_timetext.moc"
