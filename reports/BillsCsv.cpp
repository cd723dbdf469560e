/*
 * Turns the bills of a date range into CSV for an accountant. header() names 23 columns and
 * cells() builds one bill's 23 cells in the same order, so the two must change together. write()
 * counts the range, then reads it a page at a time, builds each page's records in memory, writes
 * them in one call and reports progress after each page. Usage time also appears as minutes, and
 * the till's "(None)" reference is exported empty.
 */
#include "reports/BillsCsv.h"

#include "reports/CsvFormat.h"

namespace billscsv {

namespace {

// Bounds how many bills are held in memory at once; a page shorter than this ends the export.
constexpr int kPageSize = 1000;

// Minutes of a usage time as the till writes it, "HH:MM"; empty for any other text.
ReportCell minutesOf(const QString& usageTime) {
    // Without a colon indexOf gives -1, so the parsed parts mean nothing; colon < 0 is tested with
    // them. For "02:35": colon 2, hours 2, minutes 35, giving 155. "1:75" gives an empty cell,
    // while hours are not capped, so "25:10" gives 1510.
    const qsizetype colon = usageTime.indexOf(u':');
    bool hoursRead = false;
    bool minutesRead = false;
    const int hours = usageTime.left(colon).toInt(&hoursRead);
    const int minutes = usageTime.mid(colon + 1).toInt(&minutesRead);
    if (colon < 0 || !hoursRead || !minutesRead || hours < 0 || minutes < 0 || minutes > 59)
        return reporttables::text(QString());
    // Widened before multiplying, so a large hour count cannot overflow int.
    return reporttables::count(qint64(hours) * 60 + minutes);
}

// "(None)" is the till's way of storing an empty reference.
QString reference(const QString& stored) {
    return stored == QLatin1String("(None)") ? QString() : stored;
}

} // namespace

QStringList header() {
    return {"Bill No",
            "Day",
            "Bill Date",
            "Bill Time",
            "Cashier",
            "Customer Name",
            "Computer No",
            "Package",
            "Charge (Per Hour)",
            "Start Time",
            "End Time",
            "Usage Time",
            "Minutes",
            "Charge",
            "Package Discount",
            "Package Charge",
            "Other Purchases",
            "Total",
            "Discount",
            "Sub Total",
            "Cash",
            "Balance",
            "Reference"};
}

QList<ReportCell> cells(const rangebills::RangeBill& row) {
    using namespace reporttables;
    const BillRecord& b = row.bill;
    return {count(b.BillNo),
            text(row.day),
            text(b.BillDate),
            text(b.BillTime),
            text(b.Cashier),
            text(b.CustomerName),
            text(b.ComputerNo),
            text(b.Package),
            amount(b.ChargeH),
            text(b.StartTime),
            text(b.EndTime),
            text(b.UsageTime),
            minutesOf(b.UsageTime),
            amount(b.Charge),
            amount(b.PackageDiscount),
            amount(b.PackageCharge),
            amount(b.OtherPurchases),
            amount(b.Total),
            amount(b.Discount),
            amount(b.SubTotal),
            amount(b.Cash),
            amount(b.Balance),
            text(reference(b.Reference))};
}

bool write(Database& db, const QDate& from, const QDate& to, QIODevice& out,
           const ExportControl& control) {
    const qint64 total = rangebills::count(db, from, to);
    // The mark is written once, ahead of the header; a short write throws ExportFailure out of
    // write().
    csv::write(out, csv::kByteOrderMark + csv::header(header()));
    // Reported before the first read, so progress starts at 0 of the counted total.
    control.report(0, total);
    qint64 done = 0;
    rangebills::Position position;
    for (;;) {
        const std::vector<rangebills::RangeBill> page =
            rangebills::page(db, from, to, position, kPageSize);
        QByteArray bytes;
        for (const rangebills::RangeBill& bill : page) {
            // Checked per bill: on a cancel this page's records are dropped unwritten, while
            // earlier pages are already in `out`.
            if (control.cancelled())
                return false;
            bytes += csv::record(cells(bill));
        }
        csv::write(out, bytes);
        done += qint64(page.size());
        // Bills saved meanwhile may make more than were counted.
        control.report(done, std::max(done, total));
        // A full page may still be the last; the next read then returns no bills, writes nothing
        // and ends here. With 2000 bills the pages are 1000, 1000, then 0.
        if (page.size() < std::size_t(kPageSize))
            return true;
        // The next read continues from the end of this page rather than rereading from the start.
        position = rangebills::after(page);
    }
}

} // namespace billscsv
