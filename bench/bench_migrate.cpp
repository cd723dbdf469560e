// The time to move a shop of 100,000 and of 1,000,000 bills (or the counts given) from its file
// to an empty database on a throwaway PostgreSQL server: the whole checked copy, as
// quillmere-migrate runs it. The files are made once in bench-data and kept.
#include "bench/BenchShop.h"
#include "store/BillBatch.h"
#include "store/Bills.h"
#include "store/Database.h"
#include "store/ShopTransfer.h"
#include "tests/support/PgCluster.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Bills of a café open every day, 300 a day, with their day totals.
QString shopFile(qint64 bills) {
    return benchshop::keptFile(
        QStringLiteral("migrate-%1.mdb").arg(bills), benchshop::key(), [bills](Database& db) {
            billbatch::insert(db, bills, [](qint64 i, BillRecord& bill) {
                bill.BillNo = i + 1;
                bill.Cashier = i % 3 ? QStringLiteral("anne") : QStringLiteral("Bob");
                bill.CustomerName = i % 50 ? QStringLiteral("CASH") : QStringLiteral("O'Neil");
                bill.BillDate =
                    QDate(2018, 1, 1).addDays(i / 300).toString(QStringLiteral("M/d/yy"));
                bill.BillTime = QStringLiteral("4:15:00 PM");
                bill.ComputerNo = QStringLiteral("PC%1").arg(i % 24 + 1);
                bill.Package = i % 4 ? QStringLiteral("Standard") : QStringLiteral("Gaming");
                bill.ChargeH = 60;
                bill.StartTime = QStringLiteral("3:00:00 PM");
                bill.EndTime = bill.BillTime;
                bill.UsageTime = QStringLiteral("01:15");
                bill.Charge = 75;
                bill.PackageDiscount = 7.5;
                bill.PackageCharge = 67.5;
                bill.OtherPurchases = 0.1 * double(i % 17);
                bill.Total = bill.PackageCharge + bill.OtherPurchases;
                bill.Discount = bill.Total * 0.05;
                bill.SubTotal = bill.Total - bill.Discount;
                bill.Cash = 100;
                bill.Balance = bill.Cash - bill.SubTotal;
                bill.Reference = QStringLiteral("(None)");
            });
            benchshop::closeBooks(db);
        });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<qint64> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(QByteArray(argv[i]).toLongLong());
    if (counts.isEmpty())
        counts = {100000, 1000000};
    PgCluster server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "no server: %s\n", qPrintable(server.error()));
        return 1;
    }
    for (const qint64 bills : counts) {
        Database file(shopFile(bills), benchshop::key(), Database::Mode::ReadOnly);
        Database target(ServerAddress{server.createDatabase(), {}, {}});
        QElapsedTimer clock;
        clock.start();
        const shoptransfer::Summary summary = shoptransfer::copy(file, target);
        const qint64 ms = clock.elapsed();
        std::printf("%lld bills: copied and checked in %.1f s (%lld tables)\n",
                    static_cast<long long>(bills), double(ms) / 1000.0,
                    static_cast<long long>(summary.tables.size()));
    }
    return 0;
}
