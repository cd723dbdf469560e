/*
 * Races two connections, each on a thread of its own, against one shop to check that starting a
 * usage, checking a usage out, and checking out against cancelling each end with exactly one
 * winner. Every test runs twice through the rows from engines(), once on a file shop and once on a
 * server shop. init builds a fresh shop for each row and opens a desk and two till connections to
 * it, and cleanup closes them. The desk only arranges each round and checks the books at the end.
 */
#include "billing/SaveBill.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "store/Usages.h"
#include "tests/support/PgCluster.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TillBooks.h"
#include "usage/CancelUsage.h"
#include "usage/StartUsage.h"

#include <QTest>
#include <exception>
#include <functional>
#include <latch>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace {

constexpr int kRounds = 100;

// Runs `first` and `second` on threads of their own, released together once both are ready, and
// returns what each returned. Rethrows what either threw.
template <typename First, typename Second> auto race(First first, Second second) {
    // Each thread arrives and waits on this count of two, so neither call starts until both
    // threads are up, and the two requests land as close together as possible.
    std::latch ready(2);
    // These hold a value only once the call has returned without throwing.
    std::optional<decltype(first())> firstResult;
    std::optional<decltype(second())> secondResult;
    std::exception_ptr firstError;
    std::exception_ptr secondError;
    // Both lambdas capture locals by reference, so both threads must be joined before anything
    // here is read or returned.
    std::thread firstTill([&] {
        ready.arrive_and_wait();
        try {
            firstResult = first();
        } catch (...) {
            firstError = std::current_exception();
        }
    });
    std::thread secondTill([&] {
        ready.arrive_and_wait();
        try {
            secondResult = second();
        } catch (...) {
            secondError = std::current_exception();
        }
    });
    // Both threads are joined before any rethrow, because destroying a joinable std::thread calls
    // std::terminate.
    firstTill.join();
    secondTill.join();
    // When both calls threw, only the first till's exception reaches the caller and the second one
    // is dropped.
    if (firstError)
        std::rethrow_exception(firstError);
    if (secondError)
        std::rethrow_exception(secondError);
    // Neither call threw at this point, so both optionals hold a value.
    return std::make_pair(*firstResult, *secondResult);
}

// billNo is optional and is handed through to billsave::store, with {} passed for the argument
// before it.
billsave::Result checkOut(Database& db, qint64 usage, const QString& computer,
                          qint64* billNo = nullptr) {
    return billsave::store(db, Session{}, tillbooks::billFor(usage, computer), usage,
                           tillbooks::kDay, {}, billNo);
}

} // namespace

// Two tills, each with a connection of its own, asking for the same thing at the same moment, on
// the file and on a server.
class TillsRaceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        prepareTestProcess();
        // An empty reason means a server can be used. Otherwise the server rows are skipped in
        // init while the file rows still run.
        serverMissing_ = PgCluster::unavailableReason();
        if (!serverMissing_.isEmpty())
            return;
        cluster_ = std::make_unique<PgCluster>();
        QVERIFY2(cluster_->isRunning(), qPrintable(cluster_->error()));
    }

    void init() {
        // init reads the current data row, so each row gets a shop of its own kind.
        QFETCH(bool, onServer);
        if (onServer && !serverMissing_.isEmpty())
            QSKIP(qPrintable(serverMissing_));
        // There are kRounds computers, one for each round, so every race starts on a computer
        // nobody has used yet.
        computers_ = tillbooks::computersOf(0, kRounds);
        try {
            if (onServer) {
                const ServerAddress shop = tillbooks::makeServerShop(*cluster_, computers_);
                // There are three Database objects to one shop, so each till races on a connection
                // of its own.
                for (auto* db : {&desk_, &first_, &second_})
                    *db = std::make_unique<Database>(shop);
            } else {
                file_ = std::make_unique<TempShop>();
                for (auto* db : {&desk_, &first_, &second_})
                    *db = file_->open();
                // Only the file shop is given its computers here; the server shop receives them
                // through makeServerShop.
                tillbooks::prepare(*desk_, computers_);
            }
        } catch (const StoreError& error) {
            QFAIL(error.what());
        }
    }

    void cleanup() {
        desk_.reset();
        first_.reset();
        second_.reset();
        // The TempShop goes last, after the connections opened from it.
        file_.reset();
    }

    // Whichever till asks first gets the computer; the other is told it is taken and stores
    // nothing, not even a usage number.
    void oneComputerGoesToOneTill_data() { engines(); }
    void oneComputerGoesToOneTill() {
        QHash<QString, qint64> winners;
        int firstWon = 0;
        try {
            for (const QString& computer : std::as_const(computers_)) {
                // start turns a connection into the nullary callable that race expects. It
                // captures db and computer by reference, which holds because race joins both
                // threads before it returns.
                const auto start = [&](Database& db) {
                    return [&] { return startUsage(db, tillbooks::usageOn(computer)); };
                };
                const auto [a, b] = race(start(*first_), start(*second_));
                // Exactly one of the two tills may get Started.
                QCOMPARE(int(a.outcome == StartResult::Outcome::Started) +
                             int(b.outcome == StartResult::Outcome::Started),
                         1);
                const StartResult& winner = a.outcome == StartResult::Outcome::Started ? a : b;
                const StartResult& loser = a.outcome == StartResult::Outcome::Started ? b : a;
                QCOMPARE(loser.outcome, StartResult::Outcome::ComputerUnavailable);
                winners.insert(computer, winner.id);
                // winner is bound by reference to a or b, so comparing addresses tells which till
                // won.
                firstWon += &winner == &a;
            }
            qInfo("the first till won %d of %d races", firstWon, kRounds);

            // The losers used up no usage numbers: 100 races leave the last number at 100.
            QCOMPARE(tillbooks::lastUsageNumber(*desk_), qint64(kRounds));
            QCOMPARE(tillbooks::busyComputers(*desk_), qint64(kRounds));
            const QList<UsageRecord> running = usages::list(*desk_);
            QCOMPARE(running.size(), kRounds);
            // Each running usage must carry the ID that the winning till was given for its
            // computer.
            for (const UsageRecord& usage : running)
                QCOMPARE(usage.ID, winners.value(usage.ComputerNo));
            QCOMPARE(tillbooks::problems(*desk_), QString());
        } catch (const StoreError& error) {
            QFAIL(error.what());
        }
    }

    // A usage checked out at two tills at once makes one bill; the other till hears that the
    // usage is gone, and its bill number goes to the next bill.
    void oneUsageMakesOneBill_data() { engines(); }
    void oneUsageMakesOneBill() {
        int firstWon = 0;
        try {
            for (int round = 1; round <= kRounds; ++round) {
                const QString& computer = computers_[round - 1];
                // The desk starts the usage, so the two tills race only on the checkout.
                const qint64 usage = startUsage(*desk_, tillbooks::usageOn(computer)).id;
                qint64 firstBill = 0;
                qint64 secondBill = 0;
                const auto [a, b] =
                    race([&] { return checkOut(*first_, usage, computer, &firstBill); },
                         [&] { return checkOut(*second_, usage, computer, &secondBill); });
                QCOMPARE(int(a == billsave::Result::Saved) + int(b == billsave::Result::Saved), 1);
                QCOMPARE(a == billsave::Result::Saved ? b : a, billsave::Result::UsageGone);
                // The winner's bill number equals the round, so bill numbers run with no gap: in
                // round 3 the saved bill is number 3.
                QCOMPARE(a == billsave::Result::Saved ? firstBill : secondBill, qint64(round));
                firstWon += a == billsave::Result::Saved;
            }
            qInfo("the first till won %d of %d races", firstWon, kRounds);

            QCOMPARE(tillbooks::billCount(*desk_), qint64(kRounds));
            QCOMPARE(tillbooks::runningUsages(*desk_), qint64(0));
            QCOMPARE(tillbooks::busyComputers(*desk_), qint64(0));
            QCOMPARE(tillbooks::problems(*desk_), QString());
        } catch (const StoreError& error) {
            QFAIL(error.what());
        }
    }

    // A usage checked out at one till while another cancels it is either billed or thrown away,
    // never both and never neither.
    void checkoutOrCancelNeverBoth_data() { engines(); }
    void checkoutOrCancelNeverBoth() {
        int billed = 0;
        try {
            for (int round = 1; round <= kRounds; ++round) {
                const QString& computer = computers_[round - 1];
                const qint64 usage = startUsage(*desk_, tillbooks::usageOn(computer)).id;
                const auto [saved, cancelled] = race(
                    [&] { return checkOut(*first_, usage, computer); },
                    [&] {
                        return cancelUsage(*second_, Session{QStringLiteral("admin"), true}, usage);
                    });
                // A saved bill pairs only with NotFound from the cancel, and UsageGone pairs only
                // with Cancelled.
                if (saved == billsave::Result::Saved) {
                    QCOMPARE(cancelled, CancelOutcome::NotFound);
                    ++billed;
                } else {
                    QCOMPARE(saved, billsave::Result::UsageGone);
                    QCOMPARE(cancelled, CancelOutcome::Cancelled);
                }
                // Checking every round makes the bill count follow the billed usages one for one.
                QCOMPARE(tillbooks::billCount(*desk_), qint64(billed));
            }
            qInfo("%d of %d usages billed, the others cancelled", billed, kRounds);

            QCOMPARE(tillbooks::runningUsages(*desk_), qint64(0));
            QCOMPARE(tillbooks::busyComputers(*desk_), qint64(0));
            QCOMPARE(tillbooks::problems(*desk_), QString());
        } catch (const StoreError& error) {
            QFAIL(error.what());
        }
    }

private:
    // There are two rows, file and server, and each _data function calls this.
    static void engines() {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }

    QString serverMissing_;
    std::unique_ptr<PgCluster> cluster_;
    QStringList computers_;
    std::unique_ptr<TempShop> file_;
    // The desk arranges and checks; the two tills race.
    std::unique_ptr<Database> desk_;
    std::unique_ptr<Database> first_;
    std::unique_ptr<Database> second_;
};

QTEST_GUILESS_MAIN(TillsRaceTest)
#include "tst_tillsrace.moc"
