#include "store/ChangeBursts.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {
constexpr int kHoldMs = 60;

QStringList kinds(const QSignalSpy& spy) {
    QStringList result;
    for (const QList<QVariant>& signal : spy)
        result.append(signal.first().toString());
    return result;
}
} // namespace

class ChangeBurstsTest : public QObject {
    Q_OBJECT
private slots:
    // The first change goes out before add() returns; the rest of the burst comes as one change
    // when the hold ends, and then the kind is quiet.
    void burstFoldsIntoTwo() {
        ChangeBursts bursts(kHoldMs);
        QSignalSpy spy(&bursts, &ChangeBursts::changed);
        bursts.add(QStringLiteral("usages"));
        QCOMPARE(kinds(spy), QStringList{"usages"});
        for (int i = 0; i < 100; ++i)
            bursts.add(QStringLiteral("usages"));
        QCOMPARE(spy.count(), 1);
        QTRY_COMPARE(kinds(spy), (QStringList{"usages", "usages"}));
        QTest::qWait(3 * kHoldMs);
        QCOMPARE(spy.count(), 2);
    }

    // Each kind is held on its own: a burst of one does not hold back another.
    void kindsAreHeldApart() {
        ChangeBursts bursts(kHoldMs);
        QSignalSpy spy(&bursts, &ChangeBursts::changed);
        bursts.add(QStringLiteral("usages"));
        bursts.add(QStringLiteral("usages"));
        bursts.add(QStringLiteral("settings"));
        QCOMPARE(kinds(spy), (QStringList{"usages", "settings"}));
        QTRY_COMPARE(kinds(spy), (QStringList{"usages", "settings", "usages"}));
    }

    // A steady flood comes as about one change per hold period, never more.
    void floodIsThinned() {
        ChangeBursts bursts(kHoldMs);
        QSignalSpy spy(&bursts, &ChangeBursts::changed);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10 * kHoldMs) {
            bursts.add(QStringLiteral("bills"));
            QTest::qWait(2);
        }
        const qint64 floodMs = timer.elapsed();
        QTRY_VERIFY(!spy.isEmpty() && timer.elapsed() > floodMs + 2 * kHoldMs);
        QVERIFY2(spy.count() >= 5 && spy.count() <= 2 + floodMs / kHoldMs,
                 qPrintable(QString::number(spy.count())));
    }

    // After a quiet spell the next change goes out at once again.
    void quietSpellLetsTheNextThrough() {
        ChangeBursts bursts(kHoldMs);
        QSignalSpy spy(&bursts, &ChangeBursts::changed);
        bursts.add(QStringLiteral("users"));
        QTest::qWait(2 * kHoldMs);
        bursts.add(QStringLiteral("users"));
        QCOMPARE(spy.count(), 2);
    }
};

QTEST_GUILESS_MAIN(ChangeBurstsTest)
#include "tst_changebursts.moc"
