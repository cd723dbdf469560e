#pragma once

#include "store/DayTotals.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>

class Database;

// The figures of a range of days, read on the indexed days that bills and day totals keep
// (BillDay, StatusDay). Rows whose date text is no date of the system's form are in no range.
namespace rangetotals {

// The day totals of every day from `from` to `to`, both included, added up, as the day's report
// shows one day: they keep what each day took when its bills were saved.
DayTotalsRecord sum(Database& db, const QDate& from, const QDate& to);

// Each day of the range that has totals, oldest first; StatusDate holds the day as yyyy-MM-dd.
QList<DayTotalsRecord> byDay(Database& db, const QDate& from, const QDate& to);

// The bills of the range as they stand now (edited as edited, deleted ones left out), per value
// of one of their fields.
enum class Field { Cashier, ComputerNo, Package };
struct Share {
    QString value;
    qint64 bills = 0;
    double subTotal = 0;
};
// Largest sub total first; values that compare alike (letter case) are one.
QList<Share> byField(Database& db, Field field, const QDate& from, const QDate& to);

// The bills of the range by the hour of the day they were saved in: how busy the café is.
struct HourShares {
    std::array<qint64, 24> bills{};
    std::array<double, 24> subTotal{};
    // Bills whose time text is no time of day.
    qint64 unread = 0;
};
HourShares byHour(Database& db, const QDate& from, const QDate& to);

} // namespace rangetotals
