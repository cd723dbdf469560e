/*
 * Measures a usage from its start and end times of day, in whole minutes and as zero-padded hours
 * and minutes.
 */
#include "billing/UsageTime.h"

#include "billing/TimeText.h"

namespace {

constexpr int kMinutesPerDay = 24 * 60;

int wholeMinutes(const QTime& time) {
    return time.hour() * 60 + time.minute();
}

} // namespace

std::optional<UsageTime> CalcUsageTime(const QString& start, const QString& end,
                                       const QLocale& locale) {
    const auto from = timetext::parseTimeOfDay(start, locale);
    const auto to = timetext::parseTimeOfDay(end, locale);
    if (!from || !to)
        return std::nullopt;

    int minutes = wholeMinutes(*to) - wholeMinutes(*from);
    // An end before the start crossed midnight: 23:50 to 00:20 gives -1410, and adding 1440 gives
    // 30, shown "00:30".
    if (minutes < 0)
        minutes += kMinutesPerDay;
    const QString text = QStringLiteral("%1:%2")
                             .arg(minutes / 60, 2, 10, QChar(u'0'))
                             .arg(minutes % 60, 2, 10, QChar(u'0'));
    return UsageTime{text, minutes};
}
