/*
 * Fills a RangeReport for the days from `from` to `to` with one rangetotals query per part: the
 * sum, the days, the cashier, computer and package shares, and the hours.
 */
#include "reports/RangeReport.h"

RangeReport readRangeReport(Database& db, const QDate& from, const QDate& to) {
    RangeReport report;
    report.from = from;
    report.to = to;
    report.totals = rangetotals::sum(db, from, to);
    report.days = rangetotals::byDay(db, from, to);
    report.cashiers = rangetotals::byField(db, rangetotals::Field::Cashier, from, to);
    report.computers = rangetotals::byField(db, rangetotals::Field::ComputerNo, from, to);
    report.packages = rangetotals::byField(db, rangetotals::Field::Package, from, to);
    report.hours = rangetotals::byHour(db, from, to);
    return report;
}
