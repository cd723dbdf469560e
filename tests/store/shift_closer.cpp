// Opens and closes shifts at one till, one after another, on the shop in SHOP_FOLDER (key in
// QUILLMERE_DB_KEY) until it is killed. Prints "open" once the shop is open, then each close's Z
// number once the close has returned.
//   quillmere-shift-closer SHOP_FOLDER
#include "store/Database.h"
#include "store/Session.h"
#include "store/Shifts.h"
#include "store/StoreError.h"
#include "tests/support/KilledTill.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    try {
        const auto db = killedtill::openShop(argv[1]);
        const QString till = QStringLiteral("Front");
        const Session cashier{QStringLiteral("maria"), false, till};
        for (;;) {
            // A shift the last run left open is the one closed next.
            ShiftRecord shift;
            shifts::open(*db, till, cashier.userName, 10, QDateTime::currentDateTime(), shift);
            ShiftRecord closed;
            if (shifts::close(*db, shift.ShiftNo, DrawerCount{{}, 10}, {}, cashier,
                              QDateTime::currentDateTime(),
                              &closed) != shifts::CloseOutcome::Closed)
                return 1;
            killedtill::report(closed.ZNo);
        }
    } catch (const StoreError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
