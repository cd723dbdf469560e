#include "store/Database.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "tests/support/PgCluster.h"
#include "tests/support/ServerTest.h"
#include "tests/support/TillBooks.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <memory>
#include <vector>

namespace {
constexpr int kTills = 4;
constexpr int kBillsPerTill = 500;
constexpr int kComputersPerTill = 3;
constexpr int kWaitMs = 150000;

// Which till saved a bill, read from its computer's name.
QString tillOf(const QString& computer) {
    return computer.section(u'-', 0, 0);
}
} // namespace

class TillsLoadTest : public ServerTest {
    Q_OBJECT
private slots:
    // Four tills, each a process with its own connection, start and check out 500 usages each
    // at the same time on one shop: every number is issued once, in one unbroken run, and the
    // day's totals and running counts hold every bill exactly once.
    void tillsAtOnceKeepOneSetOfBooks() {
        QStringList allComputers;
        for (int till = 1; till <= kTills; ++till)
            allComputers << tillbooks::computersOf(till, kComputersPerTill);
        ServerAddress shop;
        try {
            shop = tillbooks::makeServerShop(cluster(), allComputers);
        } catch (const StoreError& error) {
            QFAIL(error.what());
        }

        std::vector<std::unique_ptr<QProcess>> tills;
        for (int till = 1; till <= kTills; ++till) {
            auto process = std::make_unique<QProcess>();
            process->start(
                QStringLiteral(QUILLMERE_TILL_WORKER),
                QStringList{QStringLiteral("load"), shop.url, QString::number(kBillsPerTill)} +
                    tillbooks::computersOf(till, kComputersPerTill));
            tills.push_back(std::move(process));
        }
        // Released together once every till is connected.
        for (auto& till : tills) {
            while (!till->canReadLine() && till->state() != QProcess::NotRunning)
                till->waitForReadyRead(kWaitMs);
            QVERIFY2(till->readLine().trimmed() == "ready", till->readAllStandardError());
        }
        QElapsedTimer clock;
        clock.start();
        for (auto& till : tills) {
            till->write("go\n");
            QVERIFY(till->waitForBytesWritten(kWaitMs));
        }
        for (auto& till : tills) {
            QVERIFY(till->waitForFinished(kWaitMs));
            QVERIFY2(till->exitStatus() == QProcess::NormalExit && till->exitCode() == 0,
                     till->readAllStandardError());
            QCOMPARE(till->readAll().trimmed(), QByteArray("done"));
        }
        qInfo("%d bills by %d tills in %lld ms", kTills * kBillsPerTill, kTills,
              static_cast<long long>(clock.elapsed()));

        try {
            Database db(shop);
            QCOMPARE(tillbooks::problems(db), QString());
            QCOMPARE(tillbooks::billCount(db), qint64(kTills * kBillsPerTill));
            QCOMPARE(tillbooks::lastUsageNumber(db), qint64(kTills * kBillsPerTill));
            QCOMPARE(tillbooks::runningUsages(db), qint64(0));
            QCOMPARE(tillbooks::busyComputers(db), qint64(0));

            // Every till's bills are all in, and the tills really took turns rather than
            // one after another.
            QHash<QString, int> billsOfTill;
            int handOvers = 0;
            QString previous;
            Statement bills(db, "SELECT ComputerNo FROM tblBills ORDER BY BillNo");
            while (bills.next()) {
                const QString till = tillOf(bills.text(0));
                ++billsOfTill[till];
                handOvers += !previous.isEmpty() && till != previous;
                previous = till;
            }
            QCOMPARE(billsOfTill.size(), kTills);
            for (auto count = billsOfTill.cbegin(); count != billsOfTill.cend(); ++count)
                QVERIFY2(count.value() == kBillsPerTill, qPrintable(count.key()));
            qInfo("the bill counter passed from one till to another %d times", handOvers);
            QVERIFY(handOvers > kTills - 1);
        } catch (const StoreError& error) {
            QFAIL(error.what());
        }
    }
};

QTEST_GUILESS_MAIN(TillsLoadTest)
#include "tst_tillsload.moc"
