/*
 * Drives the desk window against a seeded shop database to check that each running usage's usage
 * time and charge, the panel's sum and the red marking of long usages follow the clock and the
 * shop settings. Each test seeds packages and usages through addPackage and addUsage, then
 * openDesk builds the window, so rows must be seeded before the desk opens. Later changes reach
 * the desk only through storeChanged or applySettings. A fixed clock pins the time for hand-worked
 * figures. FastClock and the statement tracer check that ticks repaint only rows whose minute
 * moved, run no statement and stay cheap on the CPU.
 */
#include "shell/FittingLabel.h"
#include "shell/UsageListModel.h"
#include "shell/frmQuillmere.h"
#include "store/Database.h"
#include "store/Packages.h"
#include "store/Settings.h"
#include "store/ShopSettings.h"
#include "store/Sqlite.h"
#include "store/Usages.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

namespace {
const QDate kDay(2026, 3, 14);
// Every fixed clock below sits at 2:05:09 PM, so each start given as a time of day is measured
// back from it. For example, a 1:05:00 PM start has run 60 minutes once the seconds are dropped.
const QDateTime kAfternoon(kDay, QTime(14, 5, 9));

// Runs sixty times as fast as the wall clock from a given moment: every usage's minutes move
// with every tick of the desk.
class FastClock : public Clock {
public:
    explicit FastClock(QDateTime from) : from_(std::move(from)) {
        started_.start();
        Clock::install(this);
    }
    ~FastClock() override { Clock::install(nullptr); }
    // Each real millisecond adds 60 ms, so after one second of wall time now() is a minute past
    // from_. Every usage therefore crosses a minute boundary about once a real second.
    QDateTime now() const override { return from_.addMSecs(started_.elapsed() * 60); }

private:
    QDateTime from_;
    QElapsedTimer started_;
};

// Callback for sqlite3_trace_v2. The context points at the test's int counter, and each traced
// statement adds one to it.
int countStatement(unsigned, void* context, void*, void*) {
    ++*static_cast<int*>(context);
    return 0;
}

// Returns the user plus system CPU time of the whole process in seconds, so the measured share
// includes the test's own work as well as the desk's.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Spins a nested event loop for ms milliseconds so the desk's timers really fire, which a plain
// sleep would not allow.
void runEventLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Loose check for a strongly red pixel that tolerates antialiasing: (200, 40, 40) counts, while
// (200, 100, 40) does not.
bool isRed(const QColor& c) {
    return c.red() > 150 && c.green() < 80 && c.blue() < 80;
}
} // namespace

// The desk's running usages show their usage time and charge so far, ticking with the clock.
class DeskChargesTest : public WindowTest {
    Q_OBJECT

    frmQuillmere* desk = nullptr;
    // Handed to each new desk and reset in init, so one row's or test's changes do not leak into
    // the next.
    ShopSettings settings;

    void addPackage(qint64 id, const QString& name, const QString& charge,
                    const QString& discount = QStringLiteral("0")) {
        packages::insert(db(), {id, name, charge, discount, QStringLiteral("(None)")});
    }
    void addUsage(qint64 id, const QString& packageName, const QString& from) {
        // Customer and machine names come from the id, so id 7 gives PC-07, zero-padded to two
        // digits. from is a time of day with no date.
        usages::insert(db(),
                       {id, QStringLiteral("Kim %1").arg(id),
                        QStringLiteral("PC-%1").arg(id, 2, 10, QChar(u'0')), packageName, from});
    }
    void openDesk() {
        // The desk reads what was seeded before this call; anything written later needs
        // storeChanged to show.
        desk = new frmQuillmere(db(), settings, QString());
        desk->show();
        desk->showLoggedIn(Session{QStringLiteral("Admin"), true});
        // Makes the desk the active window so QTest's mouse and key events reach it.
        QApplication::setActiveWindow(desk);
    }
    QListView* list() { return child<QListView>(desk, "lisNetUsers"); }
    UsageListModel* model() { return qobject_cast<UsageListModel*>(list()->model()); }
    QString shown(int row, int role) { return model()->index(row).data(role).toString(); }
    bool marked(int row) { return model()->index(row).data(UsageListModel::MarkedRole).toBool(); }
    QString chargesSoFar() { return child<FittingLabel>(desk, "lblChargesSoFar")->text(); }
    // The checkout window of the usage in `row`, opened from the desk.
    QWidget* checkOut(int row) {
        // Clicks the centre of the row to select it, then clicks the checkout button. The new
        // window is looked up among the visible windows by object name, and nullptr means no
        // checkout window opened.
        const QRect rect = list()->visualRect(model()->index(row));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseClick(child<QWidget>(desk, "cmdCheckout"), Qt::LeftButton);
        for (QWidget* window : visibleWindows<QWidget>())
            if (window->objectName() == QLatin1String("frmCheckout"))
                return window;
        return nullptr;
    }

private slots:
    // The comma operator resets the settings, then sets the currency unit to Rs, which every
    // expected figure below carries.
    void init() { settings = ShopSettings{}, settings.currencyUnit = QStringLiteral("Rs"); }
    void cleanup() {
        WindowTest::cleanup();
        desk = nullptr;
    }

    // The desk shows what checkout opens with at the same moment; the hand-worked figures catch
    // both going wrong together.
    void chargeIsCheckoutsCharge_data() {
        QTest::addColumn<QString>("charge");
        QTest::addColumn<QString>("packageDiscount");
        QTest::addColumn<int>("roundPlaces");
        QTest::addColumn<int>("shopDiscount");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("usageTime");
        QTest::addColumn<QString>("subTotal");
        // The usage started at 12:35 and it is now 2:05, so it has run 90 minutes. At 60 an hour
        // that is 90, and the package's 10 % off leaves 81.
        QTest::newRow("package discount")
            << "60"
            << "10" << 2 << 0 << "12:35:00 PM" << kAfternoon << "01:30"
            << "81";
        // 50 minutes at 45.50 is 37.92; 5 % of it 1.9.
        QTest::newRow("odd rate, shop discount")
            << "45.50"
            << "0" << 2 << 5 << "1:15:00 PM" << kAfternoon << "00:50"
            << "36.02";
        // 65 minutes at 25 an hour is 27.08, which shows as 27 with 0 places.
        QTest::newRow("rounded to whole") << "25"
                                          << "0" << 0 << 0 << "1:00:00 PM" << kAfternoon << "01:05"
                                          << "27";
        // Both times lose their seconds before subtracting, so 2:05 minus 1:59 is 6 minutes and
        // charges 6, though only 5 min 10 s passed.
        QTest::newRow("seconds dropped") << "60"
                                         << "0" << 2 << 0 << "1:59:59 PM" << kAfternoon << "00:06"
                                         << "6";
        // 11:40 PM to 00:20 the next day counts as 40 minutes, not a negative span. At 30 an hour
        // that is 20.
        QTest::newRow("across midnight")
            << "30"
            << "0" << 2 << 0 << "11:40:00 PM" << QDateTime(kDay.addDays(1), QTime(0, 20)) << "00:40"
            << "20";
        // The clock was put back after the start: checkout counts on round to the next day.
        QTest::newRow("started in the future")
            << "60"
            << "0" << 2 << 0 << "3:00:00 PM" << kAfternoon << "23:05"
            << "1385";
    }
    void chargeIsCheckoutsCharge() {
        QFETCH(QString, charge);
        QFETCH(QString, packageDiscount);
        QFETCH(int, roundPlaces);
        QFETCH(int, shopDiscount);
        QFETCH(QString, from);
        QFETCH(QDateTime, now);
        QFETCH(QString, usageTime);
        QFETCH(QString, subTotal);
        // Pins now for the whole row. In the future row, a 3:00 PM start against 2:05 PM wraps to
        // the next day: 24 h less 55 min is 23:05, or 1385 minutes, which at 60 an hour charges
        // 1385.
        FixedClock clock(now);
        settings.roundPlaces = roundPlaces;
        settings.discountPercent = qint16(shopDiscount);
        addPackage(1, QStringLiteral("Gaming"), charge, packageDiscount);
        // The usage names its package in lower case yet must be charged at the Gaming rate, so the
        // expected figures require package names to match without regard to case.
        addUsage(1, QStringLiteral("gaming"), from);
        // Records each message box in boxes.shown.
        ScriptedMessageBoxes boxes;
        openDesk();

        // The time text reads as a label, then " : ", then hh:mm. Section 1 keeps only the hh:mm
        // part so it can be compared with checkout's field.
        QCOMPARE(shown(0, UsageListModel::UsageTimeTextRole).section(QStringLiteral(" : "), 1),
                 usageTime);
        // On failure the whole charge text is printed, so a wrong prefix or figure is visible.
        QVERIFY2(
            shown(0, UsageListModel::ChargeTextRole).endsWith(QStringLiteral(": Rs ") + subTotal),
            qPrintable(shown(0, UsageListModel::ChargeTextRole)));
        QCOMPARE(chargesSoFar(), QStringLiteral("Rs ") + subTotal);

        // Checkout opens at the same fixed moment, so its usage time and subtotal must match the
        // desk's to the character.
        QWidget* checkout = checkOut(0);
        QVERIFY(checkout);
        QCOMPARE(child<QLineEdit>(checkout, "txtUsageTime")->text(), usageTime);
        QCOMPARE(child<QLineEdit>(checkout, "txtSubTotal")->text(), subTotal);
    }

    // The panel sums every running usage, follows the clock, and names no charge for a usage
    // that cannot be billed.
    void overviewTotals() {
        FixedClock clock(kAfternoon);
        addPackage(1, QStringLiteral("Hour"), QStringLiteral("60"));
        addPackage(2, QStringLiteral("Half"), QStringLiteral("30"));
        addUsage(1, QStringLiteral("Hour"), QStringLiteral("1:05:00 PM")); // 60
        addUsage(2, QStringLiteral("Half"), QStringLiteral("1:35:00 PM")); // 15
        // No package is named Gone, so this usage has no rate. It still counts among the customers
        // in but adds nothing to the sum, and its charge shows as "-".
        addUsage(3, QStringLiteral("Gone"), QStringLiteral("1:35:00 PM"));
        openDesk();
        // 60 for an hour on Hour plus 15 for 30 minutes on Half.
        QCOMPARE(chargesSoFar(), QStringLiteral("Rs 75"));
        QCOMPARE(child<FittingLabel>(desk, "lblCustomersIn")->text(), QStringLiteral("3"));
        QCOMPARE(shown(2, UsageListModel::ChargeTextRole).trimmed(), QStringLiteral("Charge : -"));

        clock.set(kAfternoon.addSecs(60 * 10));
        // Ten minutes on, Hour is at 70 and Half at 20. QTRY gives the desk's timer up to 2.5 s to
        // notice the new time.
        QTRY_COMPARE_WITH_TIMEOUT(chargesSoFar(), QStringLiteral("Rs 90"), 2500);

        // The row is removed from the store directly. The total drops to Half's 20 only once
        // storeChanged names the usages table.
        usages::remove(db(), 1);
        desk->storeChanged(QStringLiteral("usages"));
        QCOMPARE(chargesSoFar(), QStringLiteral("Rs 20"));
        ShopSettings euros = settings;
        euros.currencyUnit = QStringLiteral("EUR");
        // The new currency unit reaches both the panel and each row at once, with no reload in
        // between.
        desk->applySettings(euros);
        QCOMPARE(chargesSoFar(), QStringLiteral("EUR 20"));
        QVERIFY(shown(0, UsageListModel::ChargeTextRole).endsWith(QStringLiteral("EUR 20")));
    }

    // A usage running longer than the shop's limit shows its usage time in red; the others do
    // not. The two usages have run 35 and 95 minutes.
    void longUsageMarked_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("shortMarked");
        QTest::addColumn<bool>("longMarked");
        // The usages have run 35 and 95 minutes. A limit of 60 marks only the long one, and 30
        // marks both. A usage must run past the limit, not reach it, so 95 marks neither while 94
        // marks the long one. 0 turns marking off.
        QTest::newRow("an hour") << 60 << false << true;
        QTest::newRow("below both") << 30 << true << true;
        QTest::newRow("the long one's own minutes") << 95 << false << false;
        QTest::newRow("a minute less") << 94 << false << true;
        QTest::newRow("0 marks none") << 0 << false << false;
    }
    void longUsageMarked() {
        QFETCH(int, limit);
        QFETCH(bool, shortMarked);
        QFETCH(bool, longMarked);
        FixedClock clock(kAfternoon);
        addPackage(1, QStringLiteral("Hour"), QStringLiteral("60"));
        addUsage(1, QStringLiteral("Hour"), QStringLiteral("1:30:00 PM"));
        // Row 0 is taken to be the 35-minute usage from 1:30 PM and row 1 the 95-minute one from
        // 12:30 PM.
        addUsage(2, QStringLiteral("Hour"), QStringLiteral("12:30:00 PM"));
        settings.markAfterMinutes = limit;
        openDesk();
        QCOMPARE(marked(0), shortMarked);
        QCOMPARE(marked(1), longMarked);

        // Grabs the rendered list so the check covers what is painted, not just the MarkedRole
        // value.
        const QImage shot = list()->viewport()->grab().toImage();
        const auto redIn = [&shot, this](int row) {
            const QRect rect = list()->visualRect(model()->index(row));
            int red = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    red += isRed(shot.pixelColor(x, y)) ? 1 : 0;
            return red;
        };
        // More than 20 red pixels counts as drawn red, and none at all counts as plain. A count
        // from 1 to 20 fails both comparisons, so a faint or partial tint is caught.
        QCOMPARE(redIn(0) > 20, shortMarked);
        QCOMPARE(redIn(0) == 0, !shortMarked);
        QCOMPARE(redIn(1) > 20, longMarked);
        QCOMPARE(redIn(1) == 0, !longMarked);
    }

    // A new limit takes effect on the running desk, saved at this till or at another.
    void markingFollowsTheSettings() {
        FixedClock clock(kAfternoon);
        addPackage(1, QStringLiteral("Hour"), QStringLiteral("60"));
        addUsage(1, QStringLiteral("Hour"), QStringLiteral("1:30:00 PM"));
        addUsage(2, QStringLiteral("Hour"), QStringLiteral("12:30:00 PM"));
        openDesk();
        // With the stock settings neither usage is marked.
        QVERIFY(!marked(0) && !marked(1));

        ShopSettings hour = settings;
        hour.markAfterMinutes = 60;
        desk->applySettings(hour);
        QVERIFY(!marked(0) && marked(1));

        // A save at another till is imitated by writing the record straight to the store. The desk
        // picks it up only when storeChanged names the settings.
        SettingsRecord record = *settings::load(db());
        record.MarkAfterMinutes = 30;
        QVERIFY(settings::save(db(), record));
        desk->storeChanged(QStringLiteral("settings"));
        QCOMPARE(desk->shopSettings().markAfterMinutes, 30);
        QVERIFY(marked(0) && marked(1));

        record.MarkAfterMinutes = 0;
        QVERIFY(settings::save(db(), record));
        // "all" reloads the settings too, so the saved 0 clears both marks.
        desk->storeChanged(QStringLiteral("all"));
        QVERIFY(!marked(0) && !marked(1));
    }

    // Each second the figures follow the clock from what was read at the last reload: no
    // statement runs, and only entries whose minute moved are repainted.
    void ticksWithoutReadingTheShop() {
        // sqlite3_trace_v2 needs the raw connection handle, so the statement count cannot run
        // without it.
        QVERIFY2(db().handle(), "the statement count needs the shop file");
        FixedClock clock(kAfternoon);
        addPackage(1, QStringLiteral("Hour"), QStringLiteral("60"));
        addUsage(1, QStringLiteral("Hour"), QStringLiteral("1:05:00 PM"));
        addUsage(2, QStringLiteral("Hour"), QStringLiteral("2:00:00 PM"));
        openDesk();
        int statements = 0;
        // Tracing starts only after the desk has loaded, so its first reads are not counted.
        sqlite3_trace_v2(db().handle(), SQLITE_TRACE_STMT, countStatement, &statements);
        QSignalSpy repainted(model(), &QAbstractItemModel::dataChanged);

        // Thirty seconds later no minute has changed yet, so two ticks repaint nothing.
        clock.set(kAfternoon.addSecs(30));
        QTest::qWait(2200);
        QCOMPARE(repainted.count(), 0);
        // At 2:06:09 both usages move a minute, which must give exactly two dataChanged signals.
        // Further ticks within the same minute add none.
        clock.set(kAfternoon.addSecs(60));
        QTRY_COMPARE_WITH_TIMEOUT(repainted.count(), 2, 1500);
        QTest::qWait(1100);
        QCOMPARE(repainted.count(), 2);
        // Usage 1 now runs 61 minutes, charging 61. Usage 2 started at 2:00 PM and runs 6, so the
        // panel shows 67.
        QVERIFY(shown(0, UsageListModel::ChargeTextRole).endsWith(QStringLiteral("Rs 61")));
        QCOMPARE(chargesSoFar(), QStringLiteral("Rs 67"));
        QCOMPARE(statements, 0);
        // The count does see a reload's reads.
        desk->LoadUsers();
        // Tracing is detached before the counter goes out of scope, because the callback writes
        // through its address.
        sqlite3_trace_v2(db().handle(), 0, nullptr, nullptr);
        QVERIFY(statements > 0);
    }

    // Fifty usages whose minutes all move every second: the desk stays under 2 % of a core.
    void fiftyUsagesStayLight() {
        addPackage(1, QStringLiteral("Hour"), QStringLiteral("60"), QStringLiteral("5"));
        // A new usage starts every 7 minutes from 8:07 AM. The last starts at 1:50 PM, so all 50
        // are running at 2:05 PM.
        for (int id = 1; id <= 50; ++id)
            addUsage(id, QStringLiteral("Hour"),
                     QTime(8, 0).addSecs(id * 60 * 7).toString(QStringLiteral("h:mm:ss AP")));
        // Installed after seeding but before the desk opens, so the desk ticks at 60 times speed
        // from its first load.
        FastClock clock(kAfternoon);
        openDesk();
        // Running times span about 15 to 358 minutes, so a 300-minute limit marks some rows, and a
        // few cross it while the CPU is measured.
        model()->setMarkAfterMinutes(300);
        QCOMPARE(model()->totals().running, 50);
        // A one-second warm-up lets start-up work settle before measuring.
        runEventLoopFor(1000);

        const QString before = chargesSoFar();
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runEventLoopFor(10000);
        // CPU seconds over wall seconds: 0.1 s of CPU in 10 s gives 0.01, a 1 % share, which is
        // under the 0.02 bound.
        const double share = (processCpuSeconds() - cpuBefore) / (wall.elapsed() / 1000.0);
        qInfo("desk with 50 running usages: %.2f %% of a core", share * 100);
        // Shows the desk kept ticking, so a low share cannot come from a stopped timer.
        QVERIFY(chargesSoFar() != before);
        QVERIFY2(share < 0.02, qPrintable(QString::number(share * 100) + " %"));
    }
};

QTEST_MAIN(DeskChargesTest)
#include "tst_deskcharges.moc"
