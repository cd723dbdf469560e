/*
 * Builds a RangeReport's figures as ReportTables whose cells are QVariants, leaving the formatting
 * to displayText at show time. The totals table has one figure per row; byDay and byHour have one
 * row per day or hour. The cashier, computer and package tables share one builder, which adds each
 * item's share of the summed sub total. breakdowns gathers the five breakdown tables in a fixed
 * order.
 */
#include "reports/ReportTables.h"

#include "billing/Amounts.h"

namespace {

// Sums every sub total first, so that each row's percent is taken of the whole list.
ReportTable shares(const QString& title, const QString& what,
                   const QList<rangetotals::Share>& shares) {
    double all = 0;
    for (const rangetotals::Share& share : shares)
        all += share.subTotal;
    ReportTable table{
        title,
        {what, QStringLiteral("Bills"), QStringLiteral("Sub Total"), QStringLiteral("Share %")},
        {}};
    for (const rangetotals::Share& share : shares) {
        // The percent goes through money::roundAmount(…, 1); for example, 25 out of 75 is 33.33…
        // before rounding. A zero sum gives 0 on every row instead of dividing by zero.
        const double percent = all != 0 ? money::roundAmount(100 * share.subTotal / all, 1) : 0;
        table.rows.append({share.value, share.bills, share.subTotal, percent});
    }
    return table;
}

} // namespace

namespace reporttables {

// Each row pairs a caption with the raw field, so the value keeps its own type in the QVariant and
// displayText picks its format.
ReportTable totals(const RangeReport& report) {
    const DayTotalsRecord& t = report.totals;
    return {QStringLiteral("Totals"),
            {QStringLiteral("Figure"), QStringLiteral("Value")},
            {{QStringLiteral("Customers"), t.Customers},
             {QStringLiteral("Package Net Charge"), t.PackageNetCharge},
             {QStringLiteral("Package Discount"), t.PackageDiscount},
             {QStringLiteral("Package Total"), t.PackageTotal},
             {QStringLiteral("Other Purchases"), t.OtherPurchases},
             {QStringLiteral("Net Total"), t.NetTotal},
             {QStringLiteral("Discount"), t.Discount},
             {QStringLiteral("Sub Total"), t.SubTotal}}};
}

// Shows only five of the eight figures; package net charge, package discount and net total are
// left out.
ReportTable byDay(const RangeReport& report) {
    ReportTable table{QStringLiteral("By Day"),
                      {QStringLiteral("Day"), QStringLiteral("Customers"),
                       QStringLiteral("Package Total"), QStringLiteral("Other Purchases"),
                       QStringLiteral("Discount"), QStringLiteral("Sub Total")},
                      {}};
    for (const DayTotalsRecord& day : report.days)
        table.rows.append({day.StatusDate, day.Customers, day.PackageTotal, day.OtherPurchases,
                           day.Discount, day.SubTotal});
    return table;
}

ReportTable byCashier(const RangeReport& report) {
    return shares(QStringLiteral("By Cashier"), QStringLiteral("Cashier"), report.cashiers);
}

ReportTable byComputer(const RangeReport& report) {
    return shares(QStringLiteral("By Computer"), QStringLiteral("Computer"), report.computers);
}

ReportTable byPackage(const RangeReport& report) {
    return shares(QStringLiteral("By Package"), QStringLiteral("Package"), report.packages);
}

ReportTable byHour(const RangeReport& report) {
    ReportTable table{
        QStringLiteral("By Hour"),
        {QStringLiteral("Hour"), QStringLiteral("Bills"), QStringLiteral("Sub Total")},
        {}};
    // All 24 hours are listed, with zero-padded ends joined by an en dash: hour 7 gives
    // "07:00–08:00".
    for (int hour = 0; hour < 24; ++hour)
        table.rows.append({QStringLiteral("%1:00–%2:00")
                               .arg(hour, 2, 10, QLatin1Char('0'))
                               .arg(hour + 1, 2, 10, QLatin1Char('0')),
                           report.hours.bills[hour], report.hours.subTotal[hour]});
    return table;
}

// The totals table is not part of this list.
QList<ReportTable> breakdowns(const RangeReport& report) {
    return {byDay(report), byCashier(report), byComputer(report), byPackage(report),
            byHour(report)};
}

// Picks the format by the variant's stored type, not by its column: a double is formatted as
// money, a qint64 as a plain integer, and anything else, such as a day's text, through toString.
QString displayText(const QVariant& cell) {
    switch (cell.typeId()) {
    case QMetaType::Double:
        return money::formatAmount(cell.toDouble());
    case QMetaType::LongLong:
        return QString::number(cell.toLongLong());
    default:
        return cell.toString();
    }
}

} // namespace reporttables
