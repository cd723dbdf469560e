#pragma once

#include "store/RangeTotals.h"

#include <QDate>
#include <QList>

class Database;

// Everything a report over a range of days shows: its totals, and the breakdowns by day,
// cashier, computer, package and hour of the day.
struct RangeReport {
    QDate from;
    QDate to;
    DayTotalsRecord totals;
    QList<DayTotalsRecord> days;
    QList<rangetotals::Share> cashiers;
    QList<rangetotals::Share> computers;
    QList<rangetotals::Share> packages;
    rangetotals::HourShares hours;
};

// Reads the whole report; throws StoreError when the shop cannot be read.
RangeReport readRangeReport(Database& db, const QDate& from, const QDate& to);
