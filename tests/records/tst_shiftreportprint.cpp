// A closed shift's Z report printed through the real default printer (the cups-pdf queue made by
// tests/setup-printer.sh) and read back from the PDF it writes.
#include "records/ShiftReport.h"
#include "records/ShiftReportPrinter.h"
#include "store/Database.h"
#include "store/Session.h"
#include "store/Shifts.h"
#include "store/ShopSettings.h"
#include "tests/support/PrintedReceipts.h"
#include "tests/support/ShopTest.h"

#include <QPrinterInfo>
#include <QRandomGenerator>
#include <QTest>

namespace {
const QDateTime kMorning(QDate(2026, 5, 4), QTime(8, 0, 0));
const QDateTime kEvening(QDate(2026, 5, 4), QTime(20, 0, 0));
constexpr double kPointsPerMm = 72 / 25.4;
} // namespace

class ShiftReportPrintTest : public ShopTest {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!QPrinterInfo::defaultPrinter().isNull(),
                 "no default printer: run tests/setup-printer.sh (as root) to set up the "
                 "cups-pdf queue the receipt tests print to");
    }

    void zReportIsPrintedAndReadBack_data() {
        QTest::addColumn<ReceiptPaper>("paper");
        QTest::newRow("printer's page") << ReceiptPaper::PrinterPage;
        QTest::newRow("58 mm roll") << ReceiptPaper::Roll58;
    }
    // A drawer 5 short, counted by denomination, with its note: every line of the report on the
    // paper, the difference marked, within the roll's width.
    void zReportIsPrintedAndReadBack() {
        QFETCH(ReceiptPaper, paper);
        Database& db = this->db();
        // A till name no other job carries picks this job's PDF out of the folder; it is printed
        // in the fixed-width face, whose words the PDF's text keeps in one piece.
        const QString till = QStringLiteral("Till%1").arg(QRandomGenerator::global()->generate(), 8,
                                                          16, QChar(u'0'));
        ShiftRecord shift;
        shifts::open(db, till, QStringLiteral("maria"), 100, kMorning, shift);
        const Session maria{QStringLiteral("maria"), false, till, shift.ShiftNo};
        QCOMPARE(shifts::close(db, shift.ShiftNo, DrawerCount{{{50, 1}, {20, 2}, {5, 1}}, 0},
                               QStringLiteral("five short after the rush"), maria, kEvening),
                 shifts::CloseOutcome::Closed);

        ShopSettings settings;
        settings.shopName = QStringLiteral("Net Stop");
        settings.currencyUnit = QStringLiteral("Rs");
        settings.receiptPaper = paper;
        const auto lines = shiftreport::linesOf(db, shift.ShiftNo, settings, kEvening);
        QVERIFY(lines.has_value());

        const QSet<QString> before = printedPdfs();
        QString error;
        QVERIFY2(printShiftReport(*lines, settings, &error), qPrintable(error));
        const PrintedReceipt printed = waitForPrintedReceipt(before, till);
        QVERIFY2(!printed.lines.isEmpty(), "the report's PDF did not appear");

        QStringList expected;
        for (const ShiftReportLine& line : *lines)
            if (!line.rule)
                expected << (line.label + u' ' + line.value).simplified();
        if (paper == ReceiptPaper::PrinterPage)
            QCOMPARE(printed.lines, expected);
        else
            QCOMPARE(withoutSpaces(printed.lines), withoutSpaces(expected));
        QVERIFY(printed.lines.contains(QStringLiteral("Z REPORT No. 1")));
        QVERIFY2(withoutSpaces(printed.lines).contains(QStringLiteral("DIFFERENCE–SHORT-Rs5")),
                 qPrintable(printed.lines.join(u'|')));

        if (paper == ReceiptPaper::PrinterPage)
            return;
        QCOMPARE(printed.pages, 1);
        QVERIFY(qAbs(printed.pageSize.width() - receiptpaper::paperWidthMm(paper) * kPointsPerMm) <=
                1);
        for (const PrintedWord& word : printed.words)
            QVERIFY2(word.box.left() >= 0 && word.box.right() <= printed.pageSize.width(),
                     qPrintable(word.text));
    }
};

QTEST_MAIN(ShiftReportPrintTest)
#include "tst_shiftreportprint.moc"
