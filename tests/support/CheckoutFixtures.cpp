/*
 * Builds a temporary shop holding one running usage for checkout tests. The constructor opens the
 * shop database, loads its stored settings and sets a default cashier; startUsage then writes the
 * package, the computer, the usage row and the counter before handing the usage over. The public
 * session, settings and usage members are what a checkout window is built from, and the query
 * methods read bills, day totals, counters and computer status back after a checkout.
 */
#include "tests/support/CheckoutFixtures.h"

#include "store/Computers.h"
#include "store/Counters.h"
#include "store/Database.h"
#include "store/Packages.h"
#include "store/Settings.h"
#include "store/Statement.h"
#include "store/Usages.h"
#include "store/Users.h"

// db_ is declared after shop_, so shop_ is already constructed when its open() runs here.
CheckoutShop::CheckoutShop() : db_(shop_.open()) {
    // Both results are dereferenced unchecked, so a fresh shop must hold settings that
    // shopsettings::from accepts.
    settings = *shopsettings::from(*settings::load(*db_));
    setCashier(QStringLiteral("anne"), QStringLiteral("Rs"), 0, 5);
}

CheckoutShop::~CheckoutShop() = default;

void CheckoutShop::setCashier(const QString& user, const QString& unit, int roundPlaces,
                              int discount) {
    session = {user, false};
    // The user is inserted only when absent, so setCashier may be called again with the same name.
    if (!users::find(*db_, user))
        users::insert(*db_, {user, QStringLiteral("x"), QString(), QStringLiteral("0")});
    settings.shopName = QStringLiteral("Corner Cafe");
    settings.currencyUnit = unit;
    settings.roundPlaces = roundPlaces;
    settings.discountPercent = static_cast<qint16>(discount);
}

void CheckoutShop::startUsage(const CheckoutUsage& usage) {
    if (!packages::find(*db_, usage.package)) {
        // A new package takes the number after the package counter and the counter is moved to it:
        // counter 3 gives package 4 and leaves the counter at 4.
        const qint64 id = counters::load(*db_)->Package + 1;
        packages::insert(*db_, {id, usage.package, usage.charge, usage.discountPercent,
                                QStringLiteral("(None)")});
        counters::setPackage(*db_, id);
    }
    // A computer that already exists is set to status "0" instead of being inserted a second time.
    if (computers::find(*db_, usage.computer))
        computers::setStatus(*db_, usage.computer, QStringLiteral("0"));
    else
        computers::insert(*db_, {usage.computer, QStringLiteral("0")});
    usages::insert(*db_, {usage.id, usage.customer, usage.computer, usage.package, usage.from});
    counters::setNowNo(*db_, usage.id);
    handOff(usage);
}

void CheckoutShop::handOff(const CheckoutUsage& handed) {
    // Only the fields a UsageRecord holds are copied; the charge and discount belong to the
    // package written in startUsage.
    usage = {handed.id, handed.customer, handed.computer, handed.package, handed.from};
}

std::optional<BillRecord> CheckoutShop::bill(qint64 billNo) {
    return bills::find(*db_, billNo);
}

std::optional<DayTotalsRecord> CheckoutShop::day(const QString& statusDate) {
    return daytotals::find(*db_, statusDate);
}

qint64 CheckoutShop::billCounter() {
    return counters::load(*db_)->BillNo;
}

QString CheckoutShop::computerStatus(const QString& computer) {
    const auto found = computers::find(*db_, computer);
    return found ? found->ComputerStatus : QString();
}

bool CheckoutShop::usageRunning(qint64 id) {
    return usages::find(*db_, id).has_value();
}

int CheckoutShop::count(const char* table) {
    Statement query(*db_, (QByteArray("SELECT count(*) FROM ") + table).constData());
    // count(*) always returns exactly one row, so a single next() reaches the value.
    query.next();
    return static_cast<int>(query.integer(0));
}
