// What the lock window program shows for each screen the service sends: the lock on every
// screen while locked, else only the time window with its clock, warning, messages and the
// button that calls the cashier.
#include "lockui/LockDisplay.h"
#include "lockui/LockWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using agent::Screen;
using agent::TimeShown;
using lockline::LockScreen;

class TestLockDisplay : public QObject {
    Q_OBJECT
private slots:
    void timeTexts_data();
    void timeTexts();
    void locksAndUnlocks();
    void theCustomerCanCallTheCashierAndDismissMessages();

private:
    static QList<LockWindow*> visibleLocks();
};

void TestLockDisplay::timeTexts_data() {
    QTest::addColumn<TimeShown>("shown");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    // 754999 ms is 754.999 s; time used drops the fraction, giving 754 s, which is 12 min 34 s.
    QTest::newRow("used") << TimeShown::Elapsed << qint64(754999) << "Time used 00:12:34";
    // 898001 ms is 898.001 s; time left rounds up to 899 s, which is 14 min 59 s.
    QTest::newRow("left, rounded up")
        << TimeShown::Remaining << qint64(898001) << "Time left 00:14:59";
    // A single millisecond left still shows one second, so "00:00:00" appears only at zero.
    QTest::newRow("left, the last moment")
        << TimeShown::Remaining << qint64(1) << "Time left 00:00:01";
    QTest::newRow("over") << TimeShown::Remaining << qint64(0) << "Time left 00:00:00";
    // Hours are not wrapped at 24: 360061 s gives 100 h, 1 min and 1 s.
    QTest::newRow("past a day") << TimeShown::Elapsed << qint64(100 * 3600 * 1000 + 61000)
                                << "Time used 100:01:01";
    // None gives empty text, whatever the ms.
    QTest::newRow("nothing") << TimeShown::None << qint64(5000) << "";
}

void TestLockDisplay::timeTexts() {
    QFETCH(TimeShown, shown);
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(TimerWindow::timeText(shown, ms), text);
}

// Collects the visible top-level LockWindow objects; while locked, there must be one per screen.
QList<LockWindow*> TestLockDisplay::visibleLocks() {
    QList<LockWindow*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* lock = qobject_cast<LockWindow*>(widget); lock && lock->isVisible())
            shown.append(lock);
    return shown;
}

void TestLockDisplay::locksAndUnlocks() {
    // A new display starts locked before any screen is shown.
    LockDisplay display("Café Aurora");
    QCOMPARE(visibleLocks().size(), QGuiApplication::screens().size());
    QVERIFY(!display.timerWindow().isVisible());
    const auto* lock = visibleLocks().first();
    QCOMPARE(lock->findChild<QLabel*>("lockedTitle")->text(), QString("This PC is locked"));
    QCOMPARE(lock->findChild<QLabel*>("cafeName")->text(), QString("Café Aurora"));
    // The first lock window must cover the primary screen exactly.
    QCOMPARE(lock->geometry(), QGuiApplication::primaryScreen()->geometry());

    display.show({Screen{true, TimeShown::None, 0, "Locked by the cashier."}, {}});
    QCOMPARE(lock->findChild<QLabel*>("lockNotice")->text(), QString("Locked by the cashier."));

    // Unlocking hides every lock and shows the timer window; 299000 ms is 299 s, which reads
    // 04:59.
    display.show({Screen{false, TimeShown::Remaining, 299000, "5 minutes left."}, {}});
    QVERIFY(visibleLocks().isEmpty());
    QVERIFY(display.timerWindow().isVisible());
    QCOMPARE(display.timerWindow().findChild<QLabel*>("timeLabel")->text(),
             QString("Time left 00:04:59"));
    QCOMPARE(display.timerWindow().findChild<QLabel*>("warningLabel")->text(),
             QString("5 minutes left."));
    QVERIFY(display.timerWindow().findChild<QLabel*>("warningLabel")->isVisible());

    // A default LockScreen locks again: the locks return on every screen and the timer window
    // hides.
    display.show({});
    QCOMPARE(visibleLocks().size(), QGuiApplication::screens().size());
    QVERIFY(!display.timerWindow().isVisible());
}

void TestLockDisplay::theCustomerCanCallTheCashierAndDismissMessages() {
    LockDisplay display({});
    QSignalSpy help(&display, &LockDisplay::helpRequested);
    QSignalSpy dismissed(&display, &LockDisplay::dismissed);
    display.show({Screen{false, TimeShown::Elapsed, 1000, {}},
                  {{3, "Your coffee is ready"}, {4, "<b>Closing</b> at 22:00"}}});
    TimerWindow& timer = display.timerWindow();

    const auto texts = timer.findChildren<QLabel*>("customerMessageText");
    QCOMPARE(texts.size(), 2);
    // Plain text, so the markup in the second message is shown literally.
    QCOMPARE(texts[1]->textFormat(), Qt::PlainText);
    const auto dismiss = timer.findChildren<QPushButton*>("dismissMessageButton");
    QCOMPARE(dismiss.size(), 2);
    // The second dismiss button must emit the second message's id, 4, not its position.
    QTest::mouseClick(dismiss[1], Qt::LeftButton);
    QCOMPARE(dismissed.size(), 1);
    QCOMPARE(dismissed.first().first().toLongLong(), 4);

    auto* call = timer.findChild<QPushButton*>("callCashierButton");
    QTest::mouseClick(call, Qt::LeftButton);
    QCOMPARE(help.size(), 1);
    // After a call, the button is disabled and the sent label shows; a second click emits nothing
    // more.
    QVERIFY(!call->isEnabled()); // one call at a time
    QVERIFY(timer.findChild<QLabel*>("helpSentLabel")->isVisible());
    QTest::mouseClick(call, Qt::LeftButton);
    QCOMPARE(help.size(), 1);
}

QTEST_MAIN(TestLockDisplay)
#include "tst_lockdisplay.moc"
