#pragma once

#include "reports/RangeReport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A report's figures as tables, the one form the window, the CSV and the PDF show them in. A
// cell is text (QString), a count (qint64) or an amount (double).
struct ReportTable {
    QString title;
    QStringList headers;
    QList<QVariantList> rows;
};

namespace reporttables {
// The eight figures of the day report, added up over the range: one row per figure.
ReportTable totals(const RangeReport& report);
ReportTable byDay(const RangeReport& report);
ReportTable byCashier(const RangeReport& report);
ReportTable byComputer(const RangeReport& report);
ReportTable byPackage(const RangeReport& report);
// All 24 hours, quiet ones included, so the table reads as the café's day.
ReportTable byHour(const RangeReport& report);
// The five breakdowns, in the order above.
QList<ReportTable> breakdowns(const RangeReport& report);

// A cell as shown to the owner: amounts with the till's formatting, counts as whole numbers.
QString displayText(const QVariant& cell);
} // namespace reporttables
