// CSV exports read back with a strict RFC 4180 reader: the bills of a range against the bills in
// the store, and each breakdown against figures worked out by hand. The fixture holds a comma, a
// quote, a line break, "Zoë" and "€", texts a spreadsheet would take for formulas, and a negative
// amount that must stay a number.
#include "billing/Amounts.h"
#include "billing/TimeText.h"
#include "reports/BillsCsv.h"
#include "reports/CsvFormat.h"
#include "reports/RangeReport.h"
#include "store/BillBatch.h"
#include "store/DayTotals.h"
#include "tests/support/ShopTest.h"

#include <QBuffer>
#include <QTest>
#include <optional>

using reporttables::Breakdown;

// This registers the breakdown enum so it can be a QTest data column.
Q_DECLARE_METATYPE(reporttables::Breakdown)

namespace {

// The range is taken inclusively. Bills dated outside it, or with no readable date, must not
// appear in any export.
const QDate kFrom(2026, 2, 1);
const QDate kTo(2026, 2, 28);

// Reads CSV as RFC 4180 has it and nothing looser: records end with CR LF, a field with a
// comma, quote or line break is quoted, quotes inside are doubled. Anything else is refused.
std::optional<QList<QStringList>> readCsv(const QByteArray& bytes) {
    // The reader walks one character at a time. fieldStarts is true only at the start of a field,
    // so a quote anywhere else in a field is refused below.
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool fieldStarts = true;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // Inside quotes, a doubled quote adds one quote, a single quote closes the field, and
        // running out of text before the close refuses the whole input.
        if (fieldStarts && c == u'"') {
            for (++i;; ++i) {
                if (i >= text.size())
                    return std::nullopt;
                if (text[i] == u'"') {
                    if (i + 1 < text.size() && text[i + 1] == u'"') {
                        field += u'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i];
            }
            // After a closing quote only a comma, CR or the end may follow, so text such as "a"b
            // is refused.
            if (i < text.size() && text[i] != u',' && text[i] != u'\r')
                return std::nullopt;
            fieldStarts = false;
        } else if (c == u',') {
            record << field;
            field.clear();
            fieldStarts = true;
            ++i;
        } else if (c == u'\r') {
            if (i + 1 >= text.size() || text[i + 1] != u'\n')
                return std::nullopt;
            record << field;
            records << record;
            record.clear();
            field.clear();
            fieldStarts = true;
            i += 2;
        } else if (c == u'\n' || c == u'"') {
            return std::nullopt;
        } else {
            field += c;
            fieldStarts = false;
            ++i;
        }
    }
    // Every record must end with CR LF. Text left after the last CR LF, even a lone comma, refuses
    // the input.
    if (!record.isEmpty() || !field.isEmpty())
        return std::nullopt;
    return records;
}

// The records after the byte order mark, each field joined by '|'.
QStringList linesOf(const QByteArray& bytes) {
    // A failure comes back as the only line, so QCOMPARE prints the reason instead of a list of
    // differences.
    if (!bytes.startsWith(csv::kByteOrderMark))
        return {QStringLiteral("no byte order mark")};
    // The three bytes of the UTF-8 byte order mark are skipped before reading.
    const std::optional<QList<QStringList>> records = readCsv(bytes.mid(3));
    if (!records)
        return {QStringLiteral("not RFC 4180")};
    QStringList lines;
    for (const QStringList& record : *records)
        lines << record.join(u'|');
    return lines;
}

// The spreadsheet's view of a text cell: the apostrophe that kept a formula a text is not shown.
QString shown(const QString& cell) {
    return cell.startsWith(u'\'') ? cell.mid(1) : cell;
}

struct Sale {
    qint64 billNo;
    QDate day;
    QString cashier;
    QString customer;
    QString computer;
    QString package;
    QTime time;
    double subTotal;
    double otherPurchases;
    QString reference;
};

} // namespace

class CsvExportTest : public ShopTest {
    Q_OBJECT

    // In the range: bills 3 and 4 on 1 February, 2 on the 3rd, 5 on the 28th. Bill 1 is of
    // January, 6 of March, 7 has a date text that is no date; bill 5's time is no time.
    void addSales() {
        // Bills 1 and 6 are out of range, and bill 7's date text "someday" can be read as no date.
        // Bill 5's time becomes "lunch", which feeds the breakdown's "Time not read" row.
        const QList<Sale> sales = {
            {1, QDate(2026, 1, 31), "anne", "CASH", "PC1", "Gold", QTime(10, 0), 99, 0, "(None)"},
            {2, QDate(2026, 2, 3), "Zoë", "Smith, John", "PC1", "€ Night", QTime(9, 15), 10.5,
             -5.25, "(None)"},
            {3, QDate(2026, 2, 1), "anne", "Say \"hi\"", "PC2", "Gold", QTime(23, 59, 59), 20, 0,
             "line one\r\nline two"},
            {4, QDate(2026, 2, 1), "-Ann", "=HYPERLINK(\"http://x\")", "+1", "@SUM(A1)",
             QTime(0, 0), 4.25, 0, "\tTabbed"},
            {5, QDate(2026, 2, 28), "Zoë", "-5", "PC1", "Gold", QTime(), 6, 0, "paid, thanks"},
            {6, QDate(2026, 3, 1), "anne", "CASH", "PC1", "Gold", QTime(10, 0), 99, 0, "(None)"},
            {7, QDate(), "anne", "CASH", "PC1", "Gold", QTime(10, 0), 99, 0, "(None)"},
        };
        for (const Sale& sale : sales) {
            BillRecord bill;
            bill.BillNo = sale.billNo;
            bill.BillDate =
                sale.day.isValid() ? timetext::shortDateText(sale.day) : QStringLiteral("someday");
            bill.BillTime =
                sale.time.isValid() ? timetext::timeOfDayText(sale.time) : QStringLiteral("lunch");
            bill.Cashier = sale.cashier;
            bill.CustomerName = sale.customer;
            bill.ComputerNo = sale.computer;
            bill.Package = sale.package;
            bill.ChargeH = 1.5;
            bill.StartTime = QStringLiteral("8:00:00 AM");
            bill.EndTime = QStringLiteral("9:30:00 AM");
            bill.UsageTime = QStringLiteral("01:30");
            bill.Charge = 2.25;
            bill.OtherPurchases = sale.otherPurchases;
            // Total equals SubTotal, and Balance is 100 minus it, e.g. 89.5 for bill 2.
            bill.SubTotal = bill.Total = sale.subTotal;
            bill.Cash = 100;
            bill.Balance = 100 - sale.subTotal;
            bill.Reference = sale.reference;
            bills::insert(db(), bill);
            // Each bill adds its own day-totals record with a discount of 0.25. Two bills on the
            // first day give 0.5, and the four bills in range give a total of 1.
            DayTotalsRecord day;
            day.StatusDate = bill.BillDate;
            day.SubTotal = day.NetTotal = day.PackageTotal = sale.subTotal;
            day.OtherPurchases = sale.otherPurchases;
            day.Discount = 0.25;
            daytotals::addBill(db(), day);
        }
    }

    // An incomplete write returns empty bytes, which then fail the byte-order-mark check.
    QByteArray billsCsv(const ExportControl& control = {}) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        if (!billscsv::write(db(), kFrom, kTo, out, control))
            return {};
        return out.data();
    }

private slots:
    // Every bill of the range as it stands in the store, oldest day first, whatever the
    // locale's decimal point.
    void billsOfTheRangeReadBack() {
        addSales();
        // Under German, the decimal point is a comma. The export must still write ",-5.25,", and
        // the locale is set to US English again right after.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QByteArray bytes = billsCsv();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(bytes.startsWith(csv::kByteOrderMark));
        const std::optional<QList<QStringList>> records = readCsv(bytes.mid(3));
        QVERIFY2(records, "not RFC 4180");
        const QStringList header = records->first();
        // Cells are found by header name, so column order is not fixed. An absent column gives
        // "<missing>", which fails the compare visibly.
        const auto cell = [&header](const QStringList& record, const char* column) {
            const qsizetype at = header.indexOf(QLatin1String(column));
            return at >= 0 && at < record.size() ? record[at] : QStringLiteral("<missing>");
        };
        QStringList order;
        for (const QStringList& record : records->mid(1)) {
            QCOMPARE(record.size(), header.size());
            const std::optional<BillRecord> bill =
                bills::find(db(), cell(record, "Bill No").toLongLong());
            QVERIFY(bill);
            order << cell(record, "Bill No") + u'@' + cell(record, "Day");
            QCOMPARE(cell(record, "Bill Date"), bill->BillDate);
            QCOMPARE(cell(record, "Bill Time"), bill->BillTime);
            QCOMPARE(shown(cell(record, "Cashier")), bill->Cashier);
            QCOMPARE(shown(cell(record, "Customer Name")), bill->CustomerName);
            QCOMPARE(shown(cell(record, "Computer No")), bill->ComputerNo);
            QCOMPARE(shown(cell(record, "Package")), bill->Package);
            QCOMPARE(cell(record, "Start Time"), bill->StartTime);
            QCOMPARE(cell(record, "End Time"), bill->EndTime);
            QCOMPARE(cell(record, "Usage Time"), bill->UsageTime);
            // This follows from a usage time of "01:30", which is 90 minutes.
            QCOMPARE(cell(record, "Minutes"), QStringLiteral("90"));
            QCOMPARE(money::readAmount(cell(record, "Charge (Per Hour)")), bill->ChargeH);
            QCOMPARE(money::readAmount(cell(record, "Charge")), bill->Charge);
            QCOMPARE(money::readAmount(cell(record, "Other Purchases")), bill->OtherPurchases);
            QCOMPARE(money::readAmount(cell(record, "Sub Total")), bill->SubTotal);
            QCOMPARE(money::readAmount(cell(record, "Balance")), bill->Balance);
            // A stored "(None)" reference is exported as an empty cell.
            QCOMPARE(shown(cell(record, "Reference")),
                     bill->Reference == "(None)" ? QString() : bill->Reference);
        }
        // The order is by day, then by bill number. Bills 1, 6 and 7 are absent.
        QCOMPARE(order,
                 QStringList({"3@2026-02-01", "4@2026-02-01", "2@2026-02-03", "5@2026-02-28"}));
        // Formulas stay texts; a negative amount, a number.
        const QStringList inert = records->at(2);
        QCOMPARE(cell(inert, "Customer Name"), QStringLiteral("'=HYPERLINK(\"http://x\")"));
        QCOMPARE(cell(inert, "Cashier"), QStringLiteral("'-Ann"));
        QCOMPARE(cell(inert, "Computer No"), QStringLiteral("'+1"));
        QCOMPARE(cell(inert, "Package"), QStringLiteral("'@SUM(A1)"));
        QCOMPARE(cell(inert, "Reference"), QStringLiteral("'\tTabbed"));
        // The customer text "-5" gains an apostrophe, while the amount −5.25 stays a bare number.
        QCOMPARE(cell(records->at(4), "Customer Name"), QStringLiteral("'-5"));
        QVERIFY(bytes.contains(",-5.25,"));
        QVERIFY(bytes.contains("\"Smith, John\""));
        QVERIFY(bytes.contains("\"Say \"\"hi\"\"\""));
        QVERIFY(bytes.contains("Zoë") && bytes.contains("€ Night"));
    }

    // Bills come a page at a time: across pages, and a page's end inside a day, every bill comes
    // once and in order, with progress up to the last bill.
    void billsStreamPageByPage() {
        const qint64 count = 2500;
        const QList<QDate> days = {QDate(2026, 2, 10), QDate(2026, 2, 1), QDate(2026, 2, 5)};
        // Days cycle by i % 3 through the 10th, the 1st and the 5th, so bill 2 falls on the 1st
        // and bill 1 on the 10th. Each day's run crosses page ends.
        billbatch::insert(db(), count, [&days](qint64 i, BillRecord& bill) {
            bill.BillNo = i + 1;
            bill.BillDate = timetext::shortDateText(days[i % 3]);
            bill.SubTotal = double(i) / 4;
        });
        QList<std::pair<qint64, qint64>> progress;
        const QStringList lines =
            linesOf(billsCsv({nullptr, [&progress](qint64 done, qint64 total) {
                                  progress.append({done, total});
                              }}));
        QCOMPARE(lines.size(), count + 1);
        QStringList expected;
        // Day indexes 1, 2, 0 are the 1st, the 5th and the 10th in date order. So the expected
        // list is 2, 5, 8, …, then 3, 6, …, then 1, 4, ….
        for (const int day : {1, 2, 0})
            for (qint64 billNo = day + 1; billNo <= count; billNo += 3)
                expected << QString::number(billNo);
        QStringList found;
        for (const QString& line : lines.mid(1))
            found << line.section(u'|', 0, 0);
        QCOMPARE(found, expected);
        // Progress starts at (0, total) and ends at (total, total), with done strictly rising in
        // between.
        QCOMPARE(progress.first(), std::make_pair(qint64(0), count));
        QCOMPARE(progress.last(), std::make_pair(count, count));
        for (qsizetype i = 1; i < progress.size(); ++i)
            QVERIFY(progress[i].first > progress[i - 1].first);
    }

    void cancelStopsTheBills() {
        billbatch::insert(db(), 3000, [](qint64 i, BillRecord& bill) {
            bill.BillNo = i + 1;
            bill.BillDate = timetext::shortDateText(kFrom);
        });
        std::atomic_bool cancel = false;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const bool complete =
            billscsv::write(db(), kFrom, kTo, out, {&cancel, [&cancel](qint64 done, qint64) {
                                                        if (done > 0)
                                                            cancel = true;
                                                    }});
        QVERIFY(!complete);
        // The bound of 1001 CR LFs allows the header plus at most 1000 bills to be written before
        // the cancel is seen.
        QVERIFY(out.data().count("\r\n") <= 1001);
    }

    void unwritableDeviceThrows() {
        addSales();
        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        // A device that refuses writes raises ExportFailure rather than a false return.
        QVERIFY_THROWS_EXCEPTION(ExportFailure, billscsv::write(db(), kFrom, kTo, readOnly, {}));
    }

    // Each breakdown against the fixture's figures worked out by hand.
    void breakdownsMatchTheReport_data() {
        QTest::addColumn<Breakdown>("breakdown");
        QTest::addColumn<QStringList>("lines");
        const QString figures = QStringLiteral("Customers|Package Net Charge|Package Discount|"
                                               "Package Total|Other Purchases|Net Total|"
                                               "Discount|Sub Total");
        // There are 4 bills in range (2, 3, 4, 5). 20 + 10.5 + 4.25 + 6 = 40.75, and bill 2's
        // −5.25 is the only other purchase.
        QTest::newRow("totals") << Breakdown::Totals
                                << QStringList{"From|To|" + figures,
                                               "2026-02-01|2026-02-28|4|0|0|40.75|-5.25|40.75|1|"
                                               "40.75"};
        QTest::newRow("days") << Breakdown::Days
                              << QStringList{"Day|" + figures,
                                             "2026-02-01|2|0|0|24.25|0|24.25|0.5|24.25",
                                             "2026-02-03|1|0|0|10.5|-5.25|10.5|0.25|10.5",
                                             "2026-02-28|1|0|0|6|0|6|0.25|6"};
        // Rows run by sub total, largest first. Bill 2's 10.5 plus bill 5's 6 give 16.5, and the
        // first cashier's out-of-range bills are left out.
        QTest::newRow("cashiers") << Breakdown::Cashiers
                                  << QStringList{"Cashier|Bills|Sub Total", "anne|1|20",
                                                 "Zoë|2|16.5", "'-Ann|1|4.25"};
        QTest::newRow("computers")
            << Breakdown::Computers
            << QStringList{"Computer No|Bills|Sub Total", "PC2|1|20", "PC1|2|16.5", "'+1|1|4.25"};
        // The "Gold" row is 20 + 6 = 26 from bills 3 and 5. Bills 1 and 6 are also "Gold" but out
        // of range.
        QTest::newRow("packages") << Breakdown::Packages
                                  << QStringList{"Package|Bills|Sub Total", "Gold|2|26",
                                                 "€ Night|1|10.5", "'@SUM(A1)|1|4.25"};
        // There are 24 hourly spans. Bill 4 at 0:00, bill 2 at 9:15 and bill 3 at 23:59:59 fill
        // theirs. Bill 5's unreadable time gets its own row, with an empty sub total.
        QStringList hours{"Hour|Bills|Sub Total"};
        for (int hour = 0; hour < 24; ++hour) {
            const QString span = QStringLiteral("%1:00-%2:00")
                                     .arg(hour, 2, 10, QLatin1Char('0'))
                                     .arg(hour + 1, 2, 10, QLatin1Char('0'));
            hours << span + (hour == 0    ? "|1|4.25"
                             : hour == 9  ? "|1|10.5"
                             : hour == 23 ? "|1|20"
                                          : "|0|0");
        }
        hours << QStringLiteral("Time not read|1|");
        QTest::newRow("hours") << Breakdown::Hours << hours;
    }
    void breakdownsMatchTheReport() {
        QFETCH(Breakdown, breakdown);
        QFETCH(QStringList, lines);
        addSales();
        // The table is built from the same range report as the screen, then written as a CSV
        // document with the byte order mark.
        const QByteArray bytes =
            csv::document(reporttables::table(readRangeReport(db(), kFrom, kTo), breakdown));
        QCOMPARE(linesOf(bytes), lines);
    }
};

QTEST_GUILESS_MAIN(CsvExportTest)
#include "tst_csvexport.moc"
