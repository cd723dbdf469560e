// The PDF report read back with poppler's tools: the shop, the range, the totals and the tables
// as text, a year's days over several pages each under its header, "Page n of m" on every page,
// and each chart once.
#include "reports/ReportPdf.h"
#include "reports/ReportPeriod.h"

#include <QBuffer>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The shop name carries non-ASCII letters, an apostrophe and a comma, so the text check shows they
// survive into the PDF and back out through pdftotext.
const QString kShop = QStringLiteral("Zoë's Café, Main Street");

// Makes a white image with a coloured block half its size, set a quarter of the width across and a
// third of the height down. Each chart is then a distinct, non-blank picture whose size pdfimages
// can report back; for example, 800x450 gives a 400x225 block at (200,150).
QImage paintedChart(const QSize& size, const QColor& colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(size.width() / 4, size.height() / 3), size / 2), colour);
    return image;
}

// A year of days, one sale each, and the figures worked out for it.
ReportDocument yearReport() {
    ReportDocument document;
    document.shopName = kShop;
    document.currencyUnit = QStringLiteral("€");
    RangeReport& report = document.report;
    report.from = QDate(2025, 1, 1);
    report.to = QDate(2025, 12, 31);
    // Every date of 2025 is added in order, giving 365 rows. Each row's figures are its day of the
    // year plus 0.5, so 1 January carries 1.5 and 31 December carries 365.5.
    for (QDate day = report.from; day <= report.to; day = day.addDays(1)) {
        DayTotalsRecord totals;
        totals.StatusDate = day.toString(Qt::ISODate);
        totals.Customers = 1;
        totals.PackageNetCharge = totals.PackageTotal = totals.NetTotal = totals.SubTotal =
            day.dayOfYear() + 0.5;
        report.days.append(totals);
    }
    // The totals are set directly rather than summed from the day rows, which add up to 66977.5.
    // The text check therefore looks for these exact figures.
    report.totals.Customers = 365;
    report.totals.PackageNetCharge = 98765.43;
    report.totals.PackageDiscount = 12.5;
    report.totals.PackageTotal = 98752.93;
    report.totals.OtherPurchases = -5.25;
    report.totals.NetTotal = 98747.68;
    report.totals.Discount = 7;
    report.totals.SubTotal = 98740.68;
    // A cashier name that starts with "=" and a package name that starts with the currency sign
    // must both be printed as they stand.
    report.cashiers = {{"Zoë", 200, 60000.5}, {"=evil", 165, 38740.18}};
    report.computers = {{"PC1", 365, 98740.68}};
    report.packages = {{"€ Night", 300, 90000}, {"Gold", 65, 8740.68}};
    // Only the 09:00 hour carries bills, which the text check reads back as the "09:00-10:00" row.
    report.hours.bills[9] = 365;
    report.hours.subTotal[9] = 98740.68;
    // The second chart is four times taller than it is wide. eachChartOnce checks that it still
    // comes out as one whole image.
    document.charts = {{"Income per day", paintedChart({800, 450}, Qt::darkBlue)},
                       {"Share by package", paintedChart({400, 1600}, Qt::darkRed)}};
    return document;
}

// Runs a poppler tool and returns its standard output as UTF-8. If the tool fails to start, runs
// past 60 seconds or exits non-zero, a marker string comes back instead, so the checks that follow
// fail on missing text.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, process.errorString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class PdfExportTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString pdf_;
    QStringList pages_;
    int pageCount_ = 0;

    // Writes the document into the temporary folder. Returns an empty path when the file can't be
    // opened or the writer returns false, and callers test for that with isEmpty.
    QString write(const ReportDocument& document, const QString& name) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !reportpdf::write(document, file, {}))
            return {};
        return path;
    }

private slots:
    // The year report is written and read back once, for the tests that inspect it. pages_ holds
    // pdftotext's text split at form feeds, one entry per page. pageCount_ holds the count pdfinfo
    // reports, so the two can be compared.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        pdf_ = write(yearReport(), QStringLiteral("year.pdf"));
        QVERIFY(!pdf_.isEmpty());
        pages_ = run(QStringLiteral("pdftotext"), {"-layout", pdf_, "-"}).split(u'\f');
        // pdftotext ends the last page with a form feed too.
        if (!pages_.isEmpty() && pages_.last().trimmed().isEmpty())
            pages_.removeLast();
        const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                                  .match(run(QStringLiteral("pdfinfo"), {pdf_}));
        QVERIFY(pages.hasMatch());
        pageCount_ = pages.captured(1).toInt();
    }

    void holdsTheShopTheRangeAndTheTotals() {
        // The pages are joined again so each pattern may match anywhere in the document.
        const QString text = pages_.join(u'\f');
        QVERIFY2(text.contains(kShop), qPrintable(text.left(400)));
        // The expected range text comes from reportperiod::describe itself, so this check does not
        // fix the wording.
        QVERIFY(text.contains(reportperiod::describe({QDate(2025, 1, 1), QDate(2025, 12, 31)})));
        // pdftotext may take the narrow blank after the currency for none.
        const QStringList figures = {"Total Customers\\s+365",
                                     "Net Income from Packages\\s+€ 98765.43",
                                     "Total Discounts given for Packages\\s+€ 12.5",
                                     "Total Income from Packages\\s+€ 98752.93",
                                     "Other Purchases\\s+€ -5.25",
                                     "Net Total\\s+€ 98747.68",
                                     "Discounts for Bills\\s+€ ?7\\n",
                                     "Final Sub Income\\s+€ 98740.68",
                                     "Zoë\\s+200\\s+60000.5",
                                     "=evil\\s+165\\s+38740.18",
                                     "€ Night\\s+300\\s+90000",
                                     "09:00-10:00\\s+365\\s+98740.68",
                                     "By day \\(continued\\)",
                                     "Income per day",
                                     "Share by package"};
        // Each entry is a regular expression. The \s+ parts span the column gaps that -layout
        // leaves between a label and its value.
        for (const QString& figure : figures)
            QVERIFY2(QRegularExpression(figure).match(text).hasMatch(), qPrintable(figure));
    }

    // A year's days take several pages: every day once, and every page that carries days
    // carries the table's header above them.
    void longTableRepeatsItsHeader() {
        // Equal counts prove the form-feed split left exactly one entry per page.
        QCOMPARE(pages_.size(), pageCount_);
        QVERIFY(pageCount_ > 2);
        // A day row is a date at the start of a line, followed by that day's customer count of 1.
        // Capture group 1 is the date.
        const QRegularExpression dayRow(QStringLiteral("^\\s*(2025-\\d\\d-\\d\\d)\\s+1\\s"),
                                        QRegularExpression::MultilineOption);
        const QRegularExpression header(QStringLiteral("^\\s*Day\\s+Customers\\s"),
                                        QRegularExpression::MultilineOption);
        QStringList days;
        int pagesWithDays = 0;
        // Pages without a day row are skipped. On any page that has one, the header must match and
        // must start before the first day row.
        for (const QString& page : std::as_const(pages_)) {
            const QRegularExpressionMatch first = dayRow.match(page);
            if (!first.hasMatch())
                continue;
            ++pagesWithDays;
            const QRegularExpressionMatch top = header.match(page);
            QVERIFY(top.hasMatch() && top.capturedStart() < first.capturedStart());
            for (const QRegularExpressionMatch& row : dayRow.globalMatch(page))
                days << row.captured(1);
        }
        QVERIFY(pagesWithDays > 1);
        // The test needs 365 rows, the year's first and last days at the ends, and 365 distinct
        // dates. Together these show that no day was lost or repeated across page breaks.
        QCOMPARE(days.size(), 365);
        QCOMPARE(days.first(), QStringLiteral("2025-01-01"));
        QCOMPARE(days.last(), QStringLiteral("2025-12-31"));
        QCOMPARE(QSet<QString>(days.begin(), days.end()).size(), 365);
    }

    // Page n of the split must contain "Page n of m", with m taken from pdfinfo; page 3 of 7 must
    // read "Page 3 of 7".
    void everyPageNumbered() {
        for (int page = 1; page <= pageCount_; ++page)
            QVERIFY2(pages_[page - 1].contains(
                         QStringLiteral("Page %1 of %2").arg(page).arg(pageCount_)),
                     qPrintable(QString::number(page)));
    }

    // Each chart is drawn once, whole: a tall one is shrunk to a page, not cut.
    void eachChartOnce() {
        // pdfimages -list prints two header lines, then one line per embedded image.
        const QStringList images =
            run(QStringLiteral("pdfimages"), {"-list", pdf_}).split(u'\n', Qt::SkipEmptyParts);
        // Two header lines, then page, number, type, width, height and more per image.
        QCOMPARE(images.size(), 2 + 2);
        QStringList sizes;
        for (const QString& image : images.mid(2)) {
            const QStringList columns = image.simplified().split(u' ');
            // After simplified() collapses the spaces, columns 3 and 4 are the width and the
            // height.
            sizes << columns.value(3) + u'x' + columns.value(4);
        }
        // The sizes match the painted images, in order, so the tall chart kept all of its pixels.
        QCOMPARE(sizes, QStringList({"800x450", "400x1600"}));
    }

    void emptyRangeSaysSo() {
        ReportDocument empty;
        empty.shopName = kShop;
        empty.report.from = empty.report.to = QDate(2026, 2, 1);
        const QString path = write(empty, QStringLiteral("empty.pdf"));
        const QString text = run(QStringLiteral("pdftotext"), {"-layout", path, "-"});
        // A range with no days must print the notice exactly four times.
        QCOMPARE(text.count(QStringLiteral("Nothing in this range.")), 4);
    }

    void cancelStopsAtTheNextPage() {
        // The progress callback records the count it was given and raises the cancel flag. The
        // writer must then return false, having reported only 1, so it checks the flag before
        // going on to another page.
        std::atomic_bool cancel = false;
        QList<qint64> painted;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const bool complete =
            reportpdf::write(yearReport(), out, {&cancel, [&](qint64 done, qint64) {
                                                     painted << done;
                                                     cancel = true;
                                                 }});
        QVERIFY(!complete);
        QCOMPARE(painted, QList<qint64>{1});
    }
};

QTEST_MAIN(PdfExportTest)
#include "tst_pdfexport.moc"
