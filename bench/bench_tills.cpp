// Bills saved per second by 1, 2, 4 and 8 tills at once on a PostgreSQL server, beside one till on
// the encrypted file. Each till is a thread with a connection of its own that starts a usage on
// its own computer and checks it out through the real usage start and bill save, over and over
// for a fixed time; every save is durable when it returns. Starts its own throwaway server.
//   quillmere-bench-tills [SECONDS_PER_ROW]
#include "billing/SaveBill.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "tests/support/PgCluster.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TillBooks.h"
#include "usage/StartUsage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Connect = std::function<std::unique_ptr<Database>()>;

// One line of the printed table. `problems` holds the first thread's failure message, or else the
// books check on the first connection; printing shows "whole" when it is empty.
struct Row {
    QString store;
    int tills = 0;
    qint64 bills = 0;
    double seconds = 0;
    // Milliseconds from the start of a usage to its bill being durable, over every till.
    double medianMs = 0;
    double p95Ms = 0;
    QString problems;
};

// One till: start and check out usages on `computer` until `stopAt` ms on `clock`.
std::vector<double> runTill(Database& db, const QString& computer, const QElapsedTimer& clock,
                            qint64 stopAt) {
    // Each entry is one round, from the usage start to the bill save, in milliseconds.
    std::vector<double> times;
    QElapsedTimer one;
    // The stop time is checked only before each round, so a round that starts just before `stopAt`
    // still finishes. The measured seconds can therefore run a little past the asked time.
    while (clock.elapsed() < stopAt) {
        one.start();
        const StartResult started = startUsage(db, tillbooks::usageOn(computer));
        // Any outcome other than Started throws. This ends the till's thread, and `measure` keeps
        // the message.
        if (started.outcome != StartResult::Outcome::Started)
            throw StoreError("the usage start was refused");
        if (billsave::store(db, Session{}, tillbooks::billFor(started.id, computer), started.id,
                            tillbooks::kDay) != billsave::Result::Saved)
            throw StoreError("the bill was refused");
        // Converting from nanoseconds keeps sub-millisecond precision, which whole-millisecond
        // `elapsed()` would lose.
        times.push_back(double(one.nsecsElapsed()) / 1e6);
    }
    return times;
}

// Needs an ascending list. The index is share × size, truncated and clamped to the last entry. For
// example, with 20 times, 0.5 gives index 10 and 0.95 gives index 19. An empty list gives 0.
double percentile(std::vector<double>& sorted, double share) {
    if (sorted.empty())
        return 0;
    return sorted[std::min(sorted.size() - 1, std::size_t(share * double(sorted.size())))];
}

// Every connection is opened before any thread starts, so connecting is never timed.
Row measure(const QString& store, int tills, const Connect& connect, int seconds) {
    std::vector<std::unique_ptr<Database>> connections;
    for (int till = 0; till < tills; ++till)
        connections.push_back(connect());
    // The count is one per till plus the main thread. No till reads `clock` until main has started
    // it and arrived.
    std::latch ready(tills + 1);
    std::mutex merging;
    std::vector<double> times;
    QString failure;
    QElapsedTimer clock;
    std::vector<std::thread> threads;
    for (int till = 0; till < tills; ++till)
        threads.emplace_back([&, till] {
            ready.arrive_and_wait();
            try {
                std::vector<double> own =
                    runTill(*connections[till], tillbooks::computersOf(till + 1, 1).first(), clock,
                            qint64(seconds) * 1000);
                const std::lock_guard lock(merging);
                times.insert(times.end(), own.begin(), own.end());
            } catch (const StoreError& error) {
                const std::lock_guard lock(merging);
                failure = QString::fromStdString(error.what());
            }
        });
    // The clock must start before main arrives at the latch, because the released tills read it at
    // once.
    clock.start();
    ready.arrive_and_wait();
    for (std::thread& thread : threads)
        thread.join();
    std::sort(times.begin(), times.end());
    // The seconds cover the whole run up to the last join, including rounds that overran. Bills
    // per second is computed from this value.
    return {store,
            tills,
            qint64(times.size()),
            double(clock.elapsed()) / 1000,
            percentile(times, 0.5),
            percentile(times, 0.95),
            failure.isEmpty() ? tillbooks::problems(*connections.front()) : failure};
}

// Returns an empty text when the query yields no row.
QString setting(Database& db, const char* name) {
    Statement query(db, "SELECT current_setting(?)");
    query.bind(1, QString::fromLatin1(name));
    return query.next() ? query.text(0) : QString();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    prepareTestProcess();
    // A non-numeric argument makes atoi give 0, which is raised to 1. Without an argument, each
    // row runs for 5 seconds.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // The computers of all eight tills are set up in every shop. Till n (thread index n−1) uses
    // the first computer of `computersOf(n, 1)`.
    const QStringList allComputers = [] {
        QStringList computers;
        for (int till = 1; till <= 8; ++till)
            computers << tillbooks::computersOf(till, 1);
        return computers;
    }();

    std::vector<Row> rows;
    try {
        TempShop file;
        tillbooks::prepare(*file.open(), allComputers);
        rows.push_back(measure(
            QStringLiteral("file"), 1, [&] { return file.open(); }, seconds));

        // The server is started only after the file row has been measured.
        PgCluster cluster;
        if (!cluster.isRunning()) {
            std::fprintf(stderr, "no server: %s\n", qPrintable(cluster.error()));
            return 1;
        }
        {
            Database db(ServerAddress{cluster.url(), {}, {}});
            std::printf("server: PostgreSQL %s, fsync=%s, synchronous_commit=%s,"
                        " wal_sync_method=%s, full_page_writes=%s\n",
                        qPrintable(setting(db, "server_version")), qPrintable(setting(db, "fsync")),
                        qPrintable(setting(db, "synchronous_commit")),
                        qPrintable(setting(db, "wal_sync_method")),
                        qPrintable(setting(db, "full_page_writes")));
        }
        for (const int tills : {1, 2, 4, 8}) {
            // Each till count gets a newly made shop on the server, so every row starts from the
            // same books.
            const ServerAddress shop = tillbooks::makeServerShop(cluster, allComputers);
            rows.push_back(measure(
                QStringLiteral("server"), tills, [&] { return std::make_unique<Database>(shop); },
                seconds));
        }
    } catch (const StoreError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }

    std::printf("%-7s %5s %7s %8s %8s %10s %8s  %s\n", "store", "tills", "bills", "seconds",
                "bills/s", "median ms", "p95 ms", "books");
    for (const Row& row : rows)
        std::printf("%-7s %5d %7lld %8.1f %8.1f %10.2f %8.2f  %s\n", qPrintable(row.store),
                    row.tills, static_cast<long long>(row.bills), row.seconds,
                    double(row.bills) / row.seconds, row.medianMs, row.p95Ms,
                    row.problems.isEmpty() ? "whole" : qPrintable(row.problems));
    return 0;
}
