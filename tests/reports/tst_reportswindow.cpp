// The Reports window over a small shop: the range picked, the figures read off the window
// thread, the newest answer shown, the tables and charts filled, Escape closing it.
#include "billing/TimeText.h"
#include "reports/ReportCharts.h"
#include "reports/frmReports.h"
#include "store/BillBatch.h"
#include "store/Bills.h"
#include "store/DayTotals.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/WindowTest.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A fixed today, so "this month" is March 2026 on whatever day the test runs.
const QDate kToday(2026, 3, 10);

// Inserts one bill and adds the same amount, with one customer, to that day's totals. The computer
// alternates by bill number: bill 1 goes to PC2, bill 2 to PC1.
void sell(Database& db, qint64 billNo, const QDate& day, const QString& cashier,
          const QString& package, double subTotal, const QTime& time) {
    BillRecord bill;
    bill.BillNo = billNo;
    bill.BillDate = timetext::shortDateText(day);
    bill.BillTime = timetext::timeOfDayText(time);
    bill.Cashier = cashier;
    bill.ComputerNo = QStringLiteral("PC%1").arg(billNo % 2 + 1);
    bill.Package = package;
    bill.SubTotal = bill.Total = subTotal;
    bills::insert(db, bill);
    DayTotalsRecord totals;
    totals.StatusDate = bill.BillDate;
    totals.Customers = 1;
    totals.SubTotal = totals.NetTotal = totals.PackageTotal = subTotal;
    daytotals::addBill(db, totals);
}

// Returns the display text of every row in one column of a model.
QStringList column(QAbstractItemModel* model, int column) {
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

// Share of pixels that are not the background's colour.
double inkedShare(const QImage& image) {
    // The top-left pixel is taken as the background. For a chart this is assumed to be a corner
    // with no ink.
    const QRgb background = image.pixel(0, 0);
    qint64 inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixel(x, y) != background;
    return double(inked) / (double(image.width()) * image.height());
}

} // namespace

class ReportsWindowTest : public WindowTest {
    Q_OBJECT

    QPointer<frmReports> window;

    // The window gets the "Rs" currency and kToday. The wait lasts up to 20 seconds, until
    // isCurrent reports that the figures for the picked range are shown.
    void open() {
        ShopSettings settings;
        settings.currencyUnit = QStringLiteral("Rs");
        window = new frmReports(db(), settings, kToday);
        window->show();
        QVERIFY(QTest::qWaitFor([&] { return window->isCurrent(); }, 20000));
    }

    // Changing the combo's index starts a new read, so the method waits again until the window is
    // current.
    void pick(int period) {
        child<QComboBox>(window, "cboPeriod")->setCurrentIndex(period);
        QVERIFY(QTest::qWaitFor([&] { return window->isCurrent(); }, 20000));
    }

    QString label(const char* name) { return child<QLabel>(window, name)->text(); }

    // The next file dialog is answered with `path`, or cancelled when it is empty.
    void answerFileDialog(const QString& path) {
        // The zero timer fires once the event loop runs again, which happens inside the file
        // dialog's modal loop, so the active modal widget is the dialog. accept is reached through
        // QDialog, where it is public.
        QTimer::singleShot(0, this, [path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    QString status() { return label("lblStatus"); }

private slots:
    // init runs before each test. It sells on February's last day at 23:30, twice on 1 March at
    // 00:15 and 09:05, and once in July 2025.
    void init() {
        // February's last day, a day of March, and one bill last year.
        sell(db(), 1, QDate(2026, 2, 28), "anne", "Gold", 12.5, QTime(23, 30));
        sell(db(), 2, QDate(2026, 3, 1), "bob", "Silver", 4, QTime(0, 15));
        sell(db(), 3, QDate(2026, 3, 1), "anne", "Gold", 7.25, QTime(9, 5));
        sell(db(), 4, QDate(2025, 7, 4), "anne", "Silver", 100, QTime(14, 0));
    }

    // This month is March, which holds two bills: 4 + 7.25 = 11.25. Hour row 0 counts the 00:15
    // bill, and row 9 carries the 7.25 bill sold at 09:05.
    void opensOnThisMonth() {
        open();
        QCOMPARE(label("lblRange"), QStringLiteral("1–31 March 2026"));
        QCOMPARE(label("lblCustomers"), QStringLiteral("2"));
        QCOMPARE(label("lblSubTotal"), QStringLiteral("Rs 11.25"));
        auto* days = child<QTableView>(window, "tblDays")->model();
        QCOMPARE(column(days, 0), QStringList({"2026-03-01"}));
        auto* hours = child<QTableView>(window, "tblHours")->model();
        QCOMPARE(hours->rowCount(), 24);
        QCOMPARE(hours->index(0, 1).data().toString(), QStringLiteral("1"));
        QCOMPARE(hours->index(9, 2).data().toString(), QStringLiteral("7.25"));
    }

    void eachPeriodShowsItsRange_data() {
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("picked");
        QTest::addColumn<QDate>("pickedTo");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("customers");
        QTest::addColumn<QString>("subTotal");
        QTest::addColumn<QStringList>("packages");
        // Period is the combo index. From 10 March, last month is February, which holds only bill
        // 1 at 12.5.
        QTest::newRow("last month") << 3 << QDate() << QDate() << "1–28 February 2026"
                                    << "1"
                                    << "Rs 12.5" << QStringList({"Gold"});
        // The custom range is picked backwards across the month's end and midnight. It takes three
        // bills: 12.5 + 4 + 7.25 = 23.75.
        QTest::newRow("across the month's end and midnight")
            << 5 << QDate(2026, 3, 1) << QDate(2026, 2, 28) << "28 February – 1 March 2026"
            << "3"
            << "Rs 23.75" << QStringList({"Gold", "Silver"});
        // A year range uses the picked date's year, 2025, which holds only the 100 bill.
        QTest::newRow("last year") << 4 << QDate(2025, 1, 1) << QDate()
                                   << "1 January – 31 "
                                      "December 2025"
                                   << "1"
                                   << "Rs 100" << QStringList({"Silver"});
        // A day without bills shows 0 and "Rs 0", and leaves the package table empty.
        QTest::newRow("a day without bills") << 0 << QDate(2026, 3, 2) << QDate() << "2 March 2026"
                                             << "0"
                                             << "Rs 0" << QStringList();
    }
    void eachPeriodShowsItsRange() {
        QFETCH(int, period);
        QFETCH(QDate, picked);
        QFETCH(QDate, pickedTo);
        QFETCH(QString, range);
        QFETCH(QString, customers);
        QFETCH(QString, subTotal);
        QFETCH(QStringList, packages);
        open();
        // The dates are set before the period is picked, so the pick reads them.
        if (picked.isValid())
            child<QDateEdit>(window, "dtpFrom")->setDate(picked);
        if (pickedTo.isValid())
            child<QDateEdit>(window, "dtpTo")->setDate(pickedTo);
        pick(period);
        QCOMPARE(label("lblRange"), range);
        QCOMPARE(label("lblCustomers"), customers);
        QCOMPARE(label("lblSubTotal"), subTotal);
        QCOMPARE(column(child<QTableView>(window, "tblPackages")->model(), 0), packages);
        // Tab 3 holds the package chart, drawn when the tab is shown. It must carry one series
        // even when the range has no packages.
        child<QTabWidget>(window, "tabBreakdowns")->setCurrentIndex(3);
        QCOMPARE(child<QChartView>(window, "chtPackages")->chart()->series().size(), 1);
    }

    // Periods picked one after another faster than the figures come: only the last is shown,
    // and the window never waited for any of them.
    void onlyTheNewestAnswerIsShown() {
        open();
        QSignalSpy shown(window.data(), &frmReports::reportShown);
        auto* period = child<QComboBox>(window, "cboPeriod");
        // The last pick, index 3, is last month, so February's figures must win.
        for (int kind : {3, 2, 4, 3})
            period->setCurrentIndex(kind);
        // Read on the window thread, the figures would be there already.
        QVERIFY(!window->isCurrent());
        QCOMPARE(status(), QStringLiteral("Reading the figures…"));
        QVERIFY(QTest::qWaitFor([&] { return window->isCurrent(); }, 20000));
        // The extra wait lets any older answer arrive; it must not replace February.
        QTest::qWait(100);
        QCOMPARE(label("lblRange"), QStringLiteral("1–28 February 2026"));
        QCOMPARE(label("lblCustomers"), QStringLiteral("1"));
        // reportShown may fire at most twice over the four picks.
        QVERIFY(shown.size() <= 2);
    }

    void chartsAreDrawn_data() {
        QTest::addColumn<int>("period");
        QTest::newRow("a month, per day") << 2;
        QTest::newRow("a year, per month") << 4;
    }
    void chartsAreDrawn() {
        QFETCH(int, period);
        open();
        pick(period);
        // Each tab's chart is drawn when the tab is first shown.
        auto* tabs = child<QTabWidget>(window, "tabBreakdowns");
        // The names follow the tab order, so selecting tab i draws names[i].
        const QStringList names = {"chtDays", "chtCashiers", "chtComputers", "chtPackages",
                                   "chtHours"};
        for (int tab = 0; tab < names.size(); ++tab) {
            tabs->setCurrentIndex(tab);
            QChartView* view = child<QChartView>(window, names[tab]);
            QVERIFY2(!view->chart()->series().isEmpty(), qPrintable(names[tab]));
        }
        // The charts are also built from a hand-made report and rendered at 400x300. More than 2%
        // of the pixels must differ from the background.
        RangeReport report;
        report.from = QDate(2026, 2, 28);
        report.to = QDate(2026, 3, 1);
        report.packages = {{"Gold", 2, 19.75}, {"Silver", 1, 4}};
        report.hours.bills[9] = 3;
        for (QChart* chart :
             {reportcharts::packageShare(report), reportcharts::usageByHour(report)}) {
            const QImage image = reportcharts::render(chart, QSize(400, 300));
            QCOMPARE(image.size(), QSize(400, 300));
            QVERIFY2(inkedShare(image) > 0.02, "the chart came out blank");
        }
        RangeReport empty;
        const QImage blank =
            reportcharts::render(reportcharts::packageShare(empty), QSize(400, 300));
        // A package chart over an empty report must have less ink than the filled one.
        QVERIFY(inkedShare(blank) < inkedShare(reportcharts::render(
                                        reportcharts::packageShare(report), QSize(400, 300))));
    }

    // Each export goes through the owner's choice of file and ends in the file, written whole.
    void exportsWriteTheChosenFile_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("menuEntry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("begins");
        // A menuEntry of -1 means the button is clicked. Otherwise that entry of the button's menu
        // is triggered. CSV files must begin with the UTF-8 byte order mark and then their header,
        // and the PDF must begin with %PDF.
        QTest::newRow("bills") << "cmdExportBills" << -1 << "bills.csv"
                               << QByteArray("\xEF\xBB\xBF") + "Bill No,";
        QTest::newRow("a table") << "cmdExportTable" << 1 << "days.csv"
                                 << QByteArray("\xEF\xBB\xBF") + "Day,";
        QTest::newRow("the report") << "cmdExportPdf" << -1 << "report.pdf" << QByteArray("%PDF");
    }
    void exportsWriteTheChosenFile() {
        QFETCH(QString, button);
        QFETCH(int, menuEntry);
        QFETCH(QString, name);
        QFETCH(QByteArray, begins);
        // Records every message box shown; the list must stay empty for a successful export.
        ScriptedMessageBoxes boxes;
        open();
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        answerFileDialog(path);
        auto* press = child<QPushButton>(window, button);
        if (menuEntry >= 0)
            press->menu()->actions().at(menuEntry)->trigger();
        else
            press->click();
        // The export finishes without blocking the test, so the test polls the status for up to 10
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(status().startsWith("Exported to"), 10000);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray content = written.readAll();
        QVERIFY2(content.startsWith(begins), content.left(40).constData());
        // Once the export is done, the progress bar is hidden and the button is enabled again.
        QVERIFY(!child<QProgressBar>(window, "prgExport")->isVisible());
        QVERIFY(press->isEnabled());
        QVERIFY(boxes.shown.isEmpty());
    }

    void aCancelledChoiceWritesNothing() {
        open();
        QTemporaryDir folder;
        answerFileDialog(QString());
        child<QPushButton>(window, "cmdExportPdf")->click();
        // A short wait gives a cancelled choice time to do anything it would do. The folder must
        // stay empty and the status must not report an export.
        QTest::qWait(50);
        QVERIFY(QDir(folder.path()).isEmpty());
        QVERIFY(!status().startsWith("Exported"));
    }

    // A long export shows its progress and stops at Cancel, leaving no file behind.
    void aLongExportCanBeCancelled() {
        // 20000 bills on 2 March make the bills export long enough for progress to be seen.
        billbatch::insert(db(), 20000, [](qint64 i, BillRecord& bill) {
            bill.BillNo = 100 + i;
            bill.BillDate = timetext::shortDateText(QDate(2026, 3, 2));
            bill.BillTime = timetext::timeOfDayText(QTime(12, 0));
            bill.Cashier = QStringLiteral("anne");
            bill.SubTotal = 1;
        });
        open();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bills.csv"));
        answerFileDialog(path);
        child<QPushButton>(window, "cmdExportBills")->click();
        auto* progress = child<QProgressBar>(window, "prgExport");
        // While exporting, the progress bar is visible and the other export button is disabled.
        QVERIFY(progress->isVisible());
        QVERIFY(!child<QPushButton>(window, "cmdExportPdf")->isEnabled());
        // Cancelled as soon as the bar first moves, as a cashier watching it would.
        int cancelledAt = -1;
        // Cancels on the first value above zero. A value strictly between 0 and 100 shows the
        // export stopped partway.
        connect(progress, &QProgressBar::valueChanged, this, [&](int value) {
            if (cancelledAt < 0 && value > 0) {
                cancelledAt = value;
                child<QPushButton>(window, "cmdCancelExport")->click();
            }
        });
        QTRY_COMPARE_WITH_TIMEOUT(status(),
                                  QStringLiteral("Export cancelled; nothing was written."), 30000);
        QVERIFY(cancelledAt > 0 && cancelledAt < 100);
        // Cancelling must remove the partly written file, leaving the folder empty.
        QVERIFY(!QFile::exists(path));
        QVERIFY(QDir(folder.path()).isEmpty());
    }

    void escapeCloses() {
        open();
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_Escape);
        // The QPointer becomes null only once the window is deleted, so Escape must both close and
        // destroy it.
        QVERIFY(QTest::qWaitFor([&] { return window.isNull(); }, 2000));
    }
};

QTEST_MAIN(ReportsWindowTest)
#include "tst_reportswindow.moc"
