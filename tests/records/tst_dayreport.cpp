/*
 * Checks the read-only day report window, frmStatus, against a database seeded for each test and a
 * clock pinned with FixedClock. The report shows eight figures, each in a value label beside a
 * caption, with a currency unit label after every figure except the customer count. The tests
 * cover a day with no bills, summed totals that stay fixed after a later bill or midnight, the
 * layout of captions, rules and notes, and the desk's way of opening the window.
 */
#include "billing/TimeText.h"
#include "records/DayReport.h"
#include "records/frmStatus.h"
#include "shell/ChildWindows.h"
#include "shell/frmQuillmere.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/DayTotals.h"
#include "tests/support/RecordsFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowTest.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
// Value labels in row order from top to bottom, which the layout test checks; values() reads them
// in this order, so every expected list follows it too.
const char* const kValues[] = {"lblCustomers",    "lblPackageNetCharge", "lblPackageDiscount",
                               "lblPackageTotal", "lblOtherPurchases",   "lblNetTotal",
                               "lblDiscount",     "lblSubTotal"};
// Seven unit labels for rows 1 to 7; row 0, the customer count, has none, so lblC1 sits on row 1.
const char* const kUnits[] = {"lblC1", "lblC2", "lblC3", "lblC4", "lblC5", "lblC6", "lblC7"};

QLabel* label(QWidget* window, const char* name) {
    return WindowTest::child<QLabel>(window, name);
}

QStringList values(QWidget* window) {
    QStringList texts;
    for (const char* name : kValues)
        texts << label(window, name)->text();
    return texts;
}

// Top of each widget, for checking the order of rows and rules.
int top(QWidget* window, const char* name) {
    return WindowTest::child(window, name)->geometry().top();
}
} // namespace

class DayReportTest : public WindowTest {
    Q_OBJECT
private slots:
    void aDayWithoutBillsShowsZeros() {
        // Yesterday's figures are never today's.
        daytotals::addBill(db(), {QStringLiteral("2/29/24"), 1, 90, 9, 81, 5, 86, 4, 82});
        // The clock is set to the day after the seeded bill, so that bill must be left out and
        // every figure reads 0.
        FixedClock clock(QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
        ShopSettings settings;
        settings.currencyUnit = QStringLiteral("LKR");
        auto* report = new frmStatus(db(), settings);
        report->show();
        QCOMPARE(report->objectName(), QStringLiteral("frmStatus"));
        QCOMPARE(report->windowTitle(), QStringLiteral("Status"));
        // Zero shows as a bare 0 in all eight value labels.
        QCOMPARE(values(report), QStringList(8, QStringLiteral("0")));
        // Every unit label takes the shop's currencyUnit setting.
        for (const char* unit : kUnits)
            QCOMPARE(label(report, unit)->text(), QStringLiteral("LKR"));
        // With no push buttons, the window offers no control for refreshing its figures.
        QVERIFY(report->findChildren<QPushButton*>().isEmpty());
    }

    void todaysTotalsAreShownAsStoredAndNotRefreshed() {
        // Dates are stored as short date text, so bills written with this text belong to the
        // report's day.
        const QString today = timetext::shortDateText(QDate(2024, 3, 1));
        daytotals::addBill(db(), {today, 1, 90, 9, 81, 12.5, 93.5, 4.05, 89.45});
        daytotals::addBill(db(), {today, 1, 30, 0, 30, 0, 30, 0, 30});
        FixedClock clock(QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)));
        ShopSettings settings;
        settings.currencyUnit = QStringLiteral("$");
        auto* report = new frmStatus(db(), settings);
        report->show();
        // Each figure is the sum of that field over both bills, e.g. 89.45 + 30 = 119.45 for the
        // sub total and 1 + 1 = 2 customers; 12.5 shows with no trailing zero.
        const QStringList expected = {"2", "120", "9", "111", "12.5", "123.5", "4.05", "119.45"};
        QCOMPARE(values(report), expected);
        for (const char* unit : kUnits)
            QCOMPARE(label(report, unit)->text(), QStringLiteral("$"));

        // Neither a later bill nor midnight changes an open report, not even when it is shown
        // and activated again, which is when a refresh would happen. Either would change it:
        // the day now holds three bills, and after midnight a new day holds none.
        daytotals::addBill(db(), {today, 1, 60, 0, 60, 0, 60, 0, 60});
        // Checked against dayReport directly, so the store is known to have changed, and an
        // unchanged window below can only mean the window kept its first figures.
        QCOMPARE(dayReport(db(), QDate(2024, 3, 1)).Customers, QStringLiteral("3"));
        clock.set(QDateTime(QDate(2024, 3, 2), QTime(0, 0, 1)));
        // ::today() follows the fixed clock, so the new day already reads 0.
        QCOMPARE(dayReport(db(), ::today()).Customers, QStringLiteral("0"));
        QCoreApplication::processEvents();
        report->hide();
        report->show();
        report->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(report));
        // An explicit WindowActivate makes sure the activation handler runs even if the platform
        // did not deliver one.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(report, &activate);
        QCoreApplication::processEvents();
        QCOMPARE(values(report), expected);
    }

    void captionsRulesAndNotesAreAsDesigned() {
        auto* report = new frmStatus(db(), ShopSettings{});
        report->show();
        const QStringList captions = {"Total Customers",
                                      "Net Income from Packages",
                                      "Total Discounts given for Packages",
                                      "Total Income from Packages",
                                      "Other Purchases",
                                      "Net Total",
                                      "Discounts for Bills",
                                      "Final Sub Income"};
        for (int row = 0; row < 8; ++row) {
            const QString name = QLatin1String(kValues[row]) + QLatin1String("Caption");
            // Each caption is named after its value label plus Caption and must be centred on the
            // same line as that value.
            QLabel* caption = child<QLabel>(report, name);
            QCOMPARE(caption->text(), captions[row]);
            QCOMPARE(caption->geometry().center().y(),
                     label(report, kValues[row])->geometry().center().y());
            if (row > 0) {
                // The unit for row n is kUnits[n - 1], level with the value it follows.
                QCOMPARE(label(report, kUnits[row - 1])->geometry().center().y(),
                         label(report, kValues[row])->geometry().center().y());
                QVERIFY(top(report, kValues[row]) > top(report, kValues[row - 1]));
            }
            // Only Total Income from Packages and Final Sub Income are bold.
            const bool bold = row == 3 || row == 7;
            QCOMPARE(label(report, kValues[row])->font().bold(), bold);
        }
        QCOMPARE(label(report, "lblC1")->font().bold(), false);

        // Rules stand under rows 1, 4, 6 and 7.
        const QList<QFrame*> lines =
            report->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^lineAfterRow")));
        QCOMPARE(lines.size(), 4);
        // Zero-based row indices; the frames are named one-based, so row 0 gives lineAfterRow1.
        const int under[] = {0, 3, 5, 6};
        for (int i = 0; i < 4; ++i) {
            auto* line = child<QFrame>(report, QStringLiteral("lineAfterRow%1").arg(under[i] + 1));
            QCOMPARE(line->frameShape(), QFrame::HLine);
            // Each rule must fall strictly between the top of its row and the top of the next row.
            QVERIFY(line->geometry().top() > top(report, kValues[under[i]]));
            QVERIFY(line->geometry().bottom() < top(report, kValues[under[i] + 1]));
        }

        // Texts are compared exactly, including the double spaces after the minus and plus signs.
        const char* notes[] = {
            "Total Income from Packages = Net Income from Packages -  Total Discounts given for "
            "Packages",
            "Net Total = Total Income from Packages +  Other Purchases",
            "Final Sub Income = Net Total - Discounts for Bills"};
        for (int i = 0; i < 3; ++i) {
            QLabel* note = child<QLabel>(report, QStringLiteral("lblNote%1").arg(i + 1));
            QCOMPARE(note->text(), QString::fromLatin1(notes[i]));
            QVERIFY(note->font().italic());
            QCOMPARE(note->font().pointSizeF(), 8.25);
            // All three notes sit below the last row.
            QVERIFY(note->geometry().top() > top(report, "lblSubTotal"));
        }
        QCOMPARE(report->font().family(), QStringLiteral("Calibri"));
        QCOMPARE(report->font().pointSizeF(), 9.75);
    }

    void theDeskOpensTheReportThroughItsSeam() {
        frmQuillmere desk(db(), ShopSettings{});
        desk.showLoggedIn(Session{QStringLiteral("admin"), true});
        // The report comes with WA_DeleteOnClose and no parent; it is never closed here, so the
        // test deletes it.
        QWidget* window = ChildWindows::report(db(), desk);
        QVERIFY(qobject_cast<frmStatus*>(window));
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!window->parent());
        delete window;
    }
};

QTEST_MAIN(DayReportTest)
#include "tst_dayreport.moc"
