#pragma once

#include <QLocale>
#include <QString>
#include <optional>

struct UsageTime {
    QString text; // "HH:MM"
    int minutes = 0;
};

// Whole minutes from start to end (times of day read with timetext::parseTimeOfDay, seconds
// dropped); an end before the start means the session ran past midnight. nullopt when either
// text is not a time of day.
std::optional<UsageTime> CalcUsageTime(const QString& start, const QString& end,
                                       const QLocale& locale = QLocale());
