/*
 * Supports crash tests with two sides joined by stdout lines. The child side opens a shop, prints
 * "open", and prints a number for each piece of work. The parent side starts that child again and
 * again, kills it a random moment after "open", gathers every number it printed and runs a check
 * on the shop every few kills. Each print is flushed at once, because a killed process never
 * flushes its buffers.
 */
#include "tests/support/KilledTill.h"

#include "store/Database.h"
#include "tests/support/ShopTemplate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

namespace killedtill {

std::unique_ptr<Database> openShop(const char* folder) {
    auto db = std::make_unique<Database>(
        QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("Main_Data.mdb")),
        qEnvironmentVariable("QUILLMERE_DB_KEY"));
    // Durable writes are set before "open" is printed, so every number the child reports comes
    // from work done with them.
    db->enableDurableWrites();
    std::printf("open\n");
    std::fflush(stdout);
    return db;
}

void report(qint64 number) {
    std::printf("%lld\n", static_cast<long long>(number));
    std::fflush(stdout);
}

Run killRepeatedly(const QString& program, const QString& shopFolder, int maxKills, qint64 budgetMs,
                   int checkEvery, const std::function<QString()>& check) {
    // The seed is logged so the kill moments of a failing run can be reproduced from it.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("kill moments from seed %u", seed);
    QRandomGenerator random(seed);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child receives fastKey as QUILLMERE_DB_KEY, which openShop reads.
    env.insert(QStringLiteral("QUILLMERE_DB_KEY"), shoptemplate::fastKey());

    Run run;
    QElapsedTimer clock;
    clock.start();
    while (run.kills < maxKills && clock.elapsed() < budgetMs) {
        QProcess till;
        till.setProcessEnvironment(env);
        till.start(program, {shopFolder});
        // Waits in steps of up to 10 s for a whole line, ending early if the child exits; a child
        // that exited without "open" fails the check below.
        while (!till.canReadLine() && till.state() != QProcess::NotRunning)
            till.waitForReadyRead(10000);
        if (till.readLine().trimmed() != "open") {
            run.failure = QStringLiteral("the till did not open the shop: ") +
                          QString::fromLocal8Bit(till.readAllStandardError());
            break;
        }
        // bounded(40) gives 0 to 39 ms.
        QThread::msleep(random.bounded(40));
        till.kill();
        till.waitForFinished();
        // kill() sends SIGKILL, so a killed child ends with CrashExit; a NormalExit means it
        // finished on its own first.
        if (till.exitStatus() != QProcess::CrashExit) {
            run.failure = QStringLiteral("the till ended before it was killed: ") +
                          QString::fromLocal8Bit(till.readAllStandardError());
            break;
        }
        // Lines still unread after the kill hold the numbers printed before death; a line that is
        // not a number counts as 0.
        while (till.canReadLine())
            run.reported.insert(till.readLine().trimmed().toLongLong());
        ++run.kills;
        // With checkEvery 5 the check runs after kills 5, 10, 15, and so on.
        if (run.kills % checkEvery == 0) {
            run.failure = check();
            if (!run.failure.isEmpty())
                break;
        }
    }
    run.elapsedMs = clock.elapsed();
    return run;
}

} // namespace killedtill
