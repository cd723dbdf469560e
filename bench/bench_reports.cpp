// The owner's report over a month and over a year, on a shop of 1,000 and of 1,000,000 bills spread
// over three years: the whole report as the Reports window reads it (on a reader connection, kept
// open or opened for the report), and each of its queries alone. With --server, the same on a
// throwaway PostgreSQL server holding a copy of each file; with --candidate-indexes, the same again
// with one wide index in place of the schema's one per breakdown, for comparison.
//   quillmere-bench-reports [--server] [--candidate-indexes] [benchmark options]
#include "bench/BenchShop.h"
#include "billing/TimeText.h"
#include "reports/RangeReport.h"
#include "store/BillBatch.h"
#include "store/Bills.h"
#include "store/Database.h"
#include "store/Migrations.h"
#include "store/RangeTotals.h"
#include "store/ShopTransfer.h"
#include "tests/support/PgCluster.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kSmall = 1000;
constexpr qint64 kLarge = 1000000;
const QDate kFirstDay(2023, 1, 1);
const QDate kLastDay(2025, 12, 31);

const char* const kCashiers[] = {"admin", "maria", "O'Brien", "ravi", "sam", "Chen"};
struct Package {
    const char* name;
    double perHour;
    double discountPercent;
};
const Package kPackages[] = {
    {"Standard", 60, 0}, {"Gaming", 90, 0}, {"Night 'n' Day", 40, 10}, {"Student", 45, 20},
    {"Office", 70, 0},   {"Print", 30, 0},  {"Video Call", 50, 5},     {"Happy Hour", 35, 15}};
constexpr int kComputers = 20;
// Bills per opening hour from 8 AM to 11 PM: quiet mornings, busy late afternoons.
constexpr int kHourWeights[] = {2, 3, 4, 5, 6, 6, 7, 8, 9, 9, 8, 7, 6, 5, 3, 2};
constexpr int kOpeningHour = 8;

// A fixed stream of well-mixed numbers, so that every run makes the same shop.
quint64 mix(quint64 x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

double cents(double amount) {
    return std::round(amount * 100) / 100;
}

QTime closingTime(quint64 random) {
    int total = 0;
    for (const int weight : kHourWeights)
        total += weight;
    int pick = int(random % quint64(total));
    int hour = 0;
    while (pick >= kHourWeights[hour])
        pick -= kHourWeights[hour++];
    const int second = int((random >> 16) % 3600);
    return QTime(kOpeningHour + hour, second / 60, second % 60);
}

// Bill i of `count`, spread evenly over the three years, its texts in the till's forms.
void fillBill(qint64 i, qint64 count, BillRecord& r) {
    const quint64 random = mix(quint64(i));
    const Package& package = kPackages[(random >> 8) % std::size(kPackages)];
    const int minutes = 10 + int((random >> 24) % 231);
    const QTime end = closingTime(random >> 32);
    r.BillNo = i + 1;
    r.Cashier = QString::fromLatin1(kCashiers[(random >> 40) % std::size(kCashiers)]);
    r.CustomerName = random % 9 ? QStringLiteral("CASH") : QStringLiteral("O'Neil");
    r.BillDate =
        timetext::shortDateText(kFirstDay.addDays(i * (kFirstDay.daysTo(kLastDay) + 1) / count));
    r.BillTime = timetext::timeOfDayText(end);
    r.ComputerNo =
        QStringLiteral("PC%1").arg(int((random >> 48) % kComputers) + 1, 2, 10, QLatin1Char('0'));
    r.Package = QString::fromUtf8(package.name);
    r.ChargeH = package.perHour;
    r.StartTime = timetext::timeOfDayText(end.addSecs(-60 * minutes));
    r.EndTime = r.BillTime;
    r.UsageTime = QStringLiteral("%1:%2")
                      .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                      .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    r.Charge = cents(package.perHour * minutes / 60);
    r.PackageDiscount = cents(r.Charge * package.discountPercent / 100);
    r.PackageCharge = r.Charge - r.PackageDiscount;
    r.OtherPurchases = random % 5 ? 0 : double(10 * (1 + (random >> 12) % 6));
    r.Total = r.PackageCharge + r.OtherPurchases;
    r.Discount = random % 4 ? 0 : cents(r.Total * 0.05);
    r.SubTotal = r.Total - r.Discount;
    r.Cash = std::ceil(r.SubTotal / 100) * 100;
    r.Balance = r.Cash - r.SubTotal;
    r.Reference = QStringLiteral("(None)");
}

QString shopFile(qint64 count) {
    return benchshop::keptFile(
        QStringLiteral("reports-%1.mdb").arg(count), benchshop::rawKey(), [count](Database& db) {
            billbatch::insert(db, count,
                              [count](qint64 i, BillRecord& r) { fillBill(i, count, r); });
            benchshop::closeBooks(db);
        });
}

// Indexes measured beside the schema's own; the same statements serve both engines. The schema has
// one per breakdown, from which each reads its days' bills in its field's order alone. "wide": one
// that holds every field the breakdowns read, so that none reads the table, though all but the
// cashiers' are sorted.
struct IndexSet {
    const char* name;
    std::vector<const char*> statements;
};
const IndexSet kNoIndexes{"", {}};
const IndexSet kWideIndex{"wide",
                          {"CREATE INDEX IF NOT EXISTS idxBillsDayFigures ON tblBills (BillDay,"
                           " Cashier, ComputerNo, Package, BillTime, SubTotal)"}};

void addIndexes(Database& db, const IndexSet& indexes) {
    for (const char* sql : indexes.statements)
        db.execute(sql);
}

struct Setup {
    bool onServer = false;
    const IndexSet* indexes = &kNoIndexes;
    std::string name() const {
        const std::string engine = onServer ? "server" : "file";
        return indexes->statements.empty() ? engine : engine + "+" + indexes->name;
    }
    auto operator<=>(const Setup&) const = default;
};

struct Shops {
    std::unique_ptr<PgCluster> server;
    std::map<std::pair<Setup, qint64>, std::unique_ptr<Database>> open;
};
Shops& shops() {
    static Shops all;
    return all;
}

// The kept shop file, brought up to this build's schema as at start-up (the file may have been
// made by an earlier build); with `indexes`, a kept copy of it that has them.
QString upgradedFile(qint64 count, const IndexSet& indexes) {
    const QString path = shopFile(count);
    {
        Database file(path, benchshop::rawKey());
        migrations::run(file);
    }
    if (indexes.statements.empty())
        return path;
    return benchshop::keptPath(QStringLiteral("reports-%1-%2.mdb").arg(count).arg(indexes.name),
                               [&](const QString& partial) {
                                   QFile::copy(path, partial);
                                   Database copy(partial, benchshop::rawKey());
                                   addIndexes(copy, indexes);
                               });
}

// The shop of `count` bills read as the Reports window reads it: on a reader connection. On a
// server, a copy of the file made when first asked for.
Database& shop(Setup setup, qint64 count) {
    auto& reader = shops().open[{setup, count}];
    if (reader)
        return *reader;
    if (!setup.onServer) {
        Database file(upgradedFile(count, *setup.indexes), benchshop::rawKey());
        reader = file.readerOpener()();
        return *reader;
    }
    Database file(upgradedFile(count, kNoIndexes), benchshop::rawKey());
    std::fprintf(stderr, "copying %lld bills to the server ...\n", static_cast<long long>(count));
    auto copy = std::make_unique<Database>(ServerAddress{shops().server->createDatabase(), {}, {}});
    shoptransfer::copy(file, *copy);
    addIndexes(*copy, *setup.indexes);
    // A server's autovacuum would have done this after so large a load.
    copy->execute("VACUUM ANALYZE tblBills");
    reader = std::move(copy);
    return *reader;
}

struct Range {
    const char* name;
    QDate from;
    QDate to;
};
const Range kRanges[] = {
    {"month", QDate(2024, 6, 1), QDate(2024, 6, 30)},
    {"year", QDate(2024, 1, 1), QDate(2024, 12, 31)},
};

qint64 billsOf(const QList<rangetotals::Share>& shares) {
    qint64 bills = 0;
    for (const rangetotals::Share& share : shares)
        bills += share.bills;
    return bills;
}

// Every breakdown of a report counts each bill of its range once, as its day totals do.
const char* inconsistency(const RangeReport& report) {
    if (report.totals.Customers == 0)
        return "the range holds no bills";
    qint64 byDay = 0;
    for (const DayTotalsRecord& day : report.days)
        byDay += day.Customers;
    qint64 byHour = report.hours.unread;
    for (const qint64 bills : report.hours.bills)
        byHour += bills;
    for (const qint64 bills : {byDay, billsOf(report.cashiers), billsOf(report.computers),
                               billsOf(report.packages), byHour})
        if (bills != report.totals.Customers)
            return "a breakdown does not count the range's bills";
    return nullptr;
}

void wholeReport(benchmark::State& state, Setup setup, qint64 count, Range range) {
    Database& db = shop(setup, count);
    RangeReport report;
    for (auto _ : state)
        report = readRangeReport(db, range.from, range.to);
    if (const char* error = inconsistency(report))
        state.SkipWithError(error);
    state.counters["bills"] = double(report.totals.Customers);
}

// A report read on a connection opened for it, which starts with no page of the shop cached.
void reportOnNewReader(benchmark::State& state, Setup setup, qint64 count, Range range) {
    Database& kept = shop(setup, count);
    RangeReport report;
    for (auto _ : state) {
        const std::unique_ptr<Database> reader = kept.readerOpener()();
        report = readRangeReport(*reader, range.from, range.to);
    }
    if (const char* error = inconsistency(report))
        state.SkipWithError(error);
}

// One query of the report; `read` returns how many bills it counted.
using Query = std::function<qint64(Database&, const QDate&, const QDate&)>;

qint64 fieldBills(Database& db, rangetotals::Field field, const QDate& from, const QDate& to) {
    return billsOf(rangetotals::byField(db, field, from, to));
}

const std::pair<const char*, Query> kQueries[] = {
    {"sum", [](Database& db, const QDate& from,
               const QDate& to) { return rangetotals::sum(db, from, to).Customers; }},
    {"byDay",
     [](Database& db, const QDate& from, const QDate& to) {
         qint64 bills = 0;
         for (const DayTotalsRecord& day : rangetotals::byDay(db, from, to))
             bills += day.Customers;
         return bills;
     }},
    {"byCashier",
     [](Database& db, const QDate& from, const QDate& to) {
         return fieldBills(db, rangetotals::Field::Cashier, from, to);
     }},
    {"byComputer",
     [](Database& db, const QDate& from, const QDate& to) {
         return fieldBills(db, rangetotals::Field::ComputerNo, from, to);
     }},
    {"byPackage",
     [](Database& db, const QDate& from, const QDate& to) {
         return fieldBills(db, rangetotals::Field::Package, from, to);
     }},
    {"byHour",
     [](Database& db, const QDate& from, const QDate& to) {
         const rangetotals::HourShares hours = rangetotals::byHour(db, from, to);
         qint64 bills = hours.unread;
         for (const qint64 hour : hours.bills)
             bills += hour;
         return bills;
     }},
};

void oneQuery(benchmark::State& state, Setup setup, qint64 count, Range range, const Query& query) {
    Database& db = shop(setup, count);
    qint64 bills = 0;
    for (auto _ : state)
        bills = query(db, range.from, range.to);
    if (bills == 0)
        state.SkipWithError("the query counted no bills");
    state.counters["bills"] = double(bills);
}

void registerOn(Setup setup, qint64 count) {
    const std::string where = setup.name() + "/";
    for (const Range& range : kRanges) {
        const std::string suffix = std::string("/") + range.name + "/" + std::to_string(count);
        benchmark::RegisterBenchmark((where + "report" + suffix).c_str(), wholeReport, setup, count,
                                     range)
            ->Unit(benchmark::kMillisecond);
        if (!setup.onServer)
            benchmark::RegisterBenchmark((where + "reportOnNewReader" + suffix).c_str(),
                                         reportOnNewReader, setup, count, range)
                ->Unit(benchmark::kMillisecond);
        for (const auto& [name, query] : kQueries)
            benchmark::RegisterBenchmark((where + name + suffix).c_str(), oneQuery, setup, count,
                                         range, query)
                ->Unit(benchmark::kMillisecond);
    }
}

// Takes `flag` out of the arguments; true when it was there.
bool takeFlag(int& argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) {
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            return true;
        }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The texts are written and read in one fixed form, as a till on such a system writes them.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const bool withServer = takeFlag(argc, argv, "--server");
    const bool withIndexes = takeFlag(argc, argv, "--candidate-indexes");
    if (withServer) {
        shops().server = std::make_unique<PgCluster>();
        if (!shops().server->isRunning()) {
            std::fprintf(stderr, "no server: %s\n", qPrintable(shops().server->error()));
            return 1;
        }
    }
    for (const qint64 count : {kSmall, kLarge})
        for (const bool onServer : {false, true})
            for (const IndexSet* indexes : {&kNoIndexes, &kWideIndex})
                if ((!onServer || withServer) && (indexes == &kNoIndexes || withIndexes))
                    registerOn(Setup{onServer, indexes}, count);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shops().open.clear();
    return 0;
}
