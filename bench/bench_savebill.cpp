// A durable SaveBill beside a bare transaction of the same five writes, alternating on one shop
// file opened as the till opens it: encrypted, write-ahead log, synchronous=FULL, with the bill
// tally triggers. The bare side uses statements prepared once and values encoded once, so the
// ratio is what the store's own work adds. Run by hand (build/bin/quillmere-bench-savebill);
// ratio_cpu is the figure to watch: the machine's fsyncs make wall time noisy.
#include "billing/SaveBill.h"
#include "store/AppConfig.h"
#include "store/Computers.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/Sqlite.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/Usages.h"
#include "tests/support/SaveLoop.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using saveloop::kComputer;
using saveloop::kToday;

// The thread's CPU time and the wall clock, in seconds.
struct Clocks {
    double cpu;
    double wall;

    static Clocks now() {
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        const auto wall = std::chrono::steady_clock::now().time_since_epoch();
        return {double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9,
                std::chrono::duration<double>(wall).count()};
    }
    Clocks operator-(const Clocks& earlier) const {
        return {cpu - earlier.cpu, wall - earlier.wall};
    }
    Clocks& operator+=(const Clocks& more) {
        cpu += more.cpu;
        wall += more.wall;
        return *this;
    }
};

void check(sqlite3* db, int rc, int expected = SQLITE_OK) {
    if (rc != expected)
        throw StoreError(std::string("bare transaction: ") + sqlite3_errmsg(db), rc);
}

// The five writes of a bill save with the same SQL, each prepared once for the whole run.
class BareSave {
public:
    explicit BareSave(Database& db) : db_(db.handle()) {
        begin_ = prepare("BEGIN IMMEDIATE");
        insertBill_ = prepare(
            "INSERT INTO tblBills (Cashier, CustomerName, BillDate, BillTime, ComputerNo, Package,"
            " ChargeH, StartTime, EndTime, UsageTime, Charge, PackageDiscount, PackageCharge,"
            " OtherPurchases, Total, Discount, SubTotal, Cash, Balance, Reference, BillNo)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        removeUsage_ = prepare("DELETE FROM tblNow WHERE ID = ?");
        freeComputer_ = prepare("UPDATE tblComputers SET ComputerStatus = ? WHERE ComputerNo = ?");
        addToDay_ =
            prepare("UPDATE tblStatus SET Customers = COALESCE(Customers, 0) + 1,"
                    " PackageNetCharge = COALESCE(PackageNetCharge, 0) + ?,"
                    " PackageDiscount = COALESCE(PackageDiscount, 0) + ?,"
                    " PackageTotal = COALESCE(PackageTotal, 0) + ?,"
                    " OtherPurchases = COALESCE(OtherPurchases, 0) + ?,"
                    " NetTotal = COALESCE(NetTotal, 0) + ?, Discount = COALESCE(Discount, 0) + ?,"
                    " SubTotal = COALESCE(SubTotal, 0) + ? WHERE StatusDate = ?");
        setCounter_ = prepare("UPDATE tblClac SET BillNo = ? WHERE ID = '1'");
        commit_ = prepare("COMMIT");

        const BillRecord r = toBillRecord(saveloop::sampleBill(0));
        for (const QString& text :
             {r.Cashier, r.CustomerName, r.BillDate, r.BillTime, r.ComputerNo, r.Package})
            billTexts_.push_back(text.toUtf8());
        for (const QString& text : {r.StartTime, r.EndTime, r.UsageTime})
            laterTexts_.push_back(text.toUtf8());
        reference_ = r.Reference.toUtf8();
        amounts_ = {r.Charge,   r.PackageDiscount, r.PackageCharge, r.OtherPurchases, r.Total,
                    r.Discount, r.SubTotal,        r.Cash,          r.Balance};
        chargeH_ = r.ChargeH;
        computer_ = kComputer.toUtf8();
        free_ = QByteArrayLiteral("1");
        today_ = kToday.toUtf8();
    }
    ~BareSave() {
        for (sqlite3_stmt* s : all_)
            sqlite3_finalize(s);
    }
    BareSave(const BareSave&) = delete;
    BareSave& operator=(const BareSave&) = delete;

    void store(qint64 billNo, qint64 usageId) {
        run(begin_);
        int i = 1;
        for (const QByteArray& text : billTexts_)
            bindText(insertBill_, i++, text);
        sqlite3_bind_double(insertBill_, i++, chargeH_);
        for (const QByteArray& text : laterTexts_)
            bindText(insertBill_, i++, text);
        for (const double amount : amounts_)
            sqlite3_bind_double(insertBill_, i++, amount);
        bindText(insertBill_, i++, reference_);
        sqlite3_bind_int64(insertBill_, i, billNo);
        run(insertBill_);

        sqlite3_bind_int64(removeUsage_, 1, usageId);
        run(removeUsage_);

        bindText(freeComputer_, 1, free_);
        bindText(freeComputer_, 2, computer_);
        run(freeComputer_);

        // The day's totals take the bill's charge, discounts and totals, as SaveBill adds them.
        for (int a = 0; a < 7; ++a)
            sqlite3_bind_double(addToDay_, a + 1, amounts_[a]);
        bindText(addToDay_, 8, today_);
        run(addToDay_);
        if (sqlite3_changes(db_) != 1)
            throw StoreError("bare transaction: the day's totals are missing");

        sqlite3_bind_int64(setCounter_, 1, billNo);
        run(setCounter_);
        run(commit_);
    }

private:
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        check(db_, sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr));
        all_.push_back(statement);
        return statement;
    }
    void bindText(sqlite3_stmt* s, int index, const QByteArray& text) {
        check(db_, sqlite3_bind_text(s, index, text.constData(), int(text.size()), SQLITE_STATIC));
    }
    void run(sqlite3_stmt* s) {
        check(db_, sqlite3_step(s), SQLITE_DONE);
        sqlite3_reset(s);
    }

    sqlite3* db_;
    std::vector<sqlite3_stmt*> all_;
    sqlite3_stmt* begin_;
    sqlite3_stmt* insertBill_;
    sqlite3_stmt* removeUsage_;
    sqlite3_stmt* freeComputer_;
    sqlite3_stmt* addToDay_;
    sqlite3_stmt* setCounter_;
    sqlite3_stmt* commit_;
    std::vector<QByteArray> billTexts_;
    std::vector<QByteArray> laterTexts_;
    QByteArray reference_;
    std::vector<double> amounts_;
    double chargeH_ = 0;
    QByteArray computer_;
    QByteArray free_;
    QByteArray today_;
};

// A fresh shop in the build folder, reopened as start-up opens it, with one computer and the
// day's totals already there (a café's second bill of the day onwards).
class Shop {
public:
    Shop() : dir_(QStringLiteral(QUILLMERE_BENCH_DATA_DIR "/savebill-XXXXXX")) {
        const QString path = QDir(dir_.path()).filePath(QStringLiteral("Main_Data.mdb"));
        const QString key = AppConfig::load(QStringLiteral("/nonexistent")).databaseKey;
        {
            Database fresh(path, key, Database::Mode::CreateNew);
            schema::createFresh(fresh);
        }
        db_ = std::make_unique<Database>(path, key);
        db_->enableDurableWrites();
        computers::insert(*db_, {kComputer, QStringLiteral("0")});
        startUsage();
        billsave::store(*db_, Session{}, saveloop::sampleBill(nextBill_++), nextUsage_ - 1, kToday);
    }

    Database& db() { return *db_; }
    qint64 takeBillNo() { return nextBill_++; }

    // What starting a usage leaves for checkout: a tblNow row and a busy computer. The log is
    // moved into the file here, untimed: otherwise the automatic checkpoint falls on whichever
    // save crosses its mark, the same one in every run, and tilts the ratio by a few percent.
    qint64 startUsage() {
        Transaction transaction(*db_);
        const qint64 id = nextUsage_++;
        usages::insert(*db_, {id, QStringLiteral("CASH"), kComputer, QStringLiteral("Gaming"),
                              QStringLiteral("12:35:00 PM")});
        computers::setStatus(*db_, kComputer, QStringLiteral("0"));
        transaction.commit();
        Statement(*db_, "PRAGMA wal_checkpoint(PASSIVE)").next();
        return id;
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<Database> db_;
    qint64 nextBill_ = 1;
    qint64 nextUsage_ = 1;
};

// Each iteration saves one bill each way, taking turns at going first; only the saves are timed,
// on both clocks.
void saveBillVsBare(benchmark::State& state) {
    QDir().mkpath(QStringLiteral(QUILLMERE_BENCH_DATA_DIR));
    Shop shop;
    BareSave bare(shop.db());
    const auto timed = [&](const auto& save) {
        const qint64 usage = shop.startUsage();
        const BillTexts bill = saveloop::sampleBill(shop.takeBillNo());
        const Clocks start = Clocks::now();
        save(bill, usage);
        return Clocks::now() - start;
    };
    const auto saveBillOnce = [&] {
        return timed([&](const BillTexts& bill, qint64 usage) {
            if (billsave::store(shop.db(), Session{}, bill, usage, kToday) !=
                billsave::Result::Saved)
                throw StoreError("the bill was not saved");
        });
    };
    const auto bareOnce = [&] {
        return timed([&](const BillTexts& bill, qint64 usage) {
            bare.store(bill.BillNo.toLongLong(), usage);
        });
    };
    Clocks saveBill{0, 0};
    Clocks bareSave{0, 0};
    bool saveBillFirst = true;
    for (auto _ : state) {
        const Clocks first = saveBillFirst ? saveBillOnce() : bareOnce();
        const Clocks second = saveBillFirst ? bareOnce() : saveBillOnce();
        saveBill += saveBillFirst ? first : second;
        bareSave += saveBillFirst ? second : first;
        state.SetIterationTime(first.wall + second.wall);
        saveBillFirst = !saveBillFirst;
    }
    const auto perSave = [&](double seconds) {
        return benchmark::Counter(seconds * 1e6, benchmark::Counter::kAvgIterations);
    };
    state.counters["savebill_cpu_us"] = perSave(saveBill.cpu);
    state.counters["bare_cpu_us"] = perSave(bareSave.cpu);
    state.counters["savebill_wall_us"] = perSave(saveBill.wall);
    state.counters["bare_wall_us"] = perSave(bareSave.wall);
    state.counters["ratio_cpu"] = saveBill.cpu / bareSave.cpu;
    state.counters["ratio_wall"] = saveBill.wall / bareSave.wall;
}

} // namespace

// Repetitions give medians that ride out the other work on a shared machine.
BENCHMARK(saveBillVsBare)
    ->UseManualTime()
    ->Iterations(300)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
