/*
 * Makes and keeps benchmark shop files in the bench-data folder: keptPath reuses an existing file
 * or builds it under a .partial name and renames it, keptFile fills a fresh schema through that
 * path, and closeBooks adds day totals and the bill counter to filled bills.
 */
#include "bench/BenchShop.h"

#include "store/AppConfig.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/ShopKey.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace benchshop {

QString key() {
    // Loads the configuration from a folder not expected to exist, so the configuration's default
    // key comes back.
    return AppConfig::load(QStringLiteral("/nonexistent")).databaseKey;
}

QString rawKey() {
    QDir().mkpath(QStringLiteral(QUILLMERE_BENCH_DATA_DIR));
    return shopkey::ensureInFolder(QStringLiteral(QUILLMERE_BENCH_DATA_DIR));
}

QString keptPath(const QString& name, const std::function<void(const QString& partial)>& make) {
    const QDir dir(QStringLiteral(QUILLMERE_BENCH_DATA_DIR));
    QDir().mkpath(dir.path());
    const QString path = dir.filePath(name);
    if (QFile::exists(path))
        return path;
    std::fprintf(stderr, "making %s ...\n", qPrintable(path));
    const QString partial = path + QStringLiteral(".partial");
    // Leftovers of an interrupted run, with their -wal and -shm companions, are removed so that
    // CreateNew starts on no file.
    for (const QString& leftover : {partial, partial + "-wal", partial + "-shm"})
        QFile::remove(leftover);
    make(partial);
    QFile::rename(partial, path);
    return path;
}

QString keptFile(const QString& name, const QString& key,
                 const std::function<void(Database&)>& fill) {
    return keptPath(name, [&](const QString& partial) {
        Database db(partial, key, Database::Mode::CreateNew);
        schema::createFresh(db);
        fill(db);
    });
}

void closeBooks(Database& db) {
    db.execute("INSERT INTO tblStatus (StatusDate, Customers, PackageNetCharge, PackageDiscount,"
               " PackageTotal, OtherPurchases, NetTotal, Discount, SubTotal, StatusDay)"
               " SELECT BillDate, COUNT(*), SUM(Charge), SUM(PackageDiscount), SUM(PackageCharge),"
               " SUM(OtherPurchases), SUM(Total), SUM(Discount), SUM(SubTotal), MIN(BillDay)"
               " FROM tblBills GROUP BY BillDate");
    // With no bills, MAX gives NULL, so the counter is set to NULL.
    db.execute("UPDATE tblClac SET BillNo = (SELECT MAX(BillNo) FROM tblBills)");
}

} // namespace benchshop
