// One till in a process of its own, on a shop kept on a PostgreSQL server, for the tests of
// several tills at once. Prints "ready" once connected.
//   quillmere-till-worker load URL COUNT COMPUTER...
//     Waits for "go" on its input, then starts and checks out COUNT usages, on its computers in
//     turn, through the real usage start and bill save. Prints "done" and exits 0; at the first
//     refusal or store failure it says why on stderr and exits 1.
//   quillmere-till-worker fault URL COMPUTER
//     Starts and checks out usages on COMPUTER until "stop" arrives on its input, carrying on
//     through failures as a cashier would: a usage once started is checked out before the next.
//     Prints "saved N" per bill saved, "failed CAUSE" per failed attempt, and exits 0 once stopped.
#include "billing/SaveBill.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "store/Usages.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TillBooks.h"
#include "usage/StartUsage.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr int kRetryPauseMs = 20;

const char* causeName(StoreError::Cause cause) {
    switch (cause) {
    case StoreError::Cause::ServerUnreachable:
        return "ServerUnreachable";
    case StoreError::Cause::LoginRefused:
        return "LoginRefused";
    case StoreError::Cause::ConnectionLost:
        return "ConnectionLost";
    case StoreError::Cause::Conflict:
        return "Conflict";
    case StoreError::Cause::Other:
        break;
    }
    return "Other";
}

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// A refusal the tills of these tests never expect: their computers and usages are their own.
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

qint64 start(Database& db, const QString& computer) {
    const StartResult started = startUsage(db, tillbooks::usageOn(computer));
    if (started.outcome != StartResult::Outcome::Started)
        throw Refused("the usage start on " + computer.toStdString() + " was refused");
    return started.id;
}

qint64 checkOut(Database& db, qint64 usage, const QString& computer) {
    qint64 billNo = 0;
    const billsave::Result result = billsave::store(
        db, Session{}, tillbooks::billFor(usage, computer), usage, tillbooks::kDay, {}, &billNo);
    if (result == billsave::Result::UsageGone)
        return 0;
    if (result != billsave::Result::Saved)
        throw Refused("the bill counter is missing");
    return billNo;
}

int runLoad(Database& db, int count, const QStringList& computers) {
    char line[64];
    if (!std::fgets(line, sizeof line, stdin) || QByteArray(line).trimmed() != "go")
        return 2;
    for (int n = 0; n < count; ++n) {
        const QString& computer = computers[n % computers.size()];
        const qint64 usage = start(db, computer);
        if (checkOut(db, usage, computer) == 0)
            throw Refused("usage " + std::to_string(usage) + " was gone at its checkout");
    }
    say("done");
    return 0;
}

// True once "stop" (or the end of the input) has arrived; never waits.
bool stopAsked() {
    static QByteArray input;
    static bool ended = false;
    pollfd waiting{STDIN_FILENO, POLLIN, 0};
    while (!ended && ::poll(&waiting, 1, 0) > 0) {
        char buffer[64];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0)
            ended = true;
        else
            input.append(buffer, got);
    }
    return ended || input.contains("stop");
}

// The usage on `computer` that a start whose answer was lost has stored after all; 0 when none.
qint64 leftRunning(Database& db, const QString& computer) {
    for (const UsageRecord& usage : usages::list(db))
        if (usage.ComputerNo == computer)
            return usage.ID;
    return 0;
}

int runThroughFaults(Database& db, const QString& computer) {
    qint64 running = 0;
    while (running != 0 || !stopAsked()) {
        try {
            if (running == 0)
                running = leftRunning(db, computer);
            if (running == 0)
                running = start(db, computer);
            // Gone: a save whose answer was lost was stored after all.
            if (const qint64 billNo = checkOut(db, running, computer))
                say(QByteArray("saved ").append(QByteArray::number(billNo)).constData());
            running = 0;
        } catch (const StoreError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            say(QByteArray("failed ").append(causeName(error.cause())).constData());
            QThread::msleep(kRetryPauseMs);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    prepareTestProcess();
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    try {
        Database db(ServerAddress{args[2], {}, {}});
        say("ready");
        if (args[1] == QLatin1String("load") && args.size() >= 5)
            return runLoad(db, args[3].toInt(), args.mid(4));
        if (args[1] == QLatin1String("fault"))
            return runThroughFaults(db, args[3]);
        return 2;
    } catch (const StoreError& error) {
        std::fprintf(stderr, "%s (%s)\n", error.what(), causeName(error.cause()));
    } catch (const Refused& refusal) {
        std::fprintf(stderr, "%s\n", refusal.what());
    }
    return 1;
}
