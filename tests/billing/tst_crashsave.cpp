#include "store/Database.h"
#include "tests/support/SaveLoop.h"
#include "tests/support/ShopTemplate.h"
#include "tests/support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>

namespace {
constexpr int kMaxKills = 300;
constexpr qint64 kTimeBudgetMs = 45000;
constexpr int kCheckEvery = 50;
} // namespace

class CrashSaveTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestProcess(); }

    // A till killed (SIGKILL) at random moments while it saves bills, restarted each time, never
    // leaves a bill half-stored, the counter or the day's totals astray, or loses a bill it
    // reported saved.
    void killedWhileSavingLosesNothing() {
        TempShop shop;
        saveloop::prepare(*shop.open());
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("kill moments from seed %u", seed);
        QRandomGenerator random(seed);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLMERE_DB_KEY"), shoptemplate::fastKey());

        QSet<qint64> reported;
        QElapsedTimer clock;
        clock.start();
        int kills = 0;
        while (kills < kMaxKills && clock.elapsed() < kTimeBudgetMs) {
            QProcess saver;
            saver.setProcessEnvironment(env);
            saver.start(QStringLiteral(QUILLMERE_CRASH_SAVER), {shop.dir()});
            while (!saver.canReadLine() && saver.state() != QProcess::NotRunning)
                saver.waitForReadyRead(10000);
            QCOMPARE(saver.readLine().trimmed(), QByteArray("open"));
            QThread::msleep(random.bounded(40));
            saver.kill();
            saver.waitForFinished();
            QVERIFY2(saver.exitStatus() == QProcess::CrashExit, saver.readAllStandardError());
            while (saver.canReadLine())
                reported.insert(saver.readLine().trimmed().toLongLong());
            ++kills;
            if (kills % kCheckEvery == 0)
                QCOMPARE(saveloop::problems(*shop.open()), QString());
        }
        qInfo("%d kills, %lld bills reported saved, in %lld ms", kills,
              static_cast<long long>(reported.size()), static_cast<long long>(clock.elapsed()));

        auto db = shop.open();
        QCOMPARE(saveloop::problems(*db), QString());
        const qint64 last = saveloop::lastBill(*db);
        for (const qint64 bill : reported)
            QVERIFY2(bill >= 1 && bill <= last, qPrintable(QString::number(bill)));
        QVERIFY(kills >= 20);
        QVERIFY(!reported.isEmpty());
    }
};

QTEST_GUILESS_MAIN(CrashSaveTest)
#include "tst_crashsave.moc"
