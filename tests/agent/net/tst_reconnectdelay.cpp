/*
 * Table-driven check of reconnectDelay(failures, spread). Each row gives a failure count, a spread
 * and the exact milliseconds expected, and schedule() fetches one row at a time and compares the
 * count of the returned duration.
 */
#include "agent/net/ReconnectDelay.h"

#include <QTest>

using agent::net::reconnectDelay;

class TestReconnectDelay : public QObject {
    Q_OBJECT

private slots:
    // The rows pin the schedule. It starts at 500 ms and doubles per failure, stays at 8000 from 4
    // failures on, treats negative counts as 0, and scales by up to ±20 % with spread clamped to
    // [-1, 1].
    void schedule_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<double>("spread");
        QTest::addColumn<int>("expectedMs");
        QTest::newRow("first retry") << 0 << 0.0 << 500;
        QTest::newRow("doubles") << 1 << 0.0 << 1000;
        QTest::newRow("doubles again") << 2 << 0.0 << 2000;
        QTest::newRow("last below the cap") << 3 << 0.0 << 4000;
        QTest::newRow("capped") << 4 << 0.0 << 8000;
        QTest::newRow("stays capped") << 31 << 0.0 << 8000;
        QTest::newRow("no overflow") << 1000000 << 0.0 << 8000;
        QTest::newRow("before any failure") << -3 << 0.0 << 500;
        QTest::newRow("20 % sooner") << 0 << -1.0 << 400;
        QTest::newRow("20 % later") << 0 << 1.0 << 600;
        // 2 failures give 2000 ms, and spread 0.5 adds half of 20 %: 2000 * 1.1 = 2200.
        QTest::newRow("halfway later") << 2 << 0.5 << 2200;
        QTest::newRow("cap sooner") << 6 << -1.0 << 6400;
        QTest::newRow("cap later") << 6 << 1.0 << 9600;
        // 7.0 acts as 1.0, so 8000 * 1.2 = 9600; below, -9.0 acts as -1.0, so 1000 * 0.8 = 800.
        QTest::newRow("spread beyond 1 held at 20 %") << 6 << 7.0 << 9600;
        QTest::newRow("spread below -1 held at 20 %") << 1 << -9.0 << 800;
    }

    void schedule() {
        QFETCH(int, failures);
        QFETCH(double, spread);
        QFETCH(int, expectedMs);
        QCOMPARE(reconnectDelay(failures, spread).count(), expectedMs);
    }
};

QTEST_APPLESS_MAIN(TestReconnectDelay)
#include "tst_reconnectdelay.moc"
