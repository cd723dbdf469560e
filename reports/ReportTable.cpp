/*
 * Turns a RangeReport into ReportTables of typed cells, one table per Breakdown, for the report
 * window's views and its exports. Each cell is made by text, amount or count, which fix its shown
 * text and whether it counts as a number. figures lists the eight day figures with their captions
 * and column names, and the Totals and Days tables take both their headers and their cells from
 * it, so columns and values stay aligned. The cashier, computer and package tables share one
 * three-column layout. The hour table always has 24 rows, plus a row for unread times when there
 * are any.
 */
#include "reports/ReportTable.h"

#include "billing/Amounts.h"

namespace reporttables {

namespace {

// One row per share, in the list's order, so the report's ranking carries into the table; an empty
// list gives no rows under the header.
QList<QList<ReportCell>> shareRows(const QList<rangetotals::Share>& shares) {
    QList<QList<ReportCell>> rows;
    for (const rangetotals::Share& share : shares)
        rows.append({text(share.value), count(share.bills), amount(share.subTotal)});
    return rows;
}

ReportTable shareTable(const QString& title, const QString& name,
                       const QList<rangetotals::Share>& shares) {
    return {title, {name, QStringLiteral("Bills"), QStringLiteral("Sub Total")}, shareRows(shares)};
}

// Calls figures on a default-built record only to read its names, which keeps the header in the
// same order as figureCells' cells; the values are dropped.
QStringList figureNames() {
    QStringList names;
    for (const Figure& figure : figures({}))
        names << figure.name;
    return names;
}

// Same order as figureNames, so each value lands under its own column.
QList<ReportCell> figureCells(const DayTotalsRecord& totals) {
    QList<ReportCell> cells;
    for (const Figure& figure : figures(totals))
        cells << figure.value;
    return cells;
}

// Both ends are zero-padded to two digits: hour 9 gives "09:00-10:00", and hour 23 gives
// "23:00-24:00".
QString hourText(int hour) {
    return QStringLiteral("%1:00-%2:00")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(hour + 1, 2, 10, QLatin1Char('0'));
}

} // namespace

ReportCell text(const QString& value) {
    return {value, false};
}

// The text is money::formatAmount's output; number is set so that views right-align the cell and
// sort it numerically.
ReportCell amount(double value) {
    return {money::formatAmount(value), true};
}

ReportCell count(qint64 value) {
    return {QString::number(value), true};
}

// Only the customers figure passes false for money; the other seven keep Figure's default of true.
QList<Figure> figures(const DayTotalsRecord& t) {
    return {
        {QStringLiteral("Total Customers"), QStringLiteral("Customers"), count(t.Customers), false},
        {QStringLiteral("Net Income from Packages"), QStringLiteral("Package Net Charge"),
         amount(t.PackageNetCharge)},
        {QStringLiteral("Total Discounts given for Packages"), QStringLiteral("Package Discount"),
         amount(t.PackageDiscount)},
        {QStringLiteral("Total Income from Packages"), QStringLiteral("Package Total"),
         amount(t.PackageTotal)},
        {QStringLiteral("Other Purchases"), QStringLiteral("Other Purchases"),
         amount(t.OtherPurchases)},
        {QStringLiteral("Net Total"), QStringLiteral("Net Total"), amount(t.NetTotal)},
        {QStringLiteral("Discounts for Bills"), QStringLiteral("Discount"), amount(t.Discount)},
        {QStringLiteral("Final Sub Income"), QStringLiteral("Sub Total"), amount(t.SubTotal)},
    };
}

QList<Breakdown> breakdowns() {
    return {Breakdown::Totals,    Breakdown::Days,     Breakdown::Cashiers,
            Breakdown::Computers, Breakdown::Packages, Breakdown::Hours};
}

// Each case builds its own header and rows. Totals and Days put From/To or Day in front of the
// eight figure names.
ReportTable table(const RangeReport& report, Breakdown breakdown) {
    switch (breakdown) {
    case Breakdown::Totals: {
        ReportTable totals{QStringLiteral("Totals"),
                           QStringList{QStringLiteral("From"), QStringLiteral("To")} +
                               figureNames(),
                           {}};
        // A single row: the range's two ends in ISO form, followed by the eight figures of
        // report.totals.
        totals.rows.append(QList<ReportCell>{text(report.from.toString(Qt::ISODate)),
                                             text(report.to.toString(Qt::ISODate))} +
                           figureCells(report.totals));
        return totals;
    }
    case Breakdown::Days: {
        ReportTable days{
            QStringLiteral("By day"), QStringList{QStringLiteral("Day")} + figureNames(), {}};
        for (const DayTotalsRecord& day : report.days)
            days.rows.append(QList<ReportCell>{text(day.StatusDate)} + figureCells(day));
        return days;
    }
    case Breakdown::Cashiers:
        return shareTable(QStringLiteral("By cashier"), QStringLiteral("Cashier"), report.cashiers);
    case Breakdown::Computers:
        return shareTable(QStringLiteral("By computer"), QStringLiteral("Computer No"),
                          report.computers);
    case Breakdown::Packages:
        return shareTable(QStringLiteral("By package"), QStringLiteral("Package"), report.packages);
    case Breakdown::Hours: {
        ReportTable hours{
            QStringLiteral("By hour of the day"),
            {QStringLiteral("Hour"), QStringLiteral("Bills"), QStringLiteral("Sub Total")},
            {}};
        // All 24 rows are written, even for hours with no bills; report.hours.bills and subTotal
        // are indexed 0 to 23.
        for (int hour = 0; hour < 24; ++hour)
            hours.rows.append({text(hourText(hour)), count(report.hours.bills[hour]),
                               amount(report.hours.subTotal[hour])});
        // The extra row appears only when at least one bill's time could not be read. Its sub
        // total cell is empty text, so it neither right-aligns nor sorts as a number.
        if (report.hours.unread > 0)
            hours.rows.append({text(QStringLiteral("Time not read")), count(report.hours.unread),
                               text(QString())});
        return hours;
    }
    }
    // Reached only for a value outside the enum's cases; it gives an empty table with no title.
    return {};
}

} // namespace reporttables
