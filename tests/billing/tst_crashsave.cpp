#include "store/Database.h"
#include "tests/support/KilledTill.h"
#include "tests/support/SaveLoop.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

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
        const killedtill::Run run = killedtill::killRepeatedly(
            QStringLiteral(QUILLMERE_CRASH_SAVER), shop.dir(), kMaxKills, kTimeBudgetMs,
            kCheckEvery, [&shop] { return saveloop::problems(*shop.open()); });
        QCOMPARE(run.failure, QString());
        qInfo("%d kills, %lld bills reported saved, in %lld ms", run.kills,
              static_cast<long long>(run.reported.size()), static_cast<long long>(run.elapsedMs));

        auto db = shop.open();
        QCOMPARE(saveloop::problems(*db), QString());
        const qint64 last = saveloop::lastBill(*db);
        for (const qint64 bill : run.reported)
            QVERIFY2(bill >= 1 && bill <= last, qPrintable(QString::number(bill)));
        QVERIFY(run.kills >= 20);
        QVERIFY(!run.reported.isEmpty());
    }
};

QTEST_GUILESS_MAIN(CrashSaveTest)
#include "tst_crashsave.moc"
