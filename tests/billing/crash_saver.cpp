// Saves bills one after another through the real bill save on the shop in SHOP_FOLDER (key in
// QUILLMERE_DB_KEY) until it is killed. Prints "open" once the shop is open, then each bill's
// number once its save has returned.
//   quillmere-crash-saver SHOP_FOLDER
#include "store/Database.h"
#include "store/StoreError.h"
#include "tests/support/KilledTill.h"
#include "tests/support/SaveLoop.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    try {
        const auto db = killedtill::openShop(argv[1]);
        for (qint64 bill = saveloop::lastBill(*db) + 1;; ++bill) {
            if (saveloop::saveBill(*db, bill) != billsave::Result::Saved)
                return 1;
            killedtill::report(bill);
        }
    } catch (const StoreError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
