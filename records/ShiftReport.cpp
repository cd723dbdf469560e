/*
 * Builds the X or Z report as a flat list of lines in print order. A Report collects centred
 * lines, headings, label and value pairs and rules, and formats amounts with the shop's currency
 * unit and rounding. Helpers add the totals, the list of changes and, for a closed shift, the cash
 * count. lines() picks the sections from whether the shift is still open, and linesOf() first
 * reads the shift and its entries from the store. The collected lines are moved out by take() at
 * the very end.
 */
#include "records/ShiftReport.h"

#include "billing/Amounts.h"
#include "billing/TimeText.h"
#include "store/ShopSettings.h"

#include <cmath>

namespace {

// Appends lines in the order they will print. Each helper fills ShiftReportLine positionally as
// label, value, bold, rule, centred.
class Report {
public:
    explicit Report(const ShopSettings& settings) : settings_(settings) {}

    // Centred lines are also bold. The printer names the document after the last centred line,
    // which here is the title.
    void centred(const QString& text) { lines_.push_back({text, {}, true, false, true}); }
    void heading(const QString& text) { lines_.push_back({text, {}, true}); }
    void pair(const QString& label, const QString& value, bool bold = false) {
        lines_.push_back({label, value, bold});
    }
    // A rule carries no text. The layout checks the rule flag first, so such a line is drawn only
    // as a separator.
    void rule() { lines_.push_back({{}, {}, false, true}); }

    // Rounds to the shop's places before formatting, then puts the currency unit and a space in
    // front.
    QString amount(double value) const {
        return settings_.currencyUnit + u' ' +
               money::formatAmount(money::roundAmount(value, settings_.roundPlaces));
    }
    // A change to the drawer, with its sign: "+Rs 10", "-Rs 5".
    QString change(double value) const {
        // The sign is chosen after rounding. An amount that rounds to zero therefore shows as a
        // plain zero with no sign. The magnitude is passed on so the sign appears only once, e.g.
        // -5 becomes "-" followed by amount(5).
        const double rounded = money::roundAmount(value, settings_.roundPlaces);
        if (rounded == 0)
            return amount(0);
        return (rounded > 0 ? QStringLiteral("+") : QStringLiteral("-")) +
               amount(std::abs(rounded));
    }

    // Leaves the Report's list in a moved-from state, so it is called once, as the last step.
    std::vector<ShiftReportLine> take() { return std::move(lines_); }

private:
    const ShopSettings& settings_;
    std::vector<ShiftReportLine> lines_;
};

// A stored time ("yyyy-MM-dd HH:mm:ss") in the system's short date and time of day.
QString timeText(const QString& stored) {
    // Text that does not parse in the stored form is shown as it stands rather than dropped.
    const QDateTime at = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid())
        return stored;
    return timetext::shortDateText(at.date()) + u' ' + timetext::timeOfDayText(at.time());
}

QString billsText(const ShiftFigures& figures) {
    // No bills gives a bare 0 with no range. Otherwise, e.g., 3 bills numbered 41 to 43 read "3
    // (No. 41 – 43)".
    if (figures.Customers == 0)
        return QStringLiteral("0");
    return QStringLiteral("%1 (No. %2 – %3)")
        .arg(figures.Customers)
        .arg(figures.FirstBillNo)
        .arg(figures.LastBillNo);
}

// The day report's eight figures with its captions, bold rows and rules.
void addTotals(Report& report, const ShiftFigures& f) {
    // Rules split the figures into groups: customers, packages, purchases with the net total, bill
    // discounts, then final income. The package total and final income are bold.
    report.pair(QStringLiteral("Total Customers"), QString::number(f.Customers));
    report.rule();
    report.pair(QStringLiteral("Net Income from Packages"), report.amount(f.PackageNetCharge));
    report.pair(QStringLiteral("Total Discounts given for Packages"),
                report.amount(f.PackageDiscount));
    report.pair(QStringLiteral("Total Income from Packages"), report.amount(f.PackageTotal), true);
    report.rule();
    report.pair(QStringLiteral("Other Purchases"), report.amount(f.OtherPurchases));
    report.pair(QStringLiteral("Net Total"), report.amount(f.NetTotal));
    report.rule();
    report.pair(QStringLiteral("Discounts for Bills"), report.amount(f.Discount));
    report.rule();
    report.pair(QStringLiteral("Final Sub Income"), report.amount(f.SubTotal), true);
}

// Makes two passes over the same entries. The first lists edits, deletes and restores with their
// signed drawer change, in entry order. The second lists cancelled usages with their time. A
// section with nothing in it shows "None".
void addChanges(Report& report, const std::vector<ShiftEntry>& entries) {
    report.heading(QStringLiteral("Edits, deletes and restores"));
    int shown = 0;
    for (const ShiftEntry& e : entries) {
        QString what;
        switch (e.kind) {
        case ShiftEntry::Kind::Edit:
            what = QStringLiteral("Bill No %1 edited (%2)").arg(e.BillNo).arg(e.Detail);
            break;
        case ShiftEntry::Kind::Delete:
            what = QStringLiteral("Bill No %1 deleted").arg(e.BillNo);
            break;
        case ShiftEntry::Kind::Restore:
            what = QStringLiteral("Bill No %1 restored").arg(e.BillNo);
            break;
        // Entries of any other kind skip both the line and the count, so they never reach the
        // first section.
        default:
            continue;
        }
        report.pair(what, report.change(e.DrawerChange));
        ++shown;
    }
    if (shown == 0)
        report.pair(QStringLiteral("None"), {});
    report.heading(QStringLiteral("Cancelled usages"));
    shown = 0;
    for (const ShiftEntry& e : entries) {
        if (e.kind != ShiftEntry::Kind::CancelledUsage)
            continue;
        // Here the label is the entry's own detail text and the value is its time.
        report.pair(e.Detail, timeText(e.At));
        ++shown;
    }
    if (shown == 0)
        report.pair(QStringLiteral("None"), {});
}

// The count section, only for a closed shift: the counted total, one line per counted value, the
// difference, an optional note and who closed the shift.
void addCount(Report& report, const ShiftRecord& shift) {
    report.pair(QStringLiteral("Counted"), report.amount(shift.Counted), true);
    // CountDetail is split at "; " into parts of the form "value x count". For example, "10 x 3"
    // gives a line labelled with the amount 10 and "x 3", valued at the amount 30. A part that
    // does not split into exactly two pieces at " x " is skipped.
    for (const QString& part : shift.CountDetail.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        const QStringList valueAndCount = part.split(QStringLiteral(" x "));
        if (valueAndCount.size() != 2)
            continue;
        const double value = valueAndCount[0].toDouble();
        report.pair(QStringLiteral("  %1 x %2").arg(report.amount(value), valueAndCount[1]),
                    report.amount(value * valueAndCount[1].toDouble()));
    }
    // Marked as the close asked for a note: whenever the count and the expected cash differ.
    QString label = QStringLiteral("Difference");
    // A negative difference means short and a positive one means over. An exact count keeps the
    // plain label.
    if (shift.Difference < 0)
        label = QStringLiteral("DIFFERENCE – SHORT");
    else if (shift.Difference > 0)
        label = QStringLiteral("DIFFERENCE – OVER");
    report.pair(label, report.change(shift.Difference), true);
    // A note made only of spaces counts as no note.
    if (!shift.CountNote.trimmed().isEmpty())
        report.pair(QStringLiteral("Note"), shift.CountNote);
    report.pair(QStringLiteral("Closed by"), shift.ClosedBy);
}

} // namespace

namespace shiftreport {

QString title(const ShiftRecord& shift) {
    return shift.isOpen() ? QStringLiteral("X REPORT – shift so far")
                          : QStringLiteral("Z REPORT No. %1").arg(shift.ZNo);
}

// Open and closed shifts share one layout. Only a closed shift adds its close time, the usages
// handed over and the count section. Its expected cash also comes from the record rather than from
// the figures.
std::vector<ShiftReportLine> lines(const ShiftRecord& shift, const ShiftFigures& figures,
                                   const std::vector<ShiftEntry>& entries,
                                   const ShopSettings& settings, const QDateTime& printedAt) {
    Report report(settings);
    report.centred(settings.shopName);
    report.centred(title(shift));
    report.rule();
    report.pair(QStringLiteral("Till"), shift.Till);
    report.pair(QStringLiteral("Cashier"), shift.Cashier);
    report.pair(QStringLiteral("Shift No."), QString::number(shift.ShiftNo));
    report.pair(QStringLiteral("Opened"), timeText(shift.OpenedAt));
    if (!shift.isOpen())
        report.pair(QStringLiteral("Closed"), timeText(shift.ClosedAt));
    report.pair(QStringLiteral("Bills"), billsText(figures));
    report.rule();
    addTotals(report, figures);
    report.rule();
    addChanges(report, entries);
    // The handed-over count belongs to the close, so an open shift's X report leaves it out.
    if (!shift.isOpen())
        report.pair(QStringLiteral("Usages handed over"), QString::number(shift.UsagesHandedOver));
    report.rule();
    report.pair(QStringLiteral("Opening float"), report.amount(shift.OpeningFloat));
    report.pair(QStringLiteral("Cash taken"), report.amount(figures.CashTaken));
    report.pair(QStringLiteral("Corrections"), report.change(figures.Corrections));
    // A closed shift shows what its close stored, whatever was read afterwards.
    const double expected =
        shift.isOpen() ? figures.expectedCash(shift.OpeningFloat) : shift.Expected;
    report.pair(QStringLiteral("Expected cash"), report.amount(expected), true);
    if (!shift.isOpen())
        addCount(report, shift);
    report.rule();
    // The print time uses the same short date and time-of-day forms as the opened and closed times
    // above it.
    report.pair(QStringLiteral("Printed"), timetext::shortDateText(printedAt.date()) + u' ' +
                                               timetext::timeOfDayText(printedAt.time()));
    return report.take();
}

std::optional<std::vector<ShiftReportLine>>
linesOf(Database& db, qint64 shiftNo, const ShopSettings& settings, const QDateTime& printedAt) {
    // With no such shift, nothing else is read.
    const auto shift = shifts::find(db, shiftNo);
    if (!shift)
        return std::nullopt;
    // The entries are read once and used twice: to work out the figures and for the changes
    // section. The totals and the listed changes therefore come from the same rows.
    const auto entries = shifts::entries(db, shiftNo);
    return lines(*shift, shifts::figuresOf(entries), entries, settings, printedAt);
}

} // namespace shiftreport
