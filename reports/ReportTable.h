#pragma once

#include "reports/RangeReport.h"

#include <QList>
#include <QString>
#include <QStringList>

// One cell of an exported table: a number, written as it stands ("." as decimal point, no
// separators), or a text.
struct ReportCell {
    QString text;
    bool number = false;
};

// A table as both the CSV and the PDF export write it.
struct ReportTable {
    QString title;
    QStringList header;
    QList<QList<ReportCell>> rows;
};

namespace reporttables {

ReportCell text(const QString& value);
// In the store's shortest form, as the till shows amounts.
ReportCell amount(double value);
ReportCell count(qint64 value);

// One of the eight figures of a day's report: its caption there, a short name for a column, and
// the figure; every one but the customers is an amount of money.
struct Figure {
    QString caption;
    QString name;
    ReportCell value;
    bool money = true;
};
QList<Figure> figures(const DayTotalsRecord& totals);

enum class Breakdown { Totals, Days, Cashiers, Computers, Packages, Hours };
// Every breakdown, in the order a report shows them.
QList<Breakdown> breakdowns();

// The totals are one row, From and To then the eight figures; the days have the same figures
// per day; cashiers, computers and packages their bills and sub total, as the report ranks them;
// the hours every hour of the day, then the bills whose time could not be read, if any.
ReportTable table(const RangeReport& report, Breakdown breakdown);

} // namespace reporttables
