// Saves bills one after another through the real bill save on the shop in SHOP_FOLDER (key in
// QUILLMERE_DB_KEY) until it is killed. Prints "open" once the shop is open, then each bill's
// number once its save has returned.
//   quillmere-crash-saver SHOP_FOLDER
#include "store/Database.h"
#include "store/StoreError.h"
#include "tests/support/SaveLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    try {
        Database db(QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("Main_Data.mdb")),
                    qEnvironmentVariable("QUILLMERE_DB_KEY"));
        db.enableDurableWrites();
        std::printf("open\n");
        std::fflush(stdout);
        for (qint64 bill = saveloop::lastBill(db) + 1;; ++bill) {
            if (saveloop::saveBill(db, bill) != billsave::Result::Saved)
                return 1;
            std::printf("%lld\n", static_cast<long long>(bill));
            std::fflush(stdout);
        }
    } catch (const StoreError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
