// A till killed (SIGKILL) at random moments while it opens and closes shifts, restarted each time:
// the Z numbers stay 1..n without a gap or a double, one for each closed shift and none for an
// open one, and no close it reported is lost.
#include "store/Database.h"
#include "store/Statement.h"
#include "tests/support/KilledTill.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>
#include <algorithm>

namespace {
constexpr int kMaxKills = 200;
constexpr qint64 kTimeBudgetMs = 30000;

// What is wrong with the shop's shifts, or empty when nothing is.
QString problems(Database& db) {
    {
        Statement check(db, "PRAGMA integrity_check");
        check.next();
        if (check.text(0) != QLatin1String("ok"))
            return check.text(0);
    }
    Statement query(db, "SELECT ShiftNo, ClosedAt, ZNo FROM tblShifts ORDER BY ShiftNo");
    QList<qint64> zNumbers;
    int open = 0;
    qint64 shiftNo = 0;
    while (query.next()) {
        if (query.integer(0) != ++shiftNo)
            return QStringLiteral("shift %1 missing").arg(shiftNo);
        const bool closed = !query.isNull(1);
        if (closed != !query.isNull(2))
            return QStringLiteral("shift %1: closed without a Z or open with one").arg(shiftNo);
        if (closed)
            zNumbers << query.integer(2);
        else
            ++open;
    }
    if (open > 1)
        return QStringLiteral("%1 open shifts at one till").arg(open);
    std::sort(zNumbers.begin(), zNumbers.end());
    for (int i = 0; i < zNumbers.size(); ++i)
        if (zNumbers[i] != i + 1)
            return QStringLiteral("Z numbers not 1..%1: %2 at %3")
                .arg(zNumbers.size())
                .arg(zNumbers[i])
                .arg(i + 1);
    return {};
}

qint64 closes(Database& db) {
    Statement query(db, "SELECT COUNT(*) FROM tblShifts WHERE ZNo IS NOT NULL");
    query.next();
    return query.integer(0);
}
} // namespace

class ShiftCrashTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestProcess(); }

    void killedWhileClosingLeavesNoGap() {
        TempShop shop;
        const killedtill::Run run = killedtill::killRepeatedly(
            QStringLiteral(QUILLMERE_SHIFT_CLOSER), shop.dir(), kMaxKills, kTimeBudgetMs, 25,
            [&shop] { return problems(*shop.open()); });
        QCOMPARE(run.failure, QString());
        auto db = shop.open();
        QCOMPARE(problems(*db), QString());
        const qint64 closed = closes(*db);
        qInfo("%d kills, %lld closes stored, %lld reported, in %lld ms", run.kills,
              static_cast<long long>(closed), static_cast<long long>(run.reported.size()),
              static_cast<long long>(run.elapsedMs));
        for (const qint64 z : run.reported)
            QVERIFY2(z >= 1 && z <= closed, qPrintable(QString::number(z)));
        QVERIFY(run.kills >= 20);
        QVERIFY(!run.reported.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ShiftCrashTest)
#include "tst_shiftcrash.moc"
