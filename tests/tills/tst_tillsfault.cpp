#include "billing/SaveBill.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "store/Usages.h"
#include "tests/support/PgCluster.h"
#include "tests/support/ServerTest.h"
#include "tests/support/TillBooks.h"
#include "usage/StartUsage.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>

namespace {

constexpr int kWaitMs = 60000;
constexpr int kStops = 4;
constexpr int kSavesBetweenStops = 20;
constexpr int kMaxStopDelayUs = 20000;
constexpr int kFailuresWhileDown = 3;
const QString kComputer = QStringLiteral("F-PC1");

// What a till reports, line by line.
struct TillReport {
    QList<qint64> saved;
    QStringList failures;
};

// Starts a usage on `computer` and checks it out.
billsave::Result saveBill(Database& db, const QString& computer) {
    const StartResult started = startUsage(db, tillbooks::usageOn(computer));
    if (started.outcome != StartResult::Outcome::Started)
        throw StoreError("the usage start was refused");
    return billsave::store(db, Session{}, tillbooks::billFor(started.id, computer), started.id,
                           tillbooks::kDay);
}

} // namespace

class TillsFaultTest : public ServerTest {
    Q_OBJECT
private slots:
    // The server stops as a crash would, again and again, while a till saves bill after bill:
    // the till tells of each failure and carries on, its saves go through again on the same
    // connection object once the server is back, and the books hold every bill whole or not at
    // all.
    void serverGoneMidSaveLeavesNoHalfBill() {
        ServerAddress shop;
        try {
            shop = tillbooks::makeServerShop(cluster(), {kComputer});
        } catch (const StoreError& error) {
            QFAIL(error.what());
        }
        QProcess till;
        till.start(QStringLiteral(QUILLMERE_TILL_WORKER),
                   {QStringLiteral("fault"), shop.url, kComputer});
        TillReport report;
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("stop moments from seed %u", seed);
        QRandomGenerator random(seed);
        for (int stop = 0; stop < kStops; ++stop) {
            const qsizetype due = report.saved.size() + kSavesBetweenStops;
            QVERIFY(readUntil(till, report, [&] { return report.saved.size() >= due; }));
            if (stop == 0)
                QVERIFY(report.failures.isEmpty());
            // Anywhere in a save, the commit included.
            QThread::usleep(random.bounded(kMaxStopDelayUs));
            QVERIFY2(cluster().stopServer(true), qPrintable(cluster().error()));
            const qsizetype failedBefore = report.failures.size();
            QVERIFY(readUntil(till, report, [&] {
                return report.failures.size() >= failedBefore + kFailuresWhileDown;
            }));
            // Saves whose answer was on its way when the server went; none once the till has
            // noticed.
            const qsizetype savedWhileGoing = report.saved.size();
            QVERIFY(readUntil(till, report, [&] {
                return report.failures.size() >= failedBefore + 2 * kFailuresWhileDown;
            }));
            QCOMPARE(report.saved.size(), savedWhileGoing);
            QVERIFY2(cluster().startAgain(), qPrintable(cluster().error()));
        }
        const qsizetype due = report.saved.size() + kSavesBetweenStops;
        QVERIFY(readUntil(till, report, [&] { return report.saved.size() >= due; }));
        till.write("stop\n");
        QVERIFY(till.waitForFinished(kWaitMs));
        take(till, report, [] { return false; });
        QCOMPARE(till.exitStatus(), QProcess::NormalExit);
        QCOMPARE(till.exitCode(), 0);
        qInfo("%d stops, %lld failures, %lld bills reported saved", kStops,
              static_cast<long long>(report.failures.size()),
              static_cast<long long>(report.saved.size()));

        const QSet<QString> causes(report.failures.cbegin(), report.failures.cend());
        qInfo("failures: %lld lost connections, %lld unreachable server",
              static_cast<long long>(report.failures.count(QStringLiteral("ConnectionLost"))),
              static_cast<long long>(report.failures.count(QStringLiteral("ServerUnreachable"))));
        QVERIFY2((causes - QSet<QString>{QStringLiteral("ConnectionLost"),
                                         QStringLiteral("ServerUnreachable")})
                     .isEmpty(),
                 qPrintable(report.failures.join(u' ')));
        try {
            Database db(shop);
            QCOMPARE(tillbooks::problems(db), QString());
            QCOMPARE(tillbooks::runningUsages(db), qint64(0));
            QCOMPARE(tillbooks::busyComputers(db), qint64(0));
            // Every bill the till reported saved is stored, once, under the number it was told.
            const qint64 bills = tillbooks::billCount(db);
            QSet<qint64> reported;
            for (const qint64 billNo : std::as_const(report.saved)) {
                QVERIFY2(billNo >= 1 && billNo <= bills, qPrintable(QString::number(billNo)));
                QVERIFY2(!reported.contains(billNo), qPrintable(QString::number(billNo)));
                reported.insert(billNo);
            }
        } catch (const StoreError& error) {
            QFAIL(error.what());
        }
    }

    // The server restarted while a till stood idle, overnight say: the till's next save goes
    // through at the first press, for nothing of it had been sent when the old connection was found
    // gone.
    void serverRestartedWhileIdle() {
        try {
            const ServerAddress shop = tillbooks::makeServerShop(cluster(), {kComputer});
            Database till(shop);
            QCOMPARE(saveBill(till, kComputer), billsave::Result::Saved);
            QVERIFY2(cluster().stopServer(false), qPrintable(cluster().error()));
            QVERIFY2(cluster().startAgain(), qPrintable(cluster().error()));

            QString firstPress;
            try {
                QCOMPARE(saveBill(till, kComputer), billsave::Result::Saved);
            } catch (const StoreError& error) {
                firstPress = QString::fromUtf8(error.what());
                // Told so, at least, and the second press goes through.
                QCOMPARE(error.cause(), StoreError::Cause::ConnectionLost);
                QCOMPARE(saveBill(till, kComputer), billsave::Result::Saved);
            }
            QCOMPARE(firstPress, QString());
            QCOMPARE(tillbooks::billCount(till), qint64(2));
            QCOMPARE(tillbooks::problems(till), QString());
        } catch (const StoreError& error) {
            QFAIL(error.what());
        }
    }

    // The desk reading the list after the server came back, as another till's change makes it.
    void aReadAfterTheServerCameBackIsAnswered() {
        try {
            const ServerAddress shop = tillbooks::makeServerShop(cluster(), {kComputer});
            Database desk(shop);
            QCOMPARE(usages::list(desk).size(), 0);
            QVERIFY2(cluster().stopServer(false), qPrintable(cluster().error()));
            QVERIFY2(cluster().startAgain(), qPrintable(cluster().error()));
            Database otherTill(shop);
            usages::insert(otherTill, {7, QStringLiteral("Kim"), kComputer,
                                       QStringLiteral("1 Hour"), QStringLiteral("10:00:00 AM")});
            QCOMPARE(usages::list(desk).size(), 1);
        } catch (const StoreError& error) {
            QFAIL(error.what());
        }
    }

private:
    // Takes in the lines the till has written so far, stopping as soon as `enough`.
    template <typename Enough> static bool take(QProcess& till, TillReport& report, Enough enough) {
        while (till.canReadLine()) {
            const QByteArray line = till.readLine().trimmed();
            if (line.startsWith("saved "))
                report.saved << line.mid(6).toLongLong();
            else if (line.startsWith("failed "))
                report.failures << QString::fromLatin1(line.mid(7));
            if (enough())
                return true;
        }
        return false;
    }

    // Reads the till's report until `enough`; false when the till ends or falls silent first.
    template <typename Enough>
    static bool readUntil(QProcess& till, TillReport& report, Enough enough) {
        const QDeadlineTimer deadline(kWaitMs);
        while (!take(till, report, enough)) {
            if (till.state() == QProcess::NotRunning || deadline.hasExpired()) {
                qWarning("the till stopped reporting; its errors: %s",
                         till.readAllStandardError().constData());
                return false;
            }
            till.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
        }
        return true;
    }
};

QTEST_GUILESS_MAIN(TillsFaultTest)
#include "tst_tillsfault.moc"
