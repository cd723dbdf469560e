/*
 * Turns a chosen kind of period into a from–to range of dates, and writes a range as English text
 * that names a shared month or year only once.
 */
#include "reports/ReportPeriod.h"

#include <QLocale>
#include <utility>

namespace reportperiod {

Range rangeOf(Kind kind, const QDate& today, const QDate& picked, const QDate& pickedTo) {
    switch (kind) {
    case Kind::Day:
        return {picked, picked};
    case Kind::ThisWeek: {
        // dayOfWeek runs from 1 on Monday to 7 on Sunday: on a Thursday it steps back 3 days.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return {monday, monday.addDays(6)};
    }
    case Kind::ThisMonth: {
        const QDate first(today.year(), today.month(), 1);
        // The day before the next month's first: a leap February ends on its 29th.
        return {first, first.addMonths(1).addDays(-1)};
    }
    case Kind::LastMonth: {
        // From January this steps back into December of the year before.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return {first, first.addMonths(1).addDays(-1)};
    }
    case Kind::Year:
        return {QDate(picked.year(), 1, 1), QDate(picked.year(), 12, 31)};
    case Kind::Custom:
        // Picked in either order, the earlier date comes first.
        if (pickedTo < picked)
            return {pickedTo, picked};
        return {picked, pickedTo};
    }
    return {today, today};
}

QString describe(const Range& range) {
    const QLocale english(QLocale::English);
    if (range.from == range.to)
        return english.toString(range.from, QStringLiteral("d MMMM yyyy"));
    if (range.from.year() != range.to.year())
        return english.toString(range.from, QStringLiteral("d MMMM yyyy")) + QStringLiteral(" – ") +
               english.toString(range.to, QStringLiteral("d MMMM yyyy"));
    if (range.from.month() != range.to.month())
        return english.toString(range.from, QStringLiteral("d MMMM")) + QStringLiteral(" – ") +
               english.toString(range.to, QStringLiteral("d MMMM yyyy"));
    return english.toString(range.from, QStringLiteral("d")) + QStringLiteral("–") +
           english.toString(range.to, QStringLiteral("d MMMM yyyy"));
}

} // namespace reportperiod
