#pragma once

#include <QDate>
#include <QString>

// The ranges an owner picks a report by, worked out from today.
namespace reportperiod {

enum class Kind { Day, ThisWeek, ThisMonth, LastMonth, Year, Custom };

struct Range {
    QDate from;
    QDate to;

    bool operator==(const Range&) const = default;
};

// Day and Year take their day or year from `picked`; Custom takes `picked` to `pickedTo`, in
// whichever order they were picked. Weeks start on Monday.
Range rangeOf(Kind kind, const QDate& today, const QDate& picked = {}, const QDate& pickedTo = {});

// "1 February 2026", "1–28 February 2026", "30 January – 2 February 2026" and so on.
QString describe(const Range& range);

} // namespace reportperiod
