// The X and Z reports as lines and as a layout on the receipt paper, from a shift given in full.
#include "billing/TimeText.h"
#include "records/ShiftReport.h"
#include "store/ShopSettings.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

namespace {

// The report's print moment; every expected list ends with a "Printed = " line built by when(21,
// 0) so that it matches this time.
const QDateTime kPrinted(QDate(2026, 5, 4), QTime(21, 0, 0));

// Two round places is what turns the computed 170.004 into "Rs 170". Amounts with nothing after
// the point print without decimals, as "Rs 100" shows.
ShopSettings shop() {
    ShopSettings settings;
    settings.shopName = QStringLiteral("Net Stop");
    settings.currencyUnit = QStringLiteral("Rs");
    settings.roundPlaces = 2;
    return settings;
}

// An open shift leaves every close field at its default. A closed one takes its Expected of 190
// from the record and not from the entries: the Z rows show 190 where the X row computes 170.
// Difference is counted − 190, so 185 gives −5 and 190.5 gives +0.5.
ShiftRecord shift(bool closed, double counted, const QString& detail = {},
                  const QString& note = {}) {
    ShiftRecord s;
    s.ShiftNo = 7;
    s.Till = QStringLiteral("Front");
    s.Cashier = QStringLiteral("maria");
    s.OpenedAt = QStringLiteral("2026-05-04 08:00:00");
    s.OpeningFloat = 100;
    if (closed) {
        s.ClosedAt = QStringLiteral("2026-05-04 20:00:00");
        s.ClosedBy = QStringLiteral("admin");
        s.ZNo = 3;
        s.Expected = 190;
        s.Counted = counted;
        s.Difference = counted - 190;
        s.CountDetail = detail;
        s.CountNote = note;
        s.UsagesHandedOver = 2;
    }
    return s;
}

// Two sales (60 and 20 in the drawer), an edit up by 10.004 and a delete of 0, a cancelled usage.
std::vector<ShiftEntry> entries() {
    // The fields are positional. Summed over both sales they give the head's figures, e.g. 60 + 20
    // = 80 cash taken, 60 + 30 = 90 package net, 54 + 30 = 84 package total and 64 + 30 = 94 net
    // total.
    ShiftEntry sale1{
        7, "2026-05-04 09:00:00", ShiftEntry::Kind::Sale, 11, "Ann, PC1", 60, 60, 6, 54, 10, 64, 4,
        60};
    ShiftEntry sale2{
        7, "2026-05-04 10:00:00", ShiftEntry::Kind::Sale, 12, "Ben, PC2", 20, 30, 0, 30, 0, 30, 0,
        30};
    // It is listed as "+Rs 10". Added to the delete's −20 it gives 10.004 − 20 = −9.996, which
    // shows as "Corrections = -Rs 10".
    ShiftEntry edit{7, "2026-05-04 11:00:00", ShiftEntry::Kind::Edit, 11, "Cash, Balance", 10.004};
    // It shows under the edits heading as "Bill No 5 deleted = -Rs 20", with no detail in brackets
    // because its detail text is empty.
    ShiftEntry removed{7, "2026-05-04 12:00:00", ShiftEntry::Kind::Delete, 5, {}, -20};
    // A cancelled usage is listed by its name text against its own time, giving the "= 13:30" line
    // under "Cancelled usages".
    ShiftEntry cancelled{7, "2026-05-04 13:30:00", ShiftEntry::Kind::CancelledUsage, 0, "Dee, PC4",
                         0};
    // The expected head lists the edit before the delete, in the same order as this vector.
    return {sale1, sale2, edit, removed, cancelled};
}

// The report as "label = value" texts; rules as "---", bold lines marked with "*".
QStringList texts(const std::vector<ShiftReportLine>& lines) {
    QStringList out;
    for (const ShiftReportLine& line : lines) {
        // A rule's label and value are ignored. Bold adds "*" with no space, and an empty value
        // leaves the label alone, with no " = ".
        if (line.rule)
            out << QStringLiteral("---");
        else
            out << (line.bold ? QStringLiteral("*") : QString()) + line.label +
                       (line.value.isEmpty() ? QString() : QStringLiteral(" = ") + line.value);
    }
    return out;
}

// It goes through the same timetext helpers the report uses, so expectations follow their format
// rather than a fixed string.
QString when(int hour, int minute) {
    return timetext::shortDateText(QDate(2026, 5, 4)) + u' ' +
           timetext::timeOfDayText(QTime(hour, minute, 0));
}

} // namespace

class ShiftReportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestProcess(); }

    void lines_data() {
        QTest::addColumn<ShiftRecord>("record");
        QTest::addColumn<QStringList>("tail");
        // Expected cash 100 + 80 + (10.004 - 20) = 170.004, shown to the shop's 2 places.
        QTest::newRow("X: the shift so far") << shift(false, 0)
                                             << QStringList{"Opening float = Rs 100",
                                                            "Cash taken = Rs 80",
                                                            "Corrections = -Rs 10",
                                                            "*Expected cash = Rs 170",
                                                            "---",
                                                            "Printed = " + when(21, 0)};
        // The count detail splits on "; " into indented lines, each multiplied out: "20 x 2"
        // becomes "Rs 20 x 2 = Rs 40". A zero difference keeps the plain "Difference" label.
        QTest::newRow("Z: counted as expected, by denomination")
            << shift(true, 190, "100 x 1; 50 x 1; 20 x 2")
            << QStringList{"Opening float = Rs 100",
                           "Cash taken = Rs 80",
                           "Corrections = -Rs 10",
                           "*Expected cash = Rs 190",
                           "*Counted = Rs 190",
                           "  Rs 100 x 1 = Rs 100",
                           "  Rs 50 x 1 = Rs 50",
                           "  Rs 20 x 2 = Rs 40",
                           "*Difference = Rs 0",
                           "Closed by = admin",
                           "---",
                           "Printed = " + when(21, 0)};
        // A negative difference turns the label to capitals with "SHORT". With no count detail, no
        // denomination lines follow "Counted".
        QTest::newRow("Z: 5 short, with its note")
            << shift(true, 185, {}, "gave change twice")
            << QStringList{
                   "Opening float = Rs 100",   "Cash taken = Rs 80", "Corrections = -Rs 10",
                   "*Expected cash = Rs 190",  "*Counted = Rs 185",  "*DIFFERENCE – SHORT = -Rs 5",
                   "Note = gave change twice", "Closed by = admin",  "---",
                   "Printed = " + when(21, 0)};
        // A positive difference is signed explicitly ("+Rs 0.5") and labelled "OVER".
        QTest::newRow("Z: 0.5 over") << shift(true, 190.5, {}, "tip")
                                     << QStringList{"Opening float = Rs 100",
                                                    "Cash taken = Rs 80",
                                                    "Corrections = -Rs 10",
                                                    "*Expected cash = Rs 190",
                                                    "*Counted = Rs 190.5",
                                                    "*DIFFERENCE – OVER = +Rs 0.5",
                                                    "Note = tip",
                                                    "Closed by = admin",
                                                    "---",
                                                    "Printed = " + when(21, 0)};
    }
    void lines() {
        QFETCH(ShiftRecord, record);
        QFETCH(QStringList, tail);
        // The same entries feed both the figures and the listed edits and cancellations, so the
        // two parts of the report cannot disagree.
        const auto all = entries();
        const QStringList report =
            texts(shiftreport::lines(record, shifts::figuresOf(all), all, shop(), kPrinted));
        // Open and closed heads differ only in the title, the "Closed" line and the "Usages handed
        // over" line.
        const bool closed = !record.isOpen();
        QStringList head{"*Net Stop",
                         closed ? "*Z REPORT No. 3" : "*X REPORT – shift so far",
                         "---",
                         "Till = Front",
                         "Cashier = maria",
                         "Shift No. = 7",
                         "Opened = " + when(8, 0)};
        if (closed)
            head << "Closed = " + when(20, 0);
        // The bill range comes from the sales' bill numbers, 11 and 12. The delete's bill 5 is not
        // counted.
        head << "Bills = 2 (No. 11 – 12)"
             << "---"
             << "Total Customers = 2"
             << "---"
             << "Net Income from Packages = Rs 90"
             << "Total Discounts given for Packages = Rs 6"
             << "*Total Income from Packages = Rs 84"
             << "---"
             << "Other Purchases = Rs 10"
             << "Net Total = Rs 94"
             << "---"
             << "Discounts for Bills = Rs 4"
             << "---"
             << "*Final Sub Income = Rs 90"
             << "---"
             << "*Edits, deletes and restores"
             << "Bill No 11 edited (Cash, Balance) = +Rs 10"
             << "Bill No 5 deleted = -Rs 20"
             << "*Cancelled usages"
             << "Dee, PC4 = " + when(13, 30);
        if (closed)
            head << "Usages handed over = 2";
        head << "---";
        QCOMPARE(report, head + tail);
    }

    // With no entries and empty figures, the report still says "Bills = 0". Exactly two lines read
    // "None" in full, with no "*", so they are not bold.
    void shiftWithoutChanges() {
        const QStringList report =
            texts(shiftreport::lines(shift(false, 0), ShiftFigures{}, {}, shop(), kPrinted));
        QVERIFY(report.contains("Bills = 0"));
        QCOMPARE(report.count("None"), 2);
    }

    void layoutStaysOnTheRoll_data() {
        QTest::addColumn<ReceiptPaper>("paper");
        QTest::addColumn<int>("width");
        QTest::newRow("80 mm") << ReceiptPaper::Roll80 << 4082;
        QTest::newRow("58 mm") << ReceiptPaper::Roll58 << 2722;
    }
    // Every text within the roll's margins, nothing dropped, lines in order down the paper.
    void layoutStaysOnTheRoll() {
        QFETCH(ReceiptPaper, paper);
        QFETCH(int, width);
        const auto all = entries();
        const auto report = shiftreport::lines(shift(true, 185, "100 x 1",
                                                     "a rather long note "
                                                     "about the drawer"),
                                               shifts::figuresOf(all), all, shop(), kPrinted);
        // This is a fixed metric of 10 units per character per point, e.g. 20 characters at 9
        // points gives 1800. It keeps the margin checks free of real fonts.
        const ReceiptTextWidth textWidth = [](const ReceiptFont& font, const QString& text) {
            return int(text.size()) * font.pointSize * 10;
        };
        // This is a line height of 24 units per point. It feeds the layout's y steps only through
        // the layout.
        const ReceiptLineHeight lineHeight = [](const ReceiptFont& font) {
            return font.pointSize * 24;
        };
        const ReceiptLayout layout =
            shiftreport::layout(report, paper, width, textWidth, lineHeight);
        QString printed;
        int lastY = -1;
        for (const ReceiptOp& op : layout.ops) {
            // Only text operations are checked. Any other kind of operation carries no text to
            // place.
            if (op.kind != ReceiptOp::Kind::Text)
                continue;
            QVERIFY2(op.x >= kRollMarginTwips, qPrintable(op.text));
            QVERIFY2(op.x + textWidth(op.font, op.text) <= width - kRollMarginTwips,
                     qPrintable(op.text));
            // Equal y is allowed, since a label and its value may share one printed line.
            QVERIFY(op.y >= lastY);
            lastY = op.y;
            printed += op.text;
        }
        QString expected;
        for (const ShiftReportLine& line : report)
            expected += line.label + line.value;
        // Spaces are dropped on both sides because the layout may wrap the long note or pad
        // between label and value. What remains shows that no character was lost, doubled or
        // reordered.
        QCOMPARE(printed.remove(u' '), expected.remove(u' '));
        // The layout's end must lie below the last text, so whatever follows the report starts
        // clear of it.
        QVERIFY(layout.endY > lastY);
    }
};

QTEST_GUILESS_MAIN(ShiftReportTest)
#include "tst_shiftreport.moc"
