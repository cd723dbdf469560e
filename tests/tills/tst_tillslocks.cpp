#include "billing/SaveBill.h"
#include "store/BillChanges.h"
#include "store/Bills.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "tests/support/ServerTest.h"
#include "tests/support/TillBooks.h"
#include "usage/StartUsage.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace {

constexpr int kWaitMs = 10000;

// One till's work on a thread of its own; what it threw, once it is over.
class Till {
public:
    explicit Till(std::function<void()> work)
        : thread_([this, work = std::move(work)] {
              try {
                  work();
              } catch (const StoreError& error) {
                  failure_ = QString::fromUtf8(error.what());
              }
              done_ = true;
          }) {}
    ~Till() {
        if (thread_.joinable())
            thread_.join();
    }
    Till(const Till&) = delete;
    Till& operator=(const Till&) = delete;

    bool done() const { return done_; }
    QString failure() {
        if (thread_.joinable())
            thread_.join();
        return failure_;
    }

private:
    QString failure_;
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

BillTexts billOf(qint64 usage, const QString& cashier, const QString& customer,
                 const QString& computer) {
    BillTexts bill = tillbooks::billFor(usage, computer);
    bill.Cashier = cashier;
    bill.CustomerName = customer;
    return bill;
}

void checkOut(Database& db, qint64 usage, const QString& cashier, const QString& customer,
              const QString& computer) {
    if (billsave::store(db, Session{}, billOf(usage, cashier, customer, computer), usage,
                        tillbooks::kDay) != billsave::Result::Saved)
        throw StoreError("the bill was not saved");
}

// A usage on `computer` started and checked out by `cashier` for `customer`; the bill's number.
qint64 saveBill(Database& db, const QString& cashier, const QString& customer,
                const QString& computer) {
    const qint64 usage = startUsage(db, tillbooks::usageOn(computer)).id;
    checkOut(db, usage, cashier, customer, computer);
    return tillbooks::billCount(db);
}

// The cashier of bill `billNo` corrected at the transaction log.
void changeCashier(Database& db, qint64 billNo, const QString& cashier) {
    std::optional<BillRecord> bill = bills::find(db, billNo);
    if (!bill)
        throw StoreError("no bill to edit");
    bill->Cashier = cashier;
    if (billchanges::edit(db, *bill, Session{QStringLiteral("admin"), true},
                          QDateTime(QDate(2026, 3, 14), QTime(16, 0))) !=
        billchanges::Outcome::Done)
        throw StoreError("the bill was not edited");
}

// Locks one running bill count until the holder's transaction ends, as a till in the middle of a
// save of its own would.
void holdTally(Database& holder, const char* field, const QString& value) {
    Statement lock(holder,
                   "SELECT Bills FROM tblBillTally WHERE Field = ? AND Value = ? FOR UPDATE");
    lock.bind(1, QString::fromLatin1(field)).bind(2, value);
    if (!lock.next())
        throw StoreError("no running count to hold");
}

int lockWaiters(Database& desk) {
    Statement waiting(desk, "SELECT COUNT(*) FROM pg_stat_activity"
                            " WHERE datname = current_database() AND wait_event_type = 'Lock'");
    return waiting.next() ? int(waiting.integer(0)) : -1;
}

// True once `till` waits for a lock that another holds (the `count`th connection to do so), or
// has gone through without.
bool waitForTill(Database& desk, const Till& till, int count) {
    const QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        if (till.done() || lockWaiters(desk) >= count)
            return true;
        QThread::msleep(5);
    }
    return false;
}

// Four connections to one shop: the desk arranges and checks, two tills meet, and a holder keeps
// them from going through until both are under way.
struct Meeting {
    explicit Meeting(const ServerAddress& shop)
        : desk(shop), first(shop), second(shop), holder(shop) {}

    // Runs `firstWork` and then `secondWork`, each at a till of its own, while the holder holds
    // the running count of `value` in `field`, and lets go once both wait (or have gone through).
    // What the two tills were told, empty when neither failed; nullopt when they never got so far.
    std::optional<QString> meet(const char* field, const QString& value,
                                const std::function<void(Database&)>& firstWork,
                                const std::function<void(Database&)>& secondWork) {
        std::optional<Till> firstTill;
        std::optional<Till> secondTill;
        {
            Transaction hold(holder);
            holdTally(holder, field, value);
            firstTill.emplace([&] { firstWork(first); });
            if (!waitForTill(desk, *firstTill, 1))
                return std::nullopt;
            secondTill.emplace([&] { secondWork(second); });
            if (!waitForTill(desk, *secondTill, 2))
                return std::nullopt;
            hold.commit();
        }
        const QString told[] = {firstTill->failure(), secondTill->failure()};
        if (told[0].isEmpty() && told[1].isEmpty())
            return QString();
        const QString both =
            QStringLiteral("first till: %1; second till: %2").arg(told[0], told[1]);
        qInfo("%s", qPrintable(both));
        return both;
    }

    Database desk;
    Database first;
    Database second;
    Database holder;
};

} // namespace

// Tills whose transactions lock the same records in turns: the till that comes second waits for
// the first and then goes on; neither is thrown out as the loser of a deadlock. Each case holds
// one running bill count with a third connection, as a till in the middle of a save would, so
// that the two tills meet at exactly the moment in which they would otherwise lock each other
// out.
class TillsLocksTest : public ServerTest {
    Q_OBJECT
private slots:
    // A bill's cashier corrected at one till while another till saves a bill of the new cashier
    // on the same computer.
    void billEditBesideSave() {
        try {
            Meeting tills(tillbooks::makeServerShop(cluster(), {kComputer}));
            const qint64 edited = saveBill(tills.desk, kAnne, QStringLiteral("Ann"), kComputer);
            saveBill(tills.desk, kAnne, kZed, kComputer);
            const qint64 usage = startUsage(tills.desk, tillbooks::usageOn(kComputer)).id;
            checkNoLockOut(tills,
                           tills.meet(
                               "CustomerName", kZed,
                               [&](Database& db) { checkOut(db, usage, kBob, kZed, kComputer); },
                               [&](Database& db) { changeCashier(db, edited, kBob); }));
        } catch (const StoreError& error) {
            QFAIL(error.what());
        }
    }

    // Two bills' cashiers swapped at two tills at once.
    void billEditsBesideEachOther() {
        try {
            const QString otherComputer = QStringLiteral("PC2");
            Meeting tills(tillbooks::makeServerShop(cluster(), {kComputer, otherComputer}));
            const qint64 ofAnne = saveBill(tills.desk, kAnne, QStringLiteral("Ann"), kComputer);
            const qint64 ofBob = saveBill(tills.desk, kBob, kZed, otherComputer);
            checkNoLockOut(tills, tills.meet(
                                      "Package", tillbooks::usageOn(kComputer).Package,
                                      [&](Database& db) { changeCashier(db, ofAnne, kBob); },
                                      [&](Database& db) { changeCashier(db, ofBob, kAnne); }));
        } catch (const StoreError& error) {
            QFAIL(error.what());
        }
    }

private:
    // Both tills went through, and the books hold what both did.
    static void checkNoLockOut(Meeting& tills, const std::optional<QString>& failures) {
        QVERIFY(failures);
        QCOMPARE(*failures, QString());
        QCOMPARE(tillbooks::problems(tills.desk), QString());
    }

    const QString kComputer = QStringLiteral("PC1");
    const QString kAnne = QStringLiteral("anne");
    const QString kBob = QStringLiteral("bob");
    const QString kZed = QStringLiteral("Zed");
};

QTEST_GUILESS_MAIN(TillsLocksTest)
#include "tst_tillslocks.moc"
